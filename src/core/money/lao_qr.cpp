#include "core/money/lao_qr.h"

#include <algorithm>

namespace core {

std::optional<QList<EmvField>> parseEmv(const QString &text)
{
    QList<EmvField> fields;
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (true) {
        const qsizetype left = n - p;
        if (left == 0)
            return fields;
        if (left < 4)
            return std::nullopt;
        const QString tag = text.mid(p, 2);
        const QString lenText = text.mid(p + 2, 2);
        if (!lenText.at(0).isDigit() || !lenText.at(1).isDigit()
            || lenText.at(0).unicode() > '9' || lenText.at(1).unicode() > '9')
            return std::nullopt;
        const int len = lenText.toInt();
        if (p + 4 + len > n)
            return std::nullopt;
        fields.append({tag, text.mid(p + 4, len)});
        p += 4 + len;
    }
}

quint16 emvCrc16(const QString &text)
{
    quint16 crc = 0xFFFF;
    const QByteArray bytes = text.toUtf8();
    for (char ch : bytes) {
        crc ^= quint16(quint8(ch)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QString emvCrcHex(const QString &text)
{
    return QStringLiteral("%1").arg(emvCrc16(text), 4, 16, QLatin1Char('0')).toUpper();
}

bool laoQrIsValid(const QString &raw)
{
    const QString text = raw.trimmed();
    const auto fields = parseEmv(text);
    if (!fields || fields->isEmpty())
        return false;
    if (fields->first().tag != u"00")
        return false;
    // The CRC is the last field, found by walking the fields: its own digits may read "6304".
    const EmvField &last = fields->last();
    if (last.tag != u"63" || last.value.size() != 4)
        return false;
    const QString signedPart = text.left(text.size() - 4);
    return emvCrcHex(signedPart) == last.value.toUpper();
}

QString laoQrWithAmount(const QString &raw, qint64 amount)
{
    auto parsed = parseEmv(raw.trimmed());
    if (!parsed)
        return raw;
    QList<EmvField> fields;
    for (const EmvField &f : *parsed) {
        if (f.tag == u"63")
            continue;
        bool numeric = false;
        f.tag.toInt(&numeric);
        if (!numeric || !f.tag.at(0).isDigit() || !f.tag.at(1).isDigit())
            return raw; // tag order needs numeric tags
        fields.append(f);
    }
    auto setOrAdd = [&fields](const char16_t *tag, const QString &value, bool overwrite) {
        for (EmvField &f : fields) {
            if (f.tag == tag) {
                if (overwrite)
                    f.value = value;
                return;
            }
        }
        fields.append({QString::fromUtf16(tag), value});
    };
    setOrAdd(u"01", QStringLiteral("12"), true);
    setOrAdd(u"54", QString::number(amount), true);
    setOrAdd(u"53", QStringLiteral("418"), false);
    std::stable_sort(fields.begin(), fields.end(),
                     [](const EmvField &a, const EmvField &b) { return a.tag.toInt() < b.tag.toInt(); });
    QString out;
    for (const EmvField &f : fields) {
        if (f.value.size() > 99)
            return raw; // cannot be written with a 2-digit length
        out += f.tag + QStringLiteral("%1").arg(f.value.size(), 2, 10, QLatin1Char('0')) + f.value;
    }
    out += QStringLiteral("6304");
    return out + emvCrcHex(out);
}

} // namespace core
