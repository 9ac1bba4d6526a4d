#include "data/auth/prefs_session_store.h"

namespace data {

namespace {
const QString kKey = QStringLiteral("pb_session");
}

PrefsSessionStore::PrefsSessionStore(base::SecretStore &secrets, base::Prefs &prefs)
    : _secrets(secrets), _prefs(prefs)
{}

QCoro::Task<std::optional<core::AuthSession>> PrefsSessionStore::load()
{
    std::optional<QString> text;
    try {
        text = co_await _secrets.read(kKey);
    } catch (...) {
        text.reset();
    }
    if (!text) {
        text = _prefs.getStringOpt(kKey);
        if (text) {
            // Move the old plain copy into the credential store; where that store cannot
            // take it, the old copy stays where it was and still signs the user in.
            try {
                co_await _secrets.write(kKey, *text);
                _prefs.remove(kKey);
            } catch (...) {
            }
        }
    }
    if (!text)
        co_return std::nullopt;
    auto json = base::tryParseJson(text->toUtf8());
    if (!json)
        co_return std::nullopt;
    co_return core::AuthSession::fromJson(*json);
}

QCoro::Task<> PrefsSessionStore::save(std::optional<core::AuthSession> session)
{
    if (_prefs.contains(kKey))
        _prefs.remove(kKey);
    if (!session) {
        co_await _secrets.remove(kKey);
        co_return;
    }
    co_await _secrets.write(kKey, QString::fromUtf8(base::dumpJson(session->toJson())));
}

} // namespace data
