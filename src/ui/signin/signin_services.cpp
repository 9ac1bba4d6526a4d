#include "ui/signin/signin_services.h"

#include "base/clock.h"
#include "base/secrets.h"
#include "base/service_registry.h"
#include "data/runtime/legacy_runtime.h"

#include <QtGlobal>

#include <memory>

namespace ui {

namespace {

// A name of its own across the program: the registry finds parts by type, and with clang two
// file-local types of one name compare equal, so they would be one part.
struct SignInServicesPart
{
    std::optional<SignInServices> services;
    // The credential store of the runtime's set, made with it.
    std::unique_ptr<base::KeychainSecretStore> keychain;
};

SignInServicesPart &part()
{
    return base::ServiceRegistry::current().part<SignInServicesPart>();
}

std::optional<SignInServices> &installed()
{
    return part().services;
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

SignInServices SignInServices::fromRuntime(base::SecretStore *secrets)
{
    if (!secrets) {
        auto &keychain = part().keychain;
        if (!keychain)
            keychain = std::make_unique<base::KeychainSecretStore>();
        secrets = keychain.get();
    }
    SignInServices s;
    s.prefs = &data::LegacyRuntime::prefs();
    s.secrets = secrets;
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
