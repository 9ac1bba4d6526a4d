/*
 * Holds the lists of choices for a document's look and works out which colour and sample content
 * go with a choice. Each list is built on its first call and handed out by reference, so callers
 * share one unchanging copy. Keys are the values compared in code, and names are the text for
 * display. Colour questions split on whether a template belongs to the official group: those take
 * the document's accent, the others the colour of their own key.
 */
#include "docs/doc_look_keys.h"

#include "docs/doc_layouts.h"
#include "docs/doc_page_kit.h"

#include <QDateTime>

namespace docs {

namespace {

// Lists without colours leave the last value at 0, which is fully transparent black and not a
// colour to paint with.
LookKey lookRow(const char *key, const char *name, QRgb color = 0)
{
    return LookKey{QString::fromUtf8(key), QString::fromUtf8(name), color};
}

} // namespace

// Keys are unique within this list but not across lists: "minimal" is also a letter style and a
// table style, and "letter" is also a paper size.
const QList<LookKey> &templateKeys()
{
    static const QList<LookKey> rows = {
        lookRow("classic", "ຄລາສສິກ", 0xFFF37021), lookRow("ocean", "ໂອຊຽນ", 0xFF1B56EC),
        lookRow("emerald", "ມໍລະກົດ", 0xFF059669), lookRow("slate", "ສະເລດ", 0xFF0F172A),
        lookRow("mono", "ຂາວດຳ", 0xFF111111), lookRow("bold", "ໜາເຂັ້ມ", 0xFF111111),
        lookRow("modern", "ໂມເດີນ", 0xFF2D6CDF), lookRow("corporate", "ອົງກອນ", 0xFF6D4AAB),
        lookRow("business", "ທຸລະກິດ", 0xFF12868A), lookRow("minimal", "ຮຽບງ່າຍ", 0xFF34405B),
        lookRow("official", "ທາງການ", 0xFFB01E28), lookRow("letter", "ໜັງສືສະເໜີ", 0xFF1A1A1A),
    };
    return rows;
}

// These strings must match the ones letterLayout compares; "classic" has no test there and gets
// the fallback head.
const QList<LookKey> &letterStyleKeys()
{
    static const QList<LookKey> rows = {
        lookRow("classic", "ຄລາສສິກ"), lookRow("framed", "ມີຂອບ"), lookRow("band", "ຫົວແຖບສີ"),
        lookRow("head", "ໂລໂກ້ຊ້າຍ"), lookRow("minimal", "ຮຽບງ່າຍ"),
    };
    return rows;
}

const QList<LookKey> &accentKeys()
{
    static const QList<LookKey> rows = {
        lookRow("black", "ດຳ", 0xFF1A1A1A), lookRow("maroon", "ແດງເຂັ້ມ", 0xFF7A1220),
        lookRow("red", "ແດງ", 0xFFB01E28), lookRow("navy", "ນ້ຳເງິນ", 0xFF1E3A5F),
        lookRow("green", "ຂຽວ", 0xFF1B5E20), lookRow("gold", "ທອງ", 0xFF8A6D1E),
    };
    return rows;
}

const QList<LookKey> &tableStyleKeys()
{
    static const QList<LookKey> rows = {
        lookRow("lines", "ເສັ້ນນອນ"), lookRow("filled", "ຫົວສີ"), lookRow("striped", "ສະລັບແຖວ"),
        lookRow("grid", "ຕາຕະລາງເຕັມ"), lookRow("minimal", "ໂປ່ງໂລ່ງ"),
    };
    return rows;
}

const QList<LookKey> &fontKeys()
{
    static const QList<LookKey> rows = {
        lookRow("phetsarath", "Phetsarath OT"), lookRow("noto", "Noto Sans Lao"),
    };
    return rows;
}

const QList<LookKey> &paperKeys()
{
    static const QList<LookKey> rows = {
        lookRow("a4", "A4"), lookRow("a5", "A5"), lookRow("letter", "Letter"),
    };
    return rows;
}

// Searches the list in order and returns the key itself when no row matches, so an unknown
// template still has a name.
QString templateLaoName(const QString &key)
{
    for (const LookKey &row : templateKeys())
        if (row.key == key)
            return row.name;
    return key;
}

bool isOfficialGroup(const QString &templateKey)
{
    return templateKey == QLatin1String("official") || templateKey == QLatin1String("letter");
}

QRgb currentAccentColor(const core::InvoiceDoc &doc)
{
    if (isOfficialGroup(doc.templateKey))
        return officialAccent(doc.accent);
    return lookColor(doc.templateKey);
}

// A card in the official group follows the accent only while the document is in that group too.
// With a "gold" accent, a "letter" document colours both official cards gold, while an "ocean"
// document leaves them black.
QRgb templateCardColor(const QString &key, const core::InvoiceDoc &doc)
{
    if (!isOfficialGroup(key))
        return lookColor(key);
    return isOfficialGroup(doc.templateKey) ? officialAccent(doc.accent)
                                            : officialAccent(QStringLiteral("black"));
}

// Builds a filled-in document for showing a look, taking only the font, accent and letter style
// from the real one.
core::InvoiceDoc sampleLookDoc(const QString &key, const core::InvoiceDoc &doc)
{
    // Templates outside the group get no accent, and an empty accent becomes "black" for those
    // inside it.
    const QString accent = !isOfficialGroup(key) ? QString()
            : doc.accent.isEmpty()              ? QStringLiteral("black")
                                                : doc.accent;
    core::InvoiceDoc s(QStringLiteral("sample"), key, doc.font, accent,
            QDateTime::currentMSecsSinceEpoch());
    s.type = core::DocType::invoice;
    s.number = QStringLiteral("INV-0001");
    s.customerName = QStringLiteral("ຮ້ານ ຕົວຢ່າງ");
    // The chosen letter style matters to the letter sample alone; other samples are set to
    // "classic".
    s.letterStyle = key == QLatin1String("letter") ? doc.letterStyle : QStringLiteral("classic");
    s.letterTitle = QStringLiteral("ບົດສະເໜີ");
    s.subject = QStringLiteral("ສະເໜີລາຄາ");
    s.body = QStringLiteral("ອີງຕາມຄວາມຕ້ອງການ, ຈຶ່ງຮຽນມາເພື່ອສະເໜີ ດັ່ງລາຍການລຸ່ມນີ້.");
    core::LineItem a = core::LineItem::of(QStringLiteral("ລາຍການ ຕົວຢ່າງ A"), 250000, 2);
    a.unit = QStringLiteral("ຊຸດ");
    core::LineItem b = core::LineItem::of(QStringLiteral("ລາຍການ ຕົວຢ່າງ B"), 150000, 1);
    b.unit = QStringLiteral("ອັນ");
    s.items = {a, b, core::LineItem::of(QStringLiteral("ລາຍການ ຕົວຢ່າງ C"), 90000, 3)};
    return s;
}

// Fixed company details for samples, built once, so a preview does not depend on the user's own
// settings.
const core::CompanySettings &sampleLookCompany()
{
    static const core::CompanySettings company = [] {
        core::CompanySettings c;
        c.shopName = QStringLiteral("ບໍລິສັດ ຕົວຢ່າງ");
        c.tagline = QStringLiteral("ບໍລິການ ຄຸນນະພາບ");
        c.shopPhone = QStringLiteral("020 5555 1234");
        c.shopAddress = QStringLiteral("ນະຄອນຫຼວງວຽງຈັນ");
        return c;
    }();
    return company;
}

} // namespace docs
