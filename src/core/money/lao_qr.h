#pragma once

// Lao QR (EMV merchant-presented) payment payloads: a shop keeps the static QR text of its
// bank account; at checkout it is rebuilt as a dynamic payload carrying the bill's amount,
// so the customer's banking app fills the amount in. Fields are tag (2 characters), length
// (2 decimal digits, counting characters) and value; the CRC field "63" closes the text.

#include <QList>
#include <QString>

#include <optional>

namespace core {

struct EmvField
{
    QString tag;
    QString value;
};

// Fields of `text` in order, or nullopt when the text does not parse. The empty text parses
// as zero fields.
std::optional<QList<EmvField>> parseEmv(const QString &text);

// CRC-16/CCITT-FALSE over the UTF-8 bytes of `text`, and its 4-digit upper-case hex form.
quint16 emvCrc16(const QString &text);
QString emvCrcHex(const QString &text);

bool laoQrIsValid(const QString &text);

// The payload with point of initiation "12", the amount in tag "54", currency "418" when
// none is set, fields in tag order and a fresh CRC. Text that does not parse comes back
// unchanged.
QString laoQrWithAmount(const QString &text, qint64 amount);

// The payload of a document's payment QR: the static payload `emv` (trimmed; none unless it
// begins "000201") made dynamic ("12" in field "01") with `amount` in field "54", placed
// before the "58" field (at the end when there is none), the other fields kept as they are
// and in their order, and a fresh CRC.
std::optional<QString> buildLaoQr(qint64 amount, const QString &emv);

} // namespace core
