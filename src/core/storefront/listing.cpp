/*
 * Turns a product's stored listing into an editable draft and back, and derives what is shown of
 * it: visibility, cover, row note, link and a post to share. The small readers at the top give an
 * empty or zero value for a missing key or a wrong type. ListingDraft ties axis choices to photo
 * references instead of positions, so photos can be moved or removed before toSaveJson looks the
 * positions up again. saveProblem has to be called before saving, since toSaveJson does not check
 * the draft.
 */
#include "core/storefront/listing.h"

#include "core/storefront/live_setup.h"


#include "base/money.h"
#include "core/money/shop_currency.h"

#include <QUrl>

namespace core {

namespace {

QString listingText(const base::Json &map, const char *key)
{
    if (!map.is_object())
        return {};
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Takes any JSON number and drops its fraction, so 2.9 gives 2. A number stored as text counts as
// 0.
qint64 listingInt(const base::Json &map, const char *key)
{
    if (!map.is_object())
        return 0;
    const auto it = map.find(key);
    return it != map.end() && it->is_number() ? qint64(it->get<double>()) : 0;
}

QStringList listingPhotos(const base::Json &listing)
{
    QStringList out;
    if (!listing.is_object())
        return out;
    const auto it = listing.find("images");
    if (it == listing.end() || !it->is_array())
        return out;
    // Entries that are not text are left out and the others close up in their order.
    for (const base::Json &v : *it)
        if (v.is_string())
            out << QString::fromStdString(v.get<std::string>());
    return out;
}

} // namespace

// Only a stored boolean counts as a choice. With listAll a product shows unless false is stored;
// without it, only a stored true shows it. A listing with no such choice is therefore visible
// exactly when listAll is set.
bool listingVisible(const base::Json &listing, bool listAll)
{
    const auto it = listing.is_object() ? listing.find("visible") : listing.end();
    // The iterator is read below only when this is true, which needs a map and a found key, so the
    // end position is not dereferenced.
    const bool stored = listing.is_object() && it != listing.end() && it->is_boolean();
    if (listAll)
        return !(stored && !it->get<bool>());
    return stored && it->get<bool>();
}

bool listableProduct(const Product &product)
{
    return product.category != QLatin1String("Topping") && !product.isIngredient && product.priceM.isPositive();
}

// Works on the trimmed link and gives the first problem found. An empty link passes, as a listing
// needs no preview.
std::optional<QString> listingPreviewError(const QString &link)
{
    const QString t = link.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.size() > 500)
        return QStringLiteral("ລິ້ງຍາວເກີນໄປ");
    // Lower-cased for this comparison only, so a scheme in capitals passes as well.
    if (!t.toLower().startsWith(QLatin1String("https://")))
        return QStringLiteral("ລິ້ງຕ້ອງຂຶ້ນຕົ້ນດ້ວຍ https://");
    // The ends are already trimmed, so a space found here lies inside the link.
    for (const QChar c : t)
        if (c.isSpace() || c == u'"' || c == u'<' || c == u'>' || c == u'\\' || c == u'\'')
            return QStringLiteral("ລິ້ງບໍ່ຖືກຕ້ອງ (ມີຍະຫວ່າງ ຫຼື ຕົວອັກສອນແປກ)");
    // The scheme takes 8 characters, so at least 4 must follow it.
    if (t.size() < 12)
        return QStringLiteral("ລິ້ງບໍ່ຄົບ");
    return std::nullopt;
}

qint64 listingDigits(const QString &text)
{
    // Text that gives no number counts as 0, which the draft takes as no earlier price.
    return liveNumber(text).value_or(0);
}

QString listingRowNote(const base::Json &listing)
{
    QString out = QString::number(listingPhotos(listing).size()) + QStringLiteral(" ຮູບ");
    if (!listingText(listing, "description").isEmpty())
        out += QStringLiteral(" · ມີລາຍລະອຽດ");
    // A preview of blanks alone earns no mark, while a description is tested as stored.
    if (!listingText(listing, "preview").trimmed().isEmpty())
        out += QStringLiteral(" · 📖 ມີຕົວຢ່າງ");
    return out;
}

QString listingCover(const base::Json &listing, const Product &product)
{
    const QStringList photos = listingPhotos(listing);
    // The first photo is the cover, which is why starPhoto works by moving a photo to the front.
    return photos.isEmpty() ? product.image : photos.first();
}

QString listingProductLink(const QString &shopLink, const QString &productId)
{
    // The encoding covers slashes too, so an id such as a/b becomes a%2Fb and stays one path
    // segment. Its result is plain ASCII, so fromLatin1 loses nothing.
    return shopLink + QStringLiteral("/p/") + QString::fromLatin1(QUrl::toPercentEncoding(productId));
}

ListingDraft ListingDraft::fromJson(const base::Json &listing)
{
    ListingDraft d;
    const qint64 etaMin = listingInt(listing, "etaMin");
    const qint64 etaMax = listingInt(listing, "etaMax");
    // An estimate needs both ends; 3 with 0 gives none. toSaveJson writes a missing estimate as 0
    // and 0, which this test turns back into none.
    if (etaMin >= 1 && etaMax >= 1)
        d.eta = EtaDays{int(etaMin), int(etaMax)};
    if (listing.is_object()) {
        const auto pre = listing.find("preorder");
        d.preorder = pre != listing.end() && pre->is_boolean() && pre->get<bool>();
        const auto flash = listing.find("flash");
        if (flash != listing.end())
            d.flash = FlashSale::fromJson(*flash);
    }
    // Must come before the axis choices, which are resolved against this list.
    d.photos = listingPhotos(listing);
    if (listing.is_object()) {
        const auto axis = listing.find("axisImages");
        if (axis != listing.end() && axis->is_object())
            for (auto it = axis->begin(); it != axis->end(); ++it) {
                if (!it->is_number())
                    continue;
                const double at = it->get<double>();
                // The range is tested on the double, before the cast to int, so a negative or huge
                // position is dropped. With 3 photos, 2.7 passes and picks the photo at 2.
                if (at >= 0 && at < d.photos.size())
                    d.axisChoices.insert(QString::fromStdString(it.key()), d.photos[int(at)]);
            }
    }
    d.description = listingText(listing, "description");
    d.preview = listingText(listing, "preview");
    const qint64 compare = listingInt(listing, "comparePrice");
    // Without an earlier price the field stays empty instead of showing 0.
    if (compare >= 1)
        d.compareText = base::formatInteger(compare);
    return d;
}

void ListingDraft::addPhoto(const QString &ref)
{
    if (canAddPhoto() && !ref.isEmpty())
        photos.append(ref);
}

// Axis choices naming the removed photo stay in the draft. toSaveJson leaves them out, unless the
// same reference is still in the list.
void ListingDraft::removePhoto(int index)
{
    if (index >= 0 && index < photos.size())
        photos.removeAt(index);
}

void ListingDraft::starPhoto(int index)
{
    // Index 0 is already in front. The others keep their order: starring index 2 of a, b, c gives
    // c, a, b.
    if (index > 0 && index < photos.size())
        photos.move(index, 0);
}

std::optional<QString> ListingDraft::saveProblem(qint64 productPrice, const QString &currency) const
{
    const qint64 compare = listingDigits(compareText);
    // 0 means no earlier price and passes. Any other must be strictly higher: at a selling price
    // of 20,000, 20,000 is refused and 20,001 passes.
    if (compare >= 1 && compare <= productPrice)
        return QStringLiteral("ລາຄາກ່ອນຫຼຸດ ຕ້ອງສູງກວ່າລາຄາຂາຍ");
    if (auto e = listingPreviewError(preview))
        return e;
    return validateFlash(flash, productPrice, currency);
}

base::Json ListingDraft::toSaveJson() const
{
    base::Json images = base::Json::array();
    for (const QString &p : photos)
        images.push_back(p.toStdString());
    base::Json axis = base::Json::object();
    for (auto it = axisChoices.cbegin(); it != axisChoices.cend(); ++it) {
        // Looked up at save time, so the position fits the images written above whatever was
        // moved. A choice whose photo is gone is not written, and a reference listed twice gives
        // its first position.
        const qsizetype at = photos.indexOf(it.value());
        if (at >= 0)
            axis[it.key().toStdString()] = qint64(at);
    }
    // Missing parts are written out as well, null for no flash sale and 0 for no estimate, which
    // fromJson reads back as none.
    return base::Json{{"images", images}, {"description", description.trimmed().toStdString()},
            {"preview", preview.trimmed().toStdString()}, {"comparePrice", listingDigits(compareText)},
            {"flash", flash ? flash->toJson() : base::Json(nullptr)}, {"etaMin", eta ? eta->first : 0},
            {"etaMax", eta ? eta->second : 0}, {"preorder", preorder}, {"axisImages", axis}};
}

ProductPost ListingDraft::post(const Product &product, const QString &shopLink,
        const QString &shopName, QRgb brand, qint64 nowMs, std::optional<QByteArray> photo,
        const QString &currency) const
{
    // The fraction is cut for the flash check only; the price in the post is made from the uncut
    // value.
    const qint64 normal = qint64(product.priceM.toDouble());
    // A sale that fails its checks is treated as not running. The window test agrees with
    // flashState: the start is in, the end is out.
    const bool running = flash && !validateFlash(flash, normal, currency) && nowMs >= flash->startMs
            && nowMs < flash->endMs;
    ProductPost p;
    p.name = product.name;
    const base::Money price = shopMoney(product.priceM.toDouble(), currency);
    // The flash and earlier prices are typed as whole amounts of the currency.
    p.price = running ? base::Money::fromDouble(double(flash->price), currency) : price;
    base::Money compare = base::Money::fromDouble(double(listingDigits(compareText)), currency);
    // During a flash sale the normal price serves as the earlier price unless a higher one was
    // typed. At 50,000 with a flash of 40,000, an empty field gives 50,000 and a typed 60,000
    // stays.
    if (running)
        compare = std::max(compare, price);
    // An earlier price not above the asked one becomes zero in the same currency, so the post does
    // not present a saving that is none.
    p.comparePrice = compare > p.price ? compare : base::Money::ofUnits(0, currency);
    p.isFlash = running;
    p.imageBytes = std::move(photo);
    p.link = listingProductLink(shopLink, product.id);
    p.shopName = shopName;
    p.brandColor = brand;
    return p;
}

} // namespace core
