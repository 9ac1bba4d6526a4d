/*
 * Holds the answers of a shop set-up wizard in memory and writes them out at the end. The view
 * calls the setters and follows pageChanged and changed; the name, address and phone setters emit
 * nothing. Going on from the last page starts finish, which copies the answers into a Writes value
 * for writeAll, while skipAll only sets the onboarded mark. Both end with closed, unless the model
 * was destroyed meanwhile.
 */
#include "ui/onboarding/onboarding_model.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/docstore/document_reference.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/set_options.h"
#include "core/menu/menu_feature.h"
#include "core/onboarding/shop_type_presets.h"
#include "core/shop/shop_prefs.h"
#include "ui/onboarding/onboarding_pictures.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// What finishing writes, taken from the model before the first write so that nothing reads
// the model across a suspension (the screen may close meanwhile).
struct Writes
{
    // An absent optional means that nothing is written for it; for the plain strings, empty means
    // the same.
    std::optional<base::Json> categories;
    std::optional<base::Json> menuConfig;
    QString name;
    QString address;
    QString phone;
    std::optional<QString> logo;
    std::optional<QString> qrPath;
};

// Wraps a value in an object with a single key, the shape a merge of one field needs.
base::Json field(const char *key, base::Json value)
{
    base::Json out = base::Json::object();
    out[key] = std::move(value);
    return out;
}

// Each write is its own merge: keys the wizard does not name stay as they are.
QCoro::Task<> merge(core::DocumentReference doc, base::Json fields)
{
    co_await doc.set(std::move(fields), core::SetOptions::merged());
}

// Catches its own failure, so skipAll, which has no catch, still gets to emit closed.
QCoro::Task<> mergeOnboarded(core::DocumentReference doc)
{
    try {
        co_await merge(doc, field("onboarded", true));
    } catch (const std::exception &e) {
        // Not fatal: the shop is offered the wizard again on the next start.
        base::logLine(u"Onboarding: marking the shop onboarded failed: "_s + base::errorText(e));
    }
}

// An exception from a merge skips all the later steps, the preference writes and the onboarded
// mark included. The answers and the document are taken by value and so live through the waits;
// prefs is only borrowed and must stay valid to the end.
QCoro::Task<> writeAll(Writes w, core::DocumentReference doc, base::Prefs *prefs)
{
    if (w.categories)
        co_await merge(doc, field("categories", std::move(*w.categories)));
    if (w.menuConfig)
        co_await merge(doc, std::move(*w.menuConfig));
    if (!w.name.isEmpty()) {
        // Written before the merge, so this device has the name even if the merge fails.
        core::shopPrefs::shopName.write(*prefs, w.name);
        co_await merge(doc, field("shopName", base::toStd(w.name)));
    }
    if (!w.address.isEmpty())
        core::shopPrefs::shopAddress.write(*prefs, w.address);
    if (!w.phone.isEmpty())
        core::shopPrefs::shopPhone.write(*prefs, w.phone);
    if (w.logo) {
        core::shopPrefs::shopLogoPath.write(*prefs, *w.logo);
        // Only an inline or web picture means anything on the shop's other devices.
        if (w.logo->startsWith(u"data:"_s) || w.logo->startsWith(u"http"_s))
            co_await merge(doc, field("logo", base::toStd(*w.logo)));
    }
    // The QR path goes to this device's preferences only.
    if (w.qrPath)
        core::shopPrefs::shopQrPath.write(*prefs, *w.qrPath);
    // Last on purpose: if an earlier merge throws, the shop stays unmarked.
    co_await mergeOnboarded(doc);
}

} // namespace

// The document is built from the member _shopId, since the parameter has been moved from by then.
// Members are initialised in declaration order, so _shopId must stay declared before _shopDoc.
OnboardingModel::OnboardingModel(core::FirebaseFirestore &docs, QString shopId, base::Prefs *prefs,
        OnboardingPictures *pictures, QObject *parent)
    : QObject(parent)
    , _shopId(std::move(shopId))
    // Built from segments, not from a path text: a shop id is one segment whatever it holds.
    , _shopDoc(docs.context(), QStringList{QStringLiteral("shops"), _shopId})
    , _prefs(prefs)
    , _pictures(pictures)
{ }

void OnboardingModel::setPage(int page)
{
    // Out-of-range pages are pulled in: 9 becomes 5 and -1 becomes 0.
    page = std::clamp(page, 0, kPageCount - 1);
    // The mark stays set after leaving the page and decides whether finish writes the menu set.
    if (page == kFeaturesPage)
        _featuresVisited = true;
    if (page == _page)
        return;
    _page = page;
    Q_EMIT pageChanged(_page);
    Q_EMIT changed();
}

void OnboardingModel::next()
{
    if (_page >= kPageCount - 1) {
        base::spawn(finish(), u"Onboarding finish"_s);
        return;
    }
    setPage(_page + 1);
}

void OnboardingModel::back()
{
    if (_page > 0)
        setPage(_page - 1);
}

QString OnboardingModel::stepCaption() const
{
    // Pages count from 0, so page 2 is shown as 3/6.
    return u"ຂັ້ນຕອນ %1/%2"_s.arg(_page + 1).arg(kPageCount);
}

void OnboardingModel::chooseShopType(const QString &label)
{
    _shopType = label;
    _features.reset();
    Q_EMIT changed();
}

QSet<QString> OnboardingModel::effectiveFeatures() const
{
    // A manual choice replaces the type's defaults completely. Unticking everything leaves an
    // empty set, which still counts as a choice because the optional holds a value.
    return _features ? *_features : core::defaultFeaturesFor(_shopType);
}

void OnboardingModel::toggleFeature(const QString &id)
{
    // The first toggle starts from the type's defaults: with defaults a and b, toggling b stores a
    // alone, and later toggles work on that stored set.
    QSet<QString> features = effectiveFeatures();
    if (features.contains(id))
        features.remove(id);
    else
        features.insert(id);
    _features = std::move(features);
    Q_EMIT changed();
}

QString OnboardingModel::featuresLine() const
{
    if (!_shopType)
        return u"ຕິກສິ່ງທີ່ຈະໃຊ້ — ເມນູຈະສະແດງສະເພາະອັນທີ່ຕິກ"_s;
    return u"ເລືອກໃຫ້ແລ້ວຕາມ %1 — ປ່ຽນໄດ້"_s.arg(*_shopType);
}

core::MenuIdSet OnboardingModel::hiddenMenu() const
{
    return core::hiddenFromFeatures(effectiveFeatures());
}

QCoro::Task<> OnboardingModel::pickLogo()
{
    QPointer self(this);
    OnboardingPictures *pictures = _pictures;
    std::optional<QString> picked;
    try {
        picked = co_await pictures->pickLogo();
    } catch (const std::exception &e) {
        base::logLine(u"Onboarding: logo pick failed: "_s + base::errorText(e));
    }
    // The model may be gone by the time the picker returns, so the guard is tested before any
    // member is touched.
    if (!self || !picked)
        co_return;
    _logo = std::move(picked);
    Q_EMIT changed();
}

QCoro::Task<> OnboardingModel::pickQr()
{
    QPointer self(this);
    OnboardingPictures *pictures = _pictures;
    std::optional<QString> picked;
    try {
        picked = co_await pictures->pickQr();
    } catch (const std::exception &e) {
        base::logLine(u"Onboarding: QR pick failed: "_s + base::errorText(e));
    }
    if (!self || !picked)
        co_return;
    _qrPath = std::move(picked);
    Q_EMIT changed();
}

QCoro::Task<> OnboardingModel::finish()
{
    // The flag is not cleared afterwards: a run ends with closed even when a write failed, so a
    // model finishes once.
    if (_busy)
        co_return;
    _busy = true;
    Q_EMIT changed();

    Writes w;
    if (_shopType) {
        // With no type chosen, or a type without a category list, the shop's stored categories are
        // left alone.
        if (auto categories = core::categoriesOfShopType(*_shopType)) {
            base::Json list = base::Json::array();
            for (const core::CategoryDef &c : *categories)
                list.push_back(c.toJson());
            w.categories = std::move(list);
        }
    }
    // If the page was never shown, the user has not seen the defaults, so the stored menu set is
    // not replaced by them.
    if (_featuresVisited)
        w.menuConfig = core::menuConfigOf(hiddenMenu());
    w.name = _name.trimmed();
    w.address = _address.trimmed();
    w.phone = _phone.trimmed();
    w.logo = _logo;
    w.qrPath = _qrPath;

    QPointer self(this);
    try {
        // Works on copies of the answers and the document, so the writes can go on if the model is
        // destroyed; the guard afterwards only decides whether closed is emitted.
        co_await writeAll(std::move(w), _shopDoc, _prefs);
    } catch (const std::exception &e) {
        // The wizard closes as finished all the same; what was not written can be set in the
        // shop settings, and an unmarked shop is offered the wizard again.
        base::logLine(u"Onboarding: writing the shop set-up stopped: "_s + base::errorText(e));
    }
    if (self)
        Q_EMIT self->closed(true);
}

QCoro::Task<> OnboardingModel::skipAll()
{
    QPointer self(this);
    co_await mergeOnboarded(_shopDoc);
    if (self)
        Q_EMIT self->closed(false);
}

} // namespace ui

#include "moc_onboarding_model.cpp"
