#include "core/money/lao_qr.h"

#include <algorithm>

namespace core {

namespace {

struct EmvSpan
{
    qsizetype pos = 0; // where the tag begins
    qsizetype end = 0; // one past the value
    QString tag;
};

// Walks the fields from the start as far as they read; `whole` tells whether the walk ended
// exactly at the end of the text.
QList<EmvSpan> walkEmv(const QString &text, bool *whole)
{
    QList<EmvSpan> spans;
    qsizetype p = 0;
    const qsizetype n = text.size();
    *whole = false;
    while (true) {
        const qsizetype left = n - p;
        if (left == 0) {
            *whole = true;
            return spans;
        }
        if (left < 4)
            return spans;
        const QChar a = text.at(p + 2), b = text.at(p + 3);
        if (a.unicode() < '0' || a.unicode() > '9' || b.unicode() < '0' || b.unicode() > '9')
            return spans;
        const int len = (a.unicode() - '0') * 10 + (b.unicode() - '0');
        if (p + 4 + len > n)
            return spans;
        spans.append({p, p + 4 + len, text.mid(p, 2)});
        p += 4 + len;
    }
}

const EmvSpan *findEmvTag(const QList<EmvSpan> &spans, QStringView tag)
{
    for (const EmvSpan &s : spans)
        if (s.tag == tag)
            return &s;
    return nullptr;
}

} // namespace

std::optional<QList<EmvField>> parseEmv(const QString &text)
{
    bool whole = false;
    const QList<EmvSpan> spans = walkEmv(text, &whole);
    if (!whole)
        return std::nullopt;
    QList<EmvField> fields;
    for (const EmvSpan &s : spans)
        fields.append({s.tag, text.mid(s.pos + 4, s.end - s.pos - 4)});
    return fields;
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

std::optional<QString> buildLaoQr(qint64 amount, const QString &emv)
{
    QString t = emv.trimmed();
    if (!t.startsWith(QLatin1String("000201")))
        return std::nullopt;
    bool whole = false;
    QList<EmvSpan> spans = walkEmv(t, &whole);
    // The old CRC: the last field when the walk reads the whole text, so CRC digits that
    // themselves read "6304" are not taken for the field. A text that does not walk to its end
    // loses a "6304" found among its last eight characters.
    if (whole && !spans.isEmpty() && spans.last().tag == u"63") {
        t.truncate(spans.last().pos);
    } else if (!whole) {
        const qsizetype at = t.lastIndexOf(QLatin1String("6304"));
        if (at >= 0 && at >= t.size() - 8)
            t.truncate(at);
    }
    spans = walkEmv(t, &whole);
    if (const EmvSpan *poi = findEmvTag(spans, u"01"); poi && t.mid(poi->pos, 6) == u"010211")
        t.replace(poi->pos + 4, 2, QStringLiteral("12"));
    if (const EmvSpan *old = findEmvTag(spans, u"54"))
        t.remove(old->pos, old->end - old->pos);
    spans = walkEmv(t, &whole);
    const QString a = QString::number(amount);
    const QString field = QStringLiteral("54%1").arg(a.size(), 2, 10, QLatin1Char('0')) + a;
    if (const EmvSpan *country = findEmvTag(spans, u"58"))
        t.insert(country->pos, field);
    else
        t += field;
    t += QStringLiteral("6304");
    return t + emvCrcHex(t);
}

} // namespace core
