#pragma once

// What the web storefront shows of one product, beyond its catalogue record: the listing
// document of the shop's "listings" collection (id = the product's id). Whether it is listed,
// the rules of the preview link and of the earlier price, the editor's working copy (photos,
// texts, flash sale, delivery window, pre-order, a photo per first-axis value) with its load
// and save, and the values of the product's post picture. Plain values.

#include "base/json.h"
#include "core/catalogue/product.h"
#include "core/render/post_image.h"
#include "core/storefront/flash_sale.h"
#include "core/storefront/storefront_eta.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

inline constexpr int kListingMaxPhotos = 8;
inline constexpr int kListingMaxDescription = 3000;

// Listed: with list-all unless "visible" is exactly false, without it only when exactly true.
bool listingVisible(const base::Json &listing, bool listAll);
// A product the storefront may sell: no topping, no ingredient, a price above 0.
bool listableProduct(const Product &product);
// The first problem of a preview link (trimmed), or none.
std::optional<QString> listingPreviewError(const QString &link);
// The digits of a typed amount as a whole number (0 when there are none).
qint64 listingDigits(const QString &text);
// "N ຮູບ[ · ມີລາຍລະອຽດ][ · 📖 ມີຕົວຢ່າງ]".
QString listingRowNote(const base::Json &listing);
// The first listing photo, else the product's own image.
QString listingCover(const base::Json &listing, const Product &product);
// The product's storefront page: shop link + "/p/" + the id percent-encoded.
QString listingProductLink(const QString &shopLink, const QString &productId);

class ListingDraft
{
public:
    QStringList photos;
    QString description;
    QString preview;
    QString compareText; // as typed, grouped by thousands
    std::optional<FlashSale> flash;
    std::optional<EtaDays> eta;
    bool preorder = false;
    // First-axis value → the chosen photo itself (not its position).
    QMap<QString, QString> axisChoices;

    static ListingDraft fromJson(const base::Json &listing);

    bool canAddPhoto() const { return photos.size() < kListingMaxPhotos; }
    void addPhoto(const QString &ref);
    void removePhoto(int index);
    // Makes the photo the cover; every choice keeps its photo.
    void starPhoto(int index);

    // The first refusal of the save, in order: the earlier price, the preview link, the flash
    // sale; none when it may be saved.
    std::optional<QString> saveProblem(qint64 productPrice, const QString &currency) const;
    // The merge written by the save ("visible" is never part of it).
    base::Json toSaveJson() const;

    // The post picture's values now: the flash price while a valid sale runs, the larger of
    // the typed earlier price and (while a sale runs) the normal price.
    ProductPost post(const Product &product, const QString &shopLink, const QString &shopName,
            QRgb brand, qint64 nowMs, std::optional<QByteArray> photo,
            const QString &currency) const;
};

} // namespace core
