/*
 * Keeps an editable copy of the storefront settings and tells the page when it changes. Choices
 * live in the JSON `_sf` and go through set() or merge(), while typed fields live in `_texts`
 * beside their last saved state; save() checks and writes both together. Blocking a phone and
 * claiming a link take effect at once, outside save(). Network and picker calls may outlast the
 * model, so they check a QPointer after waiting.
 */
#include "ui/storefront/storefront_settings_model.h"

#include "base/clock.h"
#include "base/json_reader.h"
#include "core/storefront/coupon.h"
#include "core/storefront/reply_fields.h"
#include "data/images/image_pick.h"
#include "data/images/image_picker.h"
#include "data/storefront/storefront_settings_store.h"

#include <QPointer>

namespace ui {

// Typed and saved texts start equal, so a freshly opened model is not dirty.
StorefrontSettingsModel::StorefrontSettingsModel(data::StorefrontSettingsStore &store, data::StorefrontApi &api,
        base::Clock &clock, data::ImagePicker *picker, QObject *parent)
    : QObject(parent), _store(store), _api(api), _clock(clock), _picker(picker)
{
    _sf = _store.load().json();
    _shop = _store.shopConfig();
    _products = _store.products();
    const core::StorefrontConfig sf(_sf);
    for (int f = 0; f < FieldCount; ++f)
        _texts[f] = _saved[f] = core::storefrontFieldText(sf, core::kStorefrontFields[f]);
}

// `_changed` stays set until save(), so putting a choice back to its old value still counts as
// unsaved.
void StorefrontSettingsModel::touch()
{
    _changed = true;
    updateDirty();
    Q_EMIT changed();
}

void StorefrontSettingsModel::set(const char *key, base::Json value)
{
    _sf[key] = std::move(value);
    touch();
}

// Replaces top-level keys whole: a nested object in the patch takes the place of the old one and
// is not merged into it. Keys absent from the patch are kept, and one touch() covers them all.
void StorefrontSettingsModel::merge(const base::Json &patch)
{
    if (patch.is_object())
        for (auto it = patch.begin(); it != patch.end(); ++it)
            _sf[it.key()] = it.value();
    touch();
}

// For text coming from the editor, so fieldTextSet is not emitted back to it. Most fields only
// affect the dirty state, which spares a full update on each keystroke.
void StorefrontSettingsModel::setFieldText(Field f, const QString &text)
{
    if (_texts[f] == text)
        return;
    _texts[f] = text;
    updateDirty();
    if (f == CodDeposit || f == FlatFee)
        Q_EMIT changed(); // the deposit mode and the fee chip follow these two
}

// For text set by the model: the signal lets the editor follow. It does not update the dirty
// state, so callers go on to set(), which does, and which announces the change when text and JSON
// already agree.
void StorefrontSettingsModel::putField(Field f, const QString &text)
{
    _texts[f] = text;
    Q_EMIT fieldTextSet(f);
}

// Typed fields are compared with their saved state, so typing a text back to what it was makes
// them clean again, unlike choices marked by `_changed`.
bool StorefrontSettingsModel::isDirty() const
{
    return _changed || _texts != _saved;
}

// Signals only when the state flips, not on each edit.
void StorefrontSettingsModel::updateDirty()
{
    const bool dirty = isDirty();
    if (dirty == _dirtyShown)
        return;
    _dirtyShown = dirty;
    Q_EMIT dirtyChanged(dirty);
}

// Keeps a–z, 0–9 and "-", lowers A–Z and drops the rest, Lao letters and spaces included: "My
// Shop-1" becomes "myshop-1".
QString StorefrontSettingsModel::filterSlug(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-')
            out += c;
        else if (u >= 'A' && u <= 'Z')
            out += QChar(u - 'A' + 'a');
    }
    return out;
}

// On failure the previous `_link` is kept and only the error text changes; success clears the
// error.
QCoro::Task<> StorefrontSettingsModel::loadLink()
{
    QPointer self(this);
    try {
        auto request = _api.info();
        const data::StorefrontInfo info = co_await request;
        if (!self)
            co_return;
        _link = info;
        _linkError.clear();
        // Filled only when empty, so a late reply does not overwrite what the user has begun to
        // type.
        if (_slug.isEmpty())
            _slug = info.slug;
    } catch (const data::StorefrontError &e) {
        if (!self)
            co_return;
        _linkError = e.message();
    }
    Q_EMIT changed();
}

// The outcome is returned to the caller even when the model is gone by then; only the members are
// guarded. `_claiming` is announced before the request and cleared after success or a
// StorefrontError alike.
QCoro::Task<StorefrontSettingsModel::Outcome> StorefrontSettingsModel::claim()
{
    QPointer self(this);
    const QString slug = _slug.trimmed().toLower();
    _claiming = true;
    Q_EMIT changed();
    Outcome out;
    try {
        auto request = _api.claimSlug(slug);
        const data::StorefrontInfo info = co_await request;
        if (self)
            _link = info;
        out.message = QStringLiteral("ຕັ້ງລິ້ງແລ້ວ: ") + info.url;
    } catch (const data::StorefrontError &e) {
        out = {e.message(), true};
    }
    if (self) {
        _claiming = false;
        Q_EMIT changed();
    }
    co_return out;
}

bool StorefrontSettingsModel::setCourier(const QString &code, bool on)
{
    // An empty result means the change is refused, and the stored list stays as it was.
    const auto next = core::toggledCouriers(couriers(), code, on);
    if (!next) {
        Q_EMIT changed(); // the box shows its old state again
        return false;
    }
    base::Json list = base::Json::array();
    for (const QString &c : *next)
        list.push_back(c.toStdString());
    set("couriers", std::move(list));
    return true;
}

// A product id no longer found in the list shows the same prompt as a banner without a link; the
// stored id is left untouched.
QString StorefrontSettingsModel::bannerLinkText(const base::Json &banner) const
{
    const QString id = core::replyText(banner, "productId");
    if (!id.isEmpty())
        for (const core::Product &p : _products)
            if (p.id == id)
                return QStringLiteral("ລິ້ງໄປ: ") + p.name;
    return QStringLiteral("ແຕະເພື່ອລິ້ງໄປສິນຄ້າ (ບໍ່ບັງຄັບ)");
}

namespace {

base::Json sfBannerList(const std::vector<base::Json> &banners)
{
    base::Json list = base::Json::array();
    for (const base::Json &b : banners)
        list.push_back(b);
    return list;
}

} // namespace

// Like the other banner edits, changes a copy of the list and writes it back whole through set().
// At kMaxBanners the call does nothing, so the settings do not become dirty.
void StorefrontSettingsModel::addBanner(const QString &image)
{
    auto list = banners();
    if (int(list.size()) >= core::kMaxBanners)
        return;
    list.push_back(base::Json{{"image", image.toStdString()}, {"productId", ""}});
    set("banners", sfBannerList(list));
}

// The first banner cannot move up. With A, B, C, index 2 gives A, C, B.
void StorefrontSettingsModel::moveBannerUp(int index)
{
    auto list = banners();
    if (index < 1 || index >= int(list.size()))
        return;
    std::swap(list[index - 1], list[index]);
    set("banners", sfBannerList(list));
}

void StorefrontSettingsModel::removeBanner(int index)
{
    auto list = banners();
    if (index < 0 || index >= int(list.size()))
        return;
    list.erase(list.begin() + index);
    set("banners", sfBannerList(list));
}

void StorefrontSettingsModel::setBannerLink(int index, const QString &productId)
{
    auto list = banners();
    if (index < 0 || index >= int(list.size()))
        return;
    list[index]["productId"] = productId.toStdString();
    set("banners", sfBannerList(list));
}

// Leaves out toppings, ingredients and products without a positive price. The category is trimmed
// but compared with case.
std::vector<core::Product> StorefrontSettingsModel::linkableProducts() const
{
    std::vector<core::Product> out;
    for (const core::Product &p : _products)
        if (p.category.trimmed() != QLatin1String("Topping") && !p.isIngredient && p.priceM.isPositive())
            out.push_back(p);
    return out;
}

bool StorefrontSettingsModel::hasQr() const
{
    return core::storefrontHasQr(config(), _shop);
}

bool StorefrontSettingsModel::usesEmv() const
{
    return core::storefrontUsesEmv(_shop);
}

QString StorefrontSettingsModel::qrPicture() const
{
    return core::storefrontQrPicture(config(), _shop);
}

// Worked out from the stored percentage and the text as typed now, so it follows typing before
// anything is saved.
core::CodDepositMode StorefrontSettingsModel::depositMode() const
{
    return core::codDepositMode(depositPct(), _texts[CodDeposit]);
}

qint64 StorefrontSettingsModel::shippingFee() const
{
    return core::codShippingFee(config().shippingIsFlat(), _texts[FlatFee]);
}

void StorefrontSettingsModel::chooseNoDeposit()
{
    putField(CodDeposit, {});
    set("codDepositPct", 0);
}

// A percentage and a fixed amount exclude each other: choosing one clears the text, and the fixed
// choices below set the percentage to 0.
void StorefrontSettingsModel::chooseDepositPct(int pct)
{
    putField(CodDeposit, {});
    set("codDepositPct", pct);
}

void StorefrontSettingsModel::chooseFixedDeposit()
{
    // The new text is worked out from the old one and the current fee before putField() overwrites
    // it.
    putField(CodDeposit, core::codFixedDepositText(_texts[CodDeposit], shippingFee()));
    set("codDepositPct", 0);
}

void StorefrontSettingsModel::depositEqualsFee()
{
    putField(CodDeposit, QString::number(shippingFee()));
    set("codDepositPct", 0);
}

// Returns a data URL, or none both when the user cancels and when something fails. `_pickRefusal`
// tells them apart: it is cleared first and stays empty after a cancel.
QCoro::Task<std::optional<QString>> StorefrontSettingsModel::pickImage(int width)
{
    _pickRefusal.clear();
    if (!_picker) {
        _pickRefusal = QStringLiteral("ເປີດຄັງຮູບບໍ່ໄດ້ — ກວດການອະນຸຍາດເຂົ້າເຖິງຮູບຂອງແອັບ");
        co_return std::nullopt;
    }
    QPointer self(this);
    std::optional<data::PickedFile> file;
    try {
        auto picking = _picker->pickImage(data::PickSource::Gallery);
        file = co_await picking;
    } catch (const std::exception &) {
        if (self)
            _pickRefusal = QStringLiteral("ອ່ານຮູບບໍ່ໄດ້ — ລອງຮູບອື່ນ");
        co_return std::nullopt;
    }
    if (!self || !file)
        co_return std::nullopt;
    const data::PickedImage picked = data::imageToDataUrl(file->bytes, width);
    if (!picked.dataUrl) {
        _pickRefusal = picked.tooLarge ? QStringLiteral("ຮູບນີ້ໃຫຍ່ເກີນ — ລອງຮູບອື່ນ")
                                       : QStringLiteral("ໃຊ້ຮູບນີ້ບໍ່ໄດ້ — ລອງຮູບອື່ນ");
        co_return std::nullopt;
    }
    co_return picked.dataUrl;
}

std::vector<base::Json> StorefrontSettingsModel::blockedPhones() const
{
    return _store.blockedPhones();
}

// Checks the length after normalising: fewer than 9 characters is refused and nothing is stored. A
// block is written at once and does not make the settings dirty.
bool StorefrontSettingsModel::block(const QString &typed)
{
    const QString phone = core::normCodPhone(typed);
    if (phone.size() < 9)
        return false;
    _store.setBlocked(phone, true);
    Q_EMIT changed();
    return true;
}

// Passes the phone on as given, without normalising, so it should be one taken from
// blockedPhones().
void StorefrontSettingsModel::unblock(const QString &phone)
{
    _store.setBlocked(phone, false);
    Q_EMIT changed();
}

qint64 StorefrontSettingsModel::couponUsed(const QString &code) const
{
    return _store.couponUsed(code);
}

qint64 StorefrontSettingsModel::nowMs() const
{
    return _clock.nowMs();
}

// Returns the problem to show, or none when saved. On a problem nothing is written and the edits
// stay dirty.
std::optional<QString> StorefrontSettingsModel::save()
{
    const QStringList texts(_texts.begin(), _texts.end());
    if (auto problem = core::storefrontSaveProblem(config(), texts, hasQr()))
        return problem;
    // The document returned by the store replaces the edited one, so later edits start from it.
    // The saved texts must be updated before updateDirty(), or the page would still show unsaved
    // changes.
    _sf = _store.save(_sf, texts);
    _changed = false;
    _saved = _texts;
    updateDirty();
    Q_EMIT changed();
    return std::nullopt;
}

} // namespace ui

#include "moc_storefront_settings_model.cpp"
