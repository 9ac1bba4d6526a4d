/*
 * Draws the pictures a shop uses to show its QR code: a table card, a poster, a black-and-white
 * box sticker, a phone story and the bare code. A material's id selects its drawing function and
 * its export scale, and the same id is appended to the link so that each material's code differs.
 * Drawing functions work on a fixed canvas in small units, and renderPictureScaled() enlarges it
 * for export. Shapes cover what was added before them, so grounds come first and logos last. An
 * unknown id falls back to the table card in both lookups.
 */
#include "core/render/store_qr_materials.h"

#include "core/common/qr_image.h"
#include "core/render/hold_a5.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>

namespace core {

namespace {

constexpr QRgb kQrTextGrey = 0xFF2C2C2A;
constexpr QRgb kQrSoftGrey = 0xFF5F5E5A;

QRgb qrMix(const QColor &from, const QColor &to, double t)
{
    return qRgb(int(from.red() + (to.red() - from.red()) * t), int(from.green() + (to.green() - from.green()) * t),
            int(from.blue() + (to.blue() - from.blue()) * t));
}

// Replaces the alpha of the colour rather than multiplying it; 0.18 gives 46 of 255.
QRgb qrAlpha(QRgb c, double a)
{
    return qRgba(qRed(c), qGreen(c), qBlue(c), int(a * 255 + 0.5));
}

// The default width of 0 serves single letters and digits, which callers centre by their measured
// size.
TextBox qrText(const QString &text, double size, int weight, QRgb color, double width = 0, int lines = 1,
        Qt::Alignment align = Qt::AlignHCenter, double lineHeight = 1.25)
{
    TextStyle s;
    s.pixelSize = size;
    s.weight = weight;
    s.color = color;
    s.align = align;
    s.maxWidth = width;
    s.maxLines = lines;
    s.lineHeight = lineHeight;
    return TextBox(text, s);
}

// Centred on x at `top`; gives the height.
double qrCentred(Picture &pic, const TextBox &box, double x, double top)
{
    pic.addText(box, QPointF(x - box.width() / 2, top));
    return box.height();
}

// A QR code of `data` filling `square`, no quiet zone; with a logo (and not black-and-white)
// at level H under a white rounded square holding the logo, else level M.
void addStoreQr(Picture &pic, const QString &data, const QRectF &square, bool blackWhite, const QImage &logo)
{
    // The logo's patch hides 0.24 × 0.24 of the square, nearly 6% of it, and the stronger error
    // correction has to make up for that. In black-and-white the logo is dropped, so the lower
    // level will do.
    const bool withLogo = !logo.isNull() && !blackWhite;
    const auto qr = qrMatrix(data, withLogo ? QrLevel::H : QrLevel::M);
    // Data that can't be encoded draws nothing, and callers still leave the full square free.
    if (!qr)
        return;
    // Not rounded, so the code fills the square exactly whatever its size: 244 units over 33
    // modules are about 7.39 each.
    const double module = square.width() / qr->size;
    const QRgb ink = blackWhite ? 0xFF000000 : 0xFF1A1A1A;
    for (int r = 0; r < qr->size; ++r)
        for (int c = 0; c < qr->size; ++c)
            if (qr->at(r, c))
                pic.addBar(QRectF(square.left() + c * module, square.top() + r * module, module, module), ink);
    // Added after the modules because the patch has to cover those in the middle. The logo is
    // inset a little, which leaves a white rim between it and the code.
    if (withLogo) {
        const double side = square.width();
        const double box = side * 0.24;
        const QRectF hole(square.center().x() - box / 2, square.center().y() - box / 2, box, box);
        pic.addRect(hole, 0xFFFFFFFF, 0, side * 0.05);
        const double m = side * 0.015;
        pic.addImage(logo, hole.adjusted(m, m, -m, -m), ImageFit::Cover, side * 0.04);
    }
}

// A square with a corner radius of half its side gives the circle. Without a logo, a letter from
// the shop name in the brand colour takes its place.
void addLogoCircle(Picture &pic, QPointF centre, double size, QRgb ring, const StoreQrTexts &t)
{
    const QRectF box(centre.x() - size / 2, centre.y() - size / 2, size, size);
    pic.addRect(box, 0xFFFFFFFF, 0, size / 2);
    if (!t.logo.isNull()) {
        pic.addImage(t.logo, box, ImageFit::Cover, size / 2);
    } else {
        const TextBox letter = qrText(storeQrLetter(t.shopName), size * 0.42, 700, t.brand.rgb());
        pic.addText(letter, QPointF(centre.x() - letter.width() / 2, centre.y() - letter.height() / 2));
    }
    // The ring goes on last, over the logo's edge, and is inset by half its thickness so that it
    // doesn't grow beyond `size`: at 72 it is 4.32 thick and inset 2.16.
    const double border = size * 0.06;
    pic.addRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2), ring, border, size / 2);
}

Picture tentCard(const StoreQrTexts &t)
{
    const double w = 420;
    Picture pic(QSizeF(w, 595));
    pic.setClipToSize(true);
    pic.addRect(QRectF(0, 0, w, 595), 0xFFFFFFFF);
    pic.addRect(QRectF(0, 0, w, 120), t.brand.rgb());
    // Centred on 60, the middle of the 120-high band; the circle below is centred on the band's
    // lower edge and reaches up to 84.
    const TextBox name = qrText(t.shopName, 30, 700, 0xFFFFFFFF, w - 40);
    pic.addText(name, QPointF(w / 2 - name.width() / 2, 60 - name.height() / 2));
    addLogoCircle(pic, QPointF(w / 2, 120), 72, t.brand.rgb(), t);
    double y = 120 + 36 - 24 + 8;
    y += qrCentred(pic, qrText(t.headline, 30, 700, kQrTextGrey, w - 40), w / 2, y) + 4;
    y += qrCentred(pic, qrText(t.subline, 17, 400, kQrSoftGrey, w - 40), w / 2, y) + 14;
    addStoreQr(pic, storeQrData(t.qrLink, QStringLiteral("tent")), QRectF(w / 2 - 122, y, 244, 244), false, t.logo);
    y += 244 + 8;
    y += qrCentred(pic, qrText(storeQrShortLink(t.qrLink), 12, 400, kQrSoftGrey, w - 40), w / 2, y) + 10;
    // A blank footer draws no pill. Otherwise the pill is built around the measured text, which is
    // limited to 344 so that the pill is at most 380 wide and keeps 20 free on each side.
    if (!t.footer.trimmed().isEmpty()) {
        const QRgb dark = qrMix(t.brand, Qt::black, 0.45);
        const TextBox foot = qrText(t.footer, 16, 600, dark, w - 76);
        const QRectF pill(w / 2 - foot.width() / 2 - 18, y, foot.width() + 36, foot.height() + 12);
        pic.addRect(pill, qrMix(t.brand, Qt::white, 0.88), 0, 30);
        pic.addText(foot, QPointF(pill.left() + 18, pill.top() + 6));
    }
    return pic;
}

Picture poster(const StoreQrTexts &t)
{
    const double w = 595, h = 842;
    const QRgb dark = qrMix(t.brand, Qt::black, 0.45);
    Picture pic(QSizeF(w, h));
    pic.setClipToSize(true);
    pic.addRect(QRectF(0, 0, w, h), qrMix(t.brand, Qt::white, 0.88));
    // Both corner circles lie partly outside the canvas, this one spanning 415 to 675 across a
    // width of 595, so the poster relies on clipping to its size.
    pic.addRect(QRectF(w + 80 - 260, -80, 260, 260), qrAlpha(t.brand.rgb(), 0.18), 0, 130);
    pic.addRect(QRectF(-100, h + 100 - 300, 300, 300), qrAlpha(t.brand.rgb(), 0.18), 0, 150);
    double y = 48;
    addLogoCircle(pic, QPointF(48 + 26, y + 26), 52, t.brand.rgb(), t);
    // The name starts 64 in from the margin, the 52 of the circle and 12 between, and its width
    // limit gives up the same 64.
    const TextBox name = qrText(t.shopName, 22, 700, dark, w - 96 - 64, 1, Qt::AlignLeft);
    pic.addText(name, QPointF(48 + 64, y + 26 - name.height() / 2));
    y += 52 + 30;
    const TextBox order = qrText(QStringLiteral("ສັ່ງອອນລາຍ"), 52, 700, dark, w - 96, 1, Qt::AlignLeft, 1.1);
    pic.addText(order, QPointF(48, y));
    y += order.height();
    const TextBox easy = qrText(QStringLiteral("ງ່າຍໆ 3 ຂັ້ນ"), 52, 700, t.brand.rgb(), w - 96, 1, Qt::AlignLeft, 1.1);
    pic.addText(easy, QPointF(48, y));
    y += easy.height() + 26;
    const QStringList steps{QStringLiteral("ສະແກນ QR"), QStringLiteral("ເລືອກສິນຄ້າ ໃສ່ກະຕ່າ"), QStringLiteral("ໂອນ ຫຼື ຈ່າຍປາຍທາງ")};
    // Each step is a numbered disc 34 across with its text centred on the same height; steps
    // follow every 44 units.
    for (int i = 0; i < steps.size(); ++i) {
        pic.addRect(QRectF(48, y, 34, 34), t.brand.rgb(), 0, 17);
        const TextBox n = qrText(QString::number(i + 1), 18, 700, 0xFFFFFFFF);
        pic.addText(n, QPointF(48 + 17 - n.width() / 2, y + 17 - n.height() / 2));
        const TextBox s = qrText(steps[i], 22, 400, kQrTextGrey, w - 96 - 46, 1, Qt::AlignLeft);
        pic.addText(s, QPointF(48 + 46, y + 17 - s.height() / 2));
        y += 34 + 10;
    }
    const TextBox sub = qrText(t.subline, 18, 400, dark, w - 96);
    const double qrBox = 250 + 36;
    const double top = h - 40 - sub.height() - 12 - qrBox;
    const QRectF card(w / 2 - qrBox / 2, top, qrBox, qrBox);
    pic.addRect(card, 0xFFFFFFFF, 0, 22);
    // Inset by 2, half the stroke of 4, to keep the border inside the white card; the code then
    // gets 286 - 36 = 250.
    pic.addRect(card.adjusted(2, 2, -2, -2), t.brand.rgb(), 4, 22);
    addStoreQr(pic, storeQrData(t.qrLink, QStringLiteral("poster")), card.adjusted(18, 18, -18, -18), false, t.logo);
    qrCentred(pic, sub, w / 2, card.bottom() + 12);
    return pic;
}

Picture boxSticker(const StoreQrTexts &t)
{
    Picture pic(QSizeF(384, 232));
    pic.setClipToSize(true);
    pic.addRect(QRectF(0, 0, 384, 232), 0xFFFFFFFF);
    // At 11.5 a stroke of 3 centred on the outline runs from 10 to 13, on whole units.
    pic.addRect(QRectF(11.5, 11.5, 384 - 23, 232 - 23), 0xFF000000, 3, 14);
    const QRectF qr(20, 232 / 2.0 - 90, 180, 180);
    addStoreQr(pic, storeQrData(t.qrLink, QStringLiteral("pack")), qr, true, QImage());
    // The text column takes what the code leaves: it starts at 212 and is 384 - 20 - 212 = 152
    // wide.
    const double x = qr.right() + 12;
    const double width = 384 - 20 - x;
    const TextBox thanks = qrText(QStringLiteral("ຂອບໃຈທີ່ອຸດໜູນ"), 17, 400, 0xFF000000, width, 1, Qt::AlignLeft);
    const TextBox again = qrText(QStringLiteral("ສັ່ງຊ້ຳ\nສະແກນເລີຍ"), 27, 700, 0xFF000000, width, 2, Qt::AlignLeft, 1.15);
    const TextBox name = qrText(t.shopName, 16, 700, 0xFF000000, width, 2, Qt::AlignLeft);
    // Adds up the same heights and distances that the steps below use, so that the block is
    // centred beside the code. Changing a distance in one place means changing it in the other.
    const double blockHeight = thanks.height() + 6 + again.height() + 8 + 2 + 6 + name.height();
    double y = 232 / 2.0 - blockHeight / 2;
    pic.addText(thanks, QPointF(x, y));
    y += thanks.height() + 6;
    pic.addText(again, QPointF(x, y));
    y += again.height() + 8;
    pic.addRect(QRectF(x, y, width, 2), 0xFF000000);
    y += 2 + 6;
    pic.addText(name, QPointF(x, y));
    return pic;
}

Picture story(const StoreQrTexts &t)
{
    const double w = 360, h = 640;
    const QRgb dark = qrMix(t.brand, Qt::black, 0.45);
    Picture pic(QSizeF(w, h));
    pic.setClipToSize(true);
    pic.addRect(QRectF(0, 0, w, h), dark);
    if (!t.cover.isNull())
        pic.addImage(t.cover, QRectF(0, 0, w, 205), ImageFit::Cover);
    else
        pic.addRect(QRectF(0, 0, w, 205), t.brand.rgb());
    // The circle spans 166 to 250 and so straddles the lower edge of the cover at 205. Its ring
    // has the background's colour.
    addLogoCircle(pic, QPointF(w / 2, 250 - 42), 84, dark, t);
    double y = 250 + 8;
    y += qrCentred(pic, qrText(t.shopName, 28, 700, 0xFFFFFFFF, w - 40), w / 2, y);
    // A blank tagline takes no room; the card and the lines below it move up.
    if (!t.tagline.trimmed().isEmpty())
        y += qrCentred(pic, qrText(t.tagline.trimmed(), 15, 400, qrAlpha(0xFFFFFFFF, 0.8), w - 40), w / 2, y);
    y += 14;
    const QRectF card(w / 2 - 100, y, 200, 200);
    pic.addRect(card, 0xFFFFFFFF, 0, 20);
    addStoreQr(pic, storeQrData(t.qrLink, QStringLiteral("story")), card.adjusted(12, 12, -12, -12), false, t.logo);
    y = card.bottom() + 12;
    y += qrCentred(pic, qrText(t.headline, 22, 700, 0xFFFFFFFF, w - 40), w / 2, y);
    qrCentred(pic, qrText(QStringLiteral("ແຄັບຈໍ ແລ້ວສະແກນໄດ້ເລີຍ"), 14, 400, qrAlpha(0xFFFFFFFF, 0.75), w - 40), w / 2, y);
    return pic;
}

} // namespace

// The sizes repeat the canvas sizes in the drawing functions and have to change with them. The
// table card must stay first, since the first entry is what an unknown id gets. Its scale of 4
// exports 420 × 595 as 1680 × 2380 pixels.
const QList<StoreQrMaterial> &storeQrMaterials()
{
    static const QList<StoreQrMaterial> table{
            {QStringLiteral("tent"), QStringLiteral("ປ້າຍຕັ້ງໂຕະ (A5)"), QStringLiteral("ວາງໜ້າເຄົາເຕີ · ພິມ A5 ຫຼື A4 ແລ້ວຕັດ"), {420, 595}, 4},
            {QStringLiteral("poster"), QStringLiteral("ໂປສເຕີ A4"), QStringLiteral("ຕິດປະຕູ ຫຼື ຝາຮ້ານ"), {595, 842}, 3},
            {QStringLiteral("pack"), QStringLiteral("ສະຕິກເກີກ່ອງ"), QStringLiteral("ພິມອອກເຄື່ອງພິມບິນ/ປ້າຍ · ດຳ-ຂາວ"), {384, 232}, 1},
            {QStringLiteral("story"), QStringLiteral("ຮູບ Story 9:16"), QStringLiteral("ໂພສ Facebook / IG / TikTok"), {360, 640}, 3},
    };
    return table;
}

// The reference points into the static table and stays valid for the whole run.
const StoreQrMaterial &storeQrMaterial(const QString &id)
{
    for (const StoreQrMaterial &m : storeQrMaterials())
        if (m.id == id)
            return m;
    return storeQrMaterials().first();
}

// The parameter is appended with a question mark, so the link must not carry a query or a fragment
// already.
QString storeQrData(const QString &qrLink, const QString &id)
{
    return qrLink + QStringLiteral("?s=") + id;
}

// For display only. The pattern is anchored, so just a leading scheme is removed, and it works on
// a copy because remove() changes the string in place.
QString storeQrShortLink(const QString &qrLink)
{
    static const QRegularExpression scheme(QStringLiteral("^https?://"));
    QString out = qrLink;
    return out.remove(scheme);
}

QString storeQrShopName(const QString &stored)
{
    const QString name = stored.trimmed();
    return name.isEmpty() ? QStringLiteral("ຮ້ານຂອງເຮົາ") : name;
}

// Drops the leading word for "shop", which would otherwise give many shops the same letter. A name
// made of that word alone is kept whole, so there is still something to take a letter from.
QString storeQrLetter(const QString &shopName)
{
    static const QRegularExpression prefix(QStringLiteral("^ຮ້ານ\\s*"));
    const QString name = storeQrShopName(shopName);
    QString rest = name;
    rest.remove(prefix);
    return holdA5Monogram(rest.trimmed().isEmpty() ? name : rest);
}

Picture storeQrPicture(const QString &id, const StoreQrTexts &texts)
{
    if (id == QLatin1String("poster"))
        return poster(texts);
    if (id == QLatin1String("pack"))
        return boxSticker(texts);
    if (id == QLatin1String("story"))
        return story(texts);
    // Unknown ids end here, matching the first entry storeQrMaterial() returns, so picture and
    // scale belong together.
    return tentCard(texts);
}

// Encodes the link without a material parameter. The white margin is added outside `side`: 300
// gives a picture of 320.
Picture storeQrLinkPicture(const StoreQrTexts &texts, double side)
{
    constexpr double margin = 10;
    Picture pic(QSizeF(side + 2 * margin, side + 2 * margin));
    pic.addRect(QRectF(QPointF(0, 0), pic.size()), 0xFFFFFFFF);
    addStoreQr(pic, texts.qrLink, QRectF(margin, margin, side, side), false, texts.logo);
    return pic;
}

// Sizes are rounded up so that no fraction is cut off, and the image starts white, which shows
// through wherever the picture paints nothing. A 360 × 640 story at scale 3 becomes 1080 × 1920
// pixels.
QImage renderPictureScaled(const Picture &picture, double scale)
{
    const QSize px(int(std::ceil(picture.size().width() * scale)), int(std::ceil(picture.size().height() * scale)));
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    picture.paint(p);
    return image;
}

QByteArray storeQrPng(const QString &id, const StoreQrTexts &texts)
{
    const QImage image = renderPictureScaled(storeQrPicture(id, texts), storeQrMaterial(id).scale);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Saved directly instead of through the slips' black-and-white conversion, because these
    // materials keep their colours.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace core
