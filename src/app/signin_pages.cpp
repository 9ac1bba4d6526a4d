#include "app/area_pages.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "base/random.h"
#include "core/docstore/firebase_firestore.h"
#include "data/images/image_pick.h"
#include "data/images/image_picker.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "ui/images/file_dialog_image_picker.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/onboarding/onboarding_pictures.h"
#include "ui/onboarding/onboarding_screen.h"
#include "ui/pos/pos_screen.h"
#include "ui/signin/cloud_login_screen.h"
#include "ui/signin/shop_sign_up_screen.h"

#include <QPointer>

namespace app {

namespace {

// The wizard's pictures from a file dialog: the logo as an inline JPEG at most 300 wide, the
// payment QR as the picked file's path. One per wizard, which owns it once made its parent;
// the dialogs open over that wizard.
class FilePictures final : public QObject, public ui::OnboardingPictures
{
public:
    void setParent(QWidget *parent)
    {
        QObject::setParent(parent);
        _parent = parent;
    }

    QCoro::Task<std::optional<QString>> pickLogo() override
    {
        ui::FileDialogImagePicker picker(_parent);
        co_return co_await data::pickImageAsBase64(&picker, 300);
    }
    QCoro::Task<std::optional<QString>> pickQr() override
    {
        ui::FileDialogImagePicker picker(_parent);
        const auto file = co_await picker.pickImage(data::PickSource::Gallery);
        if (!file)
            co_return std::nullopt;
        co_return data::xfileToStoredPath(*file);
    }

private:
    QPointer<QWidget> _parent;
};

// The counter's services over the runtime for the signed-in shop, or none before the runtime
// started (only the screen's bar then shows).
ui::CounterServices counterServices(data::LegacyRuntime &runtime, const QString &shopId, core::FirebaseFirestore &docs,
        const ui::CounterShared &shared, base::Clock &clock, base::Random &random)
{
    ui::CounterServices s;
    try {
        s.repo = &runtime.repoFor(shopId);
        s.prefs = &runtime.prefs();
        s.clock = &clock;
        s.random = &random;
        s.docs = &docs;
        s.server = runtime.serverAccess();
        s.shared = shared;
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("PosScreen: no runtime for the counter: ") + base::errorText(e));
        s = {};
    }
    return s;
}

} // namespace

void registerSignInPages(ui::PageRegistry &pages, const PageServices &services)
{
    data::LegacyRuntime &runtime = services.runtime;
    // Each factory captures what it needs of the bundle: references to the services themselves,
    // which outlive the registry.
    core::FirebaseFirestore &docs = services.docs;
    const ui::SignInServices &signIn = services.signIn;
    const ui::CounterShared &counter = services.counter;
    base::Clock &clock = services.clock;
    base::Random &random = services.random;
    pages.add(ui::pages::login, [&signIn](const ui::NoArgs &) { return new ui::CloudLoginScreen(signIn); });
    pages.add(ui::pages::shopSignUp, [&signIn](const ui::NoArgs &) { return new ui::ShopSignUpScreen(signIn); });
    pages.add(ui::pages::pos, [&signIn, &counter, &runtime, &clock, &random](const core::ShopUser &user) -> QWidget * {
        return new ui::PosScreen(
                user, signIn, counterServices(runtime, user.shopId, *signIn.docs, counter, clock, random));
    });
    pages.add(ui::pages::onboarding, [&docs, &runtime](const ui::ShopArgs &args) -> QWidget * {
        auto *pictures = new FilePictures;
        auto *screen = new ui::OnboardingScreen(docs, args.user.shopId, &runtime.prefs(), pictures);
        pictures->setParent(screen);
        return screen;
    });
}

} // namespace app
