#pragma once

// Picks a recipient's details out of a pasted chat message: name, phone, province, district,
// village, courier, branch and whether the parcel is paid on delivery, marking the fields it
// inferred rather than found behind a label. Pure; any text, never fails. The province list and
// district table are the one vocabulary of the province and district choices.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace core {

struct ParsedAddress
{
    QString name;
    QString phone;    // "020 5555 1234" or "030 555 1234"
    QString province; // one of laoProvinces()
    QString district;
    QString address;  // "ບ້ານ" + the village word
    QString courier;  // "anousith", "hal" or "mixay"
    QString branch;
    std::optional<bool> cod; // none when the text says neither
    QSet<QString> guessed;   // of "branch", "district", "province", "name"
};

// The 18 provinces, the capital first.
const QStringList &laoProvinces();
// Each province's districts, in the order of laoProvinces().
const std::vector<std::pair<QString, QStringList>> &laoDistricts();
// The one province listing exactly this district; none when no province or two do.
std::optional<QString> provinceOfDistrict(const QString &district);

ParsedAddress parseChatAddress(const QString &text);

// The parser's steps, for tests.
std::optional<QString> chatPhoneOf(const QString &text);
QString chatWordAfter(const QString &text, const QStringList &keywords);
bool chatIsStop(const QString &token);

} // namespace core
