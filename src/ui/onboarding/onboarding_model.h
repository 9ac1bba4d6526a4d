#pragma once

// State and steps of the onboarding wizard: six pages (welcome, shop type, features, shop
// information, payment QR, done). Everything stays in memory until finishing, which merges the
// shop configuration field by field and stores the shop details in the device preferences.
// Leaving without finishing writes nothing. Event-loop thread only.
//
// Finishing, in this order, each write awaited before the next; the first failure ends the
// sequence quietly (the wizard still closes with true, as the shop can finish set-up later in
// the settings):
//   categories of the chosen type -> hidden menu set (only if the features page was shown)
//   -> shop name -> address, phone (preferences only) -> logo -> QR path -> onboarded.

#include "core/docstore/document_reference.h"
#include "core/menu/menu_hidden_set.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace base {
class Prefs;
}

namespace core {
class FirebaseFirestore;
}

namespace ui {

class OnboardingPictures;

class OnboardingModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageCount = 6;
    static constexpr int kFeaturesPage = 2;

    // The shop configuration is the document "shops/<shopId>" of `docs`. `docs`, `prefs` and
    // `pictures` are borrowed and must outlive the model.
    OnboardingModel(core::FirebaseFirestore &docs, QString shopId, base::Prefs *prefs,
            OnboardingPictures *pictures, QObject *parent = nullptr);

    const QString &shopId() const { return _shopId; }

    int page() const { return _page; }
    // Any page change, by button or otherwise. Arriving at the features page marks it visited.
    void setPage(int page);
    // Finishes on the last page, else goes one page on.
    void next();
    void back();
    bool hasBottomBar() const { return _page >= 1 && _page <= 4; }
    QString stepCaption() const;
    bool featuresVisited() const { return _featuresVisited; }
    bool isBusy() const { return _busy; }

    const std::optional<QString> &shopType() const { return _shopType; }
    // Choosing a type drops a manual feature choice, so the features page shows its defaults.
    void chooseShopType(const QString &label);

    QSet<QString> effectiveFeatures() const;
    bool isFeatureOn(const QString &id) const { return effectiveFeatures().contains(id); }
    void toggleFeature(const QString &id);
    QString featuresLine() const;

    const QString &name() const { return _name; }
    const QString &address() const { return _address; }
    const QString &phone() const { return _phone; }
    void setName(const QString &v) { _name = v; }
    void setAddress(const QString &v) { _address = v; }
    void setPhone(const QString &v) { _phone = v; }

    const std::optional<QString> &logo() const { return _logo; }
    const std::optional<QString> &qrPath() const { return _qrPath; }
    // A cancelled or failed pick keeps the previous picture.
    QCoro::Task<> pickLogo();
    QCoro::Task<> pickQr();

    // Writes everything and closes with true. A second call while busy does nothing.
    QCoro::Task<> finish();
    // Marks the shop onboarded, writes nothing else and closes with false.
    QCoro::Task<> skipAll();

    // The hidden menu set that finishing would write.
    core::MenuIdSet hiddenMenu() const;

Q_SIGNALS:
    void pageChanged(int page);
    void changed();
    // The wizard is done: true after finishing, false after skip-all.
    void closed(bool finished);

private:
    QString _shopId;
    core::DocumentReference _shopDoc;
    base::Prefs *_prefs;
    OnboardingPictures *_pictures;

    int _page = 0;
    bool _featuresVisited = false;
    bool _busy = false;
    std::optional<QString> _shopType;
    std::optional<QSet<QString>> _features;
    QString _name;
    QString _address;
    QString _phone;
    std::optional<QString> _logo;
    std::optional<QString> _qrPath;
};

} // namespace ui
