#pragma once

// The page on which the owner sets up the shop's web storefront: the public link (claimed on
// the server at once), what the storefront says and how it looks, banners, couriers and
// shipping with the delivery window, payments and the cash-on-delivery guard, discount codes
// and whether every product is for sale. Everything but the link and the blocked phones is
// edited on a copy and written by "ບັນທຶກ"; leaving with unsaved changes asks first.
// The logic is StorefrontSettingsModel's; this widget shows it.
// Keys: sfBack, sfSave, sfSaveBottom, sfLinkStatus, sfSlug, sfClaim, sfCopy, sfEnabled,
// sfField<key> for the ten fields, sfSwatch0…9, sfStyle<value>, sfBanner<i>Link / Up /
// Delete, sfAddBanner, sfCourier<code>, sfShipDestination, sfShipFlat, sfEtaOn,
// sfEtaPreset<i>, sfEtaCustom, sfEtaCutoff, sfEtaPreview, sfQrSwitch, sfEmvBox, sfQrNote,
// sfPickQr, sfCodSwitch, sfGuardBox, sfDepNone, sfDep<pct>, sfDepFixed, sfDepFee,
// sfDepExample, sfDepNoQr, sfSkipRegular, sfBlocked, sfCoupons…, sfListAll.

#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/storefront/storefront_settings_model.h"
#include "ui/storefront/store_qr_screen.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QNetworkAccessManager;
class QVBoxLayout;

namespace data {
class ImagePicker;
class PosRepository;
class StorefrontSettingsStore;
} // namespace data

namespace data {
class ImageLoader;
class ListingStore;
class NetImageCache;
} // namespace data

namespace ui {

namespace kit {
class TextField;
}
class CouponsEditor;
class ShopEtaEditor;

class StorefrontSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    // Takes the model; starts loading the link. Amounts are in `currency`, the shop's base
    // currency, which the product pages it opens take too.
    StorefrontSettingsScreen(std::unique_ptr<StorefrontSettingsModel> model, QString currency,
            QWidget *parent = nullptr);
    ~StorefrontSettingsScreen() override;

    // The page as the program opens it for a shop: its own store over `repository` and its own
    // client of the server at `serverUrl` with the session's token; `currency` is the shop's base
    // currency; `makePicker` gives the picture picker of the page.
    using PickerFactory = std::function<std::unique_ptr<data::ImagePicker>(QWidget *page)>;
    static StorefrontSettingsScreen *create(data::PosRepository &repository,
            const QString &serverUrl, data::StorefrontApi::TokenGetter token, base::Clock &clock,
            const QString &currency, const PickerFactory &makePicker);
    // The same over the storefront client its opener shares (borrowed; it outlives the page);
    // the link field's address is the client's server.
    static StorefrontSettingsScreen *create(data::PosRepository &repository,
            data::StorefrontApi &api, base::Clock &clock, const QString &currency,
            const PickerFactory &makePicker);

    StorefrontSettingsModel &model() { return *_model; }
    // The banner link sheet last opened, while it is open (tests).
    ModalDialog *linkSheet() const { return _linkSheet; }
    // The last message the page showed (also shown in the root message bar when there is one).
    QString lastMessage() const { return _lastMessage; }

    // How the QR materials print and share (the program's printing and save/share).
    void setQrOutputs(StoreQrOutputs outputs) { _qrOutputs = std::move(outputs); }
    // Where banner, QR, listing and post pictures stored as web links are loaded from
    // (borrowed; none shows only pictures stored in the documents). Set before the page opens
    // its listings or QR materials, which borrow the loader made over it.
    void setNetImages(data::NetImageCache *images);
    // The storefront's public address, shown before "/s/" in the link field; empty shows none.
    void setPublicAddress(const QString &address);

    // The "ບັນທຶກ" buttons.
    void save();
    // The back button: leaves at once when clean, else asks.
    void leave();

private:
    // A stored picture in a box of `size`: a data URL drawn at once, a web link loaded
    // through the network pictures, nothing else shown.
    QWidget *thumb(const QString &name, const QString &picture, QSize size, QWidget *parent) const;
    QWidget *buildLinkCard();
    QWidget *buildShopCard();
    QWidget *buildDecorationCard();
    QWidget *buildShippingCard();
    QWidget *buildPaymentsCard();
    QWidget *buildCouponsCard();
    QWidget *buildProductsCard();
    kit::TextField *field(StorefrontSettingsModel::Field f, const QString &label, int maxLength, bool digits,
                          QWidget *parent);
    void refresh();
    void rebuildBanners();
    void openBlocked();
    // The sheet of products a banner can link to; the choice replaces its "productId".
    void pickBannerLink(int index);
    // Picks a picture of at most `width` pixels and hands it to `use`; a refusal is shown.
    using PictureUse = std::function<void(StorefrontSettingsModel &, const QString &picture)>;
    void pickPicture(int width, PictureUse use);
    void message(const QString &text, bool error);
    // The listings page over the settings' working copy (list-all, link, brand colour).
    void openListings();
    // The QR materials of the claimed link.
    void openQrMaterials();

    // What a page made by create() owns; declared first so that it outlives the model.
    struct Parts
    {
        std::unique_ptr<QNetworkAccessManager> network;
        std::unique_ptr<data::StorefrontApi> api;
        std::unique_ptr<data::StorefrontSettingsStore> store;
        std::unique_ptr<data::ImagePicker> picker;
        std::unique_ptr<data::ListingStore> listings;
        std::unique_ptr<data::ImageLoader> images;
        data::PosRepository *repository = nullptr;
        ~Parts();
    };
    std::unique_ptr<Parts> _parts;
    std::unique_ptr<StorefrontSettingsModel> _model;
    QString _currency;
    StoreQrOutputs _qrOutputs;
    data::NetImageCache *_netImages = nullptr;
    QLabel *_slugPrefix = nullptr;
    QLabel *_slugCounter = nullptr;
    QPushButton *_qrMaterials = nullptr;
    QString _lastMessage;
    std::array<kit::TextField *, StorefrontSettingsModel::FieldCount> _fields{};

    QLabel *_linkStatus = nullptr;
    QWidget *_linkEditor = nullptr;
    kit::TextField *_slug = nullptr;
    QPushButton *_claim = nullptr;
    QPushButton *_copy = nullptr;
    QCheckBox *_enabled = nullptr;
    QList<QPushButton *> _swatches;
    QList<QRadioButton *> _styles;
    QVBoxLayout *_bannerRows = nullptr;
    QPushButton *_addBanner = nullptr;
    QList<QCheckBox *> _couriers;
    QRadioButton *_shipDestination = nullptr;
    QRadioButton *_shipFlat = nullptr;
    ShopEtaEditor *_eta = nullptr;
    QCheckBox *_qrSwitch = nullptr;
    QLabel *_emvBox = nullptr;
    QWidget *_qrPicker = nullptr;
    QLabel *_qrNote = nullptr;
    QWidget *_qrThumbHolder = nullptr;
    QCheckBox *_codSwitch = nullptr;
    QWidget *_guardBox = nullptr;
    QList<QPushButton *> _depositChips; // none, the percentages, fixed
    QPushButton *_depositFee = nullptr;
    QLabel *_depositExample = nullptr;
    QLabel *_depositNoQr = nullptr;
    QCheckBox *_skipRegular = nullptr;
    QPushButton *_blocked = nullptr;
    CouponsEditor *_coupons = nullptr;
    QCheckBox *_listAll = nullptr;
    QPointer<ModalDialog> _linkSheet;
    bool _refreshing = false;
};

} // namespace ui
