/*
 * Gathers the runtime and the separate facades into the one set the sign-in pages work with. The
 * preferences pointer is taken once, while the address callbacks ask the runtime on each call and
 * so see later changes. The notifiers pointer stays null here and must be filled in before the
 * sale screen uses the set.
 */
#include "ui/signin/signin_services.h"

#include "base/clock.h"
#include "data/runtime/legacy_runtime.h"

#include <QtGlobal>

namespace ui {

namespace {

std::optional<QString> environment(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    // A variable set to an empty text counts as unset.
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

SignInServices SignInServices::fromRuntime(data::LegacyRuntime &runtime, base::SecretStore &secrets,
        base::Clock &clock, core::FirebaseAuth &auth, core::FirebaseFirestore &docs, core::TillStaff &staff)
{
    SignInServices s;
    s.prefs = &runtime.prefs();
    s.secrets = &secrets;
    s.clock = &clock;
    s.auth = &auth;
    s.docs = &docs;
    s.staff = &staff;
    s.serverUrl = [&runtime] { return runtime.serverUrl(); };
    s.defaultServerUrl = [&runtime] { return runtime.defaultServerUrl(); };
    s.setServerUrl = [&runtime](QString text) { return runtime.setServerUrl(std::move(text)); };
    s.sessionRestored = [&runtime] { return runtime.sessionRestored(); };
    s.demoEmail = environment("VEXLO_DEMO_EMAIL");
    s.demoPassword = environment("VEXLO_DEMO_PASSWORD");
    // Half a login is dropped: with only the e-mail given, both end up empty.
    if (!s.demoEmail || !s.demoPassword) {
        s.demoEmail.reset();
        s.demoPassword.reset();
    }
    return s;
}

} // namespace ui
