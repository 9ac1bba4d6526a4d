#include "ui/signin/signin_services.h"

#include "base/clock.h"
#include "base/secrets.h"
#include "data/runtime/legacy_runtime.h"

#include <QtGlobal>

namespace ui {

namespace {

std::optional<SignInServices> &installed()
{
    static std::optional<SignInServices> services;
    return services;
}

std::optional<QString> environment(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

} // namespace

const SignInServices &SignInServices::get()
{
    auto &services = installed();
    if (!services)
        services = fromRuntime();
    return *services;
}

void SignInServices::install(SignInServices services)
{
    installed() = std::move(services);
}

void SignInServices::reset()
{
    installed().reset();
}

SignInServices SignInServices::fromRuntime()
{
    static base::KeychainSecretStore keychain;
    SignInServices s;
    s.prefs = &data::LegacyRuntime::prefs();
    s.secrets = &keychain;
    s.clock = &base::Clock::system();
    s.serverUrl = &data::LegacyRuntime::serverUrl;
    s.defaultServerUrl = &data::LegacyRuntime::defaultServerUrl;
    s.setServerUrl = [](QString text) { return data::LegacyRuntime::setServerUrl(std::move(text)); };
    s.demoEmail = environment("VEXLO_DEMO_EMAIL");
    s.demoPassword = environment("VEXLO_DEMO_PASSWORD");
    if (!s.demoEmail || !s.demoPassword) {
        s.demoEmail.reset();
        s.demoPassword.reset();
    }
    return s;
}

} // namespace ui
