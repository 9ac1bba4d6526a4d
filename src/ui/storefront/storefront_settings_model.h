#pragma once

// The state of the storefront settings page: a working copy of `config/storefront` (nothing
// is written until save()), the ten text fields with their saved texts, the storefront link
// from the server, the payments card's deposit choice and the blocked phones. QtCore and the
// layers below only; the screen shows it and forwards the user's actions. Event-loop thread.
//
// Dirty: the changed flag (any value of the copy set since opening or the last save) or a
// field text that differs from its saved text. dirtyChanged is sent only when that flips.
// Immediate writes that are not part of the save: the link claim (server) and the blocked
// phones (their own document); neither makes the page dirty.

#include "base/json.h"
#include "core/catalogue/product.h"
#include "core/storefront/storefront_config.h"
#include "data/storefront/storefront_api.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QStringList>

#include <array>
#include <optional>

namespace base {
class Clock;
}

namespace data {
class ImagePicker;
class StorefrontSettingsStore;
} // namespace data

namespace ui {

class StorefrontSettingsModel : public QObject
{
    Q_OBJECT
public:
    enum Field { Tagline, ContactPhone, Facebook, Note, OtherCourier, FlatFee, Announce, FreeShipOver, MinOrder,
                 CodDeposit, FieldCount };

    // Reads the stored document at once; the link loads with loadLink(). Everything borrowed
    // outlives the model; `picker` may be null (no picture can be chosen then).
    StorefrontSettingsModel(data::StorefrontSettingsStore &store, data::StorefrontApi &api, base::Clock &clock,
                            data::ImagePicker *picker, QObject *parent = nullptr);

    void setPicker(data::ImagePicker *picker) { _picker = picker; }
    base::Clock &clock() const { return _clock; }
    // The shop's products as read when the page opened.
    const std::vector<core::Product> &products() const { return _products; }

    core::StorefrontConfig config() const { return core::StorefrontConfig(_sf); }
    const base::Json &copy() const { return _sf; }
    const base::Json &shopConfig() const { return _shop; }

    // Stores `value` under `key` in the copy and marks it changed.
    void set(const char *key, base::Json value);
    // Merges a patch of keys (the delivery-time editor's) into the copy.
    void merge(const base::Json &patch);

    QString fieldText(Field f) const { return _texts[f]; }
    void setFieldText(Field f, const QString &text);
    bool isDirty() const;

    // --- The link card
    const std::optional<data::StorefrontInfo> &link() const { return _link; }
    const QString &linkError() const { return _linkError; }
    bool isClaiming() const { return _claiming; }
    QString slugText() const { return _slug; }
    void setSlugText(const QString &text) { _slug = text; }
    // Only a-z, A-Z, 0-9 and "-" stay, letters in lower case ("My-Shop_1" -> "my-shop1").
    static QString filterSlug(const QString &text);
    QCoro::Task<> loadLink();
    // Claims the typed name; the message to show (the new link, or the server's refusal).
    struct Outcome
    {
        QString message;
        bool error = false;
    };
    QCoro::Task<Outcome> claim();

    // --- Couriers and shipping
    QStringList couriers() const { return config().couriers(); }
    // False when the change would leave no courier (nothing changes then).
    bool setCourier(const QString &code, bool on);

    // --- Banners
    std::vector<base::Json> banners() const { return config().banners(); }
    // "ລິ້ງໄປ: " + the product's name, or the hint when no such product is in the catalogue.
    QString bannerLinkText(const base::Json &banner) const;
    void addBanner(const QString &image);
    void moveBannerUp(int index);
    void removeBanner(int index);
    void setBannerLink(int index, const QString &productId);
    // The products a banner may link to: not toppings, not ingredients, priced above 0.
    std::vector<core::Product> linkableProducts() const;

    // --- Payments
    bool hasQr() const;
    bool usesEmv() const;
    QString qrPicture() const;
    core::CodDepositMode depositMode() const;
    qint64 depositPct() const { return config().whole("codDepositPct"); }
    qint64 shippingFee() const;
    // The chips: none (0), a percentage, or the fixed amount.
    void chooseNoDeposit();
    void chooseDepositPct(int pct);
    void chooseFixedDeposit();
    void depositEqualsFee();

    // Picks a picture of at most `width` pixels; none when cancelled or refused (the reason
    // in `refusal`).
    QCoro::Task<std::optional<QString>> pickImage(int width);
    QString lastPickRefusal() const { return _pickRefusal; }

    // --- Blocked phones (stored at once)
    std::vector<base::Json> blockedPhones() const;
    // False when the typed number has fewer than 9 characters after normalising.
    bool block(const QString &typed);
    void unblock(const QString &phone);

    // --- Coupons
    qint64 couponUsed(const QString &code) const;

    qint64 nowMs() const;

    // Checks and writes; the refusal, or none when saved.
    std::optional<QString> save();

    static constexpr int kBannerWidth = 1200;
    static constexpr int kQrWidth = 900;

Q_SIGNALS:
    // The copy, the link or a card's state changed: the screen updates what shows it.
    void changed();
    void dirtyChanged(bool dirty);
    // A field's text was set by the model (a deposit chip).
    void fieldTextSet(int field);

private:
    void touch();
    void updateDirty();
    void putField(Field f, const QString &text);

    data::StorefrontSettingsStore &_store;
    data::StorefrontApi &_api;
    base::Clock &_clock;
    data::ImagePicker *_picker;
    base::Json _sf;
    base::Json _shop;
    std::vector<core::Product> _products;
    std::array<QString, FieldCount> _texts;
    std::array<QString, FieldCount> _saved;
    bool _changed = false;
    bool _dirtyShown = false;
    std::optional<data::StorefrontInfo> _link;
    QString _linkError;
    bool _claiming = false;
    QString _slug;
    QString _pickRefusal;
};

} // namespace ui
