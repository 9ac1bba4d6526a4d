#pragma once

#include "base/prefs.h"
#include "base/secrets.h"
#include "core/auth/auth_backend.h"

namespace data {

// Keeps the default session in the operating system's credential store under "pb_session".
// Earlier versions kept it in the plain preference "pb_session": such a value is moved into
// the credential store once and the preference removed.
class PrefsSessionStore final : public core::SessionStore
{
public:
    PrefsSessionStore(base::SecretStore &secrets, base::Prefs &prefs);
    QCoro::Task<std::optional<core::AuthSession>> load() override;
    QCoro::Task<> save(std::optional<core::AuthSession> session) override;

private:
    base::SecretStore &_secrets;
    base::Prefs &_prefs;
};

} // namespace data
