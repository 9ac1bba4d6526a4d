#pragma once

// Texts of document pages: the currency word, grouped amounts, amounts in Lao words and the
// short date.

#include <QDate>
#include <QString>

namespace core {

// "LAK" ກີບ, "THB" ບາດ, "USD" ໂດລາ, "CNY" ຢວນ; any other code ກີບ.
QString curName(const QString &code);
// 1,000,000 and -1,500.
QString groupThousands(qint64 value);
// The amount in Lao words followed by `unit`: 25000 ສອງໝື່ນຫ້າພັນ + unit.
QString laoWords(qint64 n, const QString &unit);
// dd/MM/yyyy.
QString shortDate(const QDate &date);
QString shortDateMs(qint64 epochMs);

} // namespace core
