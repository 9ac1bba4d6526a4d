/*
 * Writes the payment message for a buyer, reads a claim typed on one line, and builds the chat
 * link that can carry such a message. The three share no state; parseQuickCf and whatsappUri each
 * treat the phone in their own way, the first only removing blanks, the second reducing it to one
 * form with the 856 prefix.
 */
#include "core/storefront/live_text.h"

#include "base/money.h"
#include "core/storefront/reply_fields.h"

#include <QRegularExpression>

namespace core {

QString buyerMessage(const LiveBuyer &buyer, const QString &currencySign, qint64 holdHours, const QString &title)
{
    QString codesLine = QStringLiteral("ລາຍການ CF ຈາກໄລບ໌");
    if (!title.isEmpty())
        codesLine += QStringLiteral(" \"%1\"").arg(title);
    codesLine += QStringLiteral(": ") + buyer.codes().join(QStringLiteral(", "));
    const QStringList lines{
            QStringLiteral("ສະບາຍດີ %1 🙏").arg(buyer.name()),
            codesLine,
            QStringLiteral("ລວມ %1 %2").arg(base::formatInteger(buyer.total()), currencySign),
            QStringLiteral("ກົດລິ້ງເພື່ອໃສ່ທີ່ຢູ່ ແລະ ຊຳລະພາຍໃນ %1 ຊົ່ວໂມງ:").arg(holdHours),
            buyer.url(),
    };
    return lines.join(QLatin1Char('\n'));
}

std::optional<QuickCf> parseQuickCf(const QString &line)
{
    static const QRegularExpression whole(
            QStringLiteral(R"(^(?:cf\s*)?([A-Za-z][A-Za-z0-9]{0,5}(?:-[A-Za-z0-9]{1,6})?)\s+(.+)$)"),
            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression phoneAtEnd(QStringLiteral(R"((?:^|\s)((?:\+?856\s?)?0?(?:20|30)[\s\d]{7,12})$)"));
    static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));

    // simplified() first, so tabs and double spaces do not matter. "cf a1 Buyer 020 5555 1234"
    // gives code A1, name "Buyer" and phone 02055551234.
    const QRegularExpressionMatch m = whole.match(line.simplified());
    if (!m.hasMatch())
        return std::nullopt;
    const QString rest = m.captured(2).trimmed();
    QString name = rest;
    QString phone;
    const QRegularExpressionMatch p = phoneAtEnd.match(rest);
    // Only a phone at the end is split off; elsewhere it stays in the name. "a1 020 5555 1234"
    // leaves no name and is refused below.
    if (p.hasMatch()) {
        phone = p.captured(1).remove(blanks);
        name = rest.left(p.capturedStart(0)).trimmed();
    }
    if (name.isEmpty())
        return std::nullopt;
    return QuickCf{m.captured(1).toUpper(), name, phone};
}

std::optional<QUrl> whatsappUri(const QString &phone, const QString &text, const QString &base)
{
    QString digits = digitsOnly(phone);
    if (digits.size() < 8)
        return std::nullopt;
    // Drops the country code or one leading 0 so that 856 is added once: 020 5555 1234 and +856 20
    // 5555 1234 both become 8562055551234.
    if (digits.startsWith(QLatin1String("856")))
        digits = digits.mid(3);
    else if (digits.startsWith(QLatin1Char('0')))
        digits = digits.mid(1);
    // `base` is taken as already encoded and must end where the number begins. Only the text is
    // encoded here, so its line breaks and "&" stay inside the text value.
    return QUrl::fromEncoded((base + QStringLiteral("856") + digits + QStringLiteral("?text=")).toUtf8()
            + QUrl::toPercentEncoding(text));
}

} // namespace core
