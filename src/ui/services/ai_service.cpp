/*
 * Looks up the AI key in the credential store first and falls back to the old preference, which it
 * moves over on the way.
 */
#include "ui/services/ai_service.h"

#include "base/log.h"
#include "base/prefs.h"
#include "base/secrets.h"
#include "core/counter/device_settings.h"

namespace ui {

namespace {
// One name serves both the credential entry and the old preference.
const QString keyName = QStringLiteral("gemini_key");
} // namespace

AiService::AiService(base::SecretStore &secrets, base::Prefs &prefs)
    : _secrets(secrets)
    , _prefs(prefs)
{ }

// Members are used after each co_await, so the service has to outlive the running task.
QCoro::Task<std::optional<QString>> AiService::getKey()
{
    if (std::optional<QString> stored = co_await _secrets.read(keyName))
        co_return stored;
    const std::optional<QString> legacy = _prefs.getStringOpt(keyName);
    // An empty preference counts as no key and is not moved.
    if (!legacy || legacy->isEmpty())
        co_return std::nullopt;
    try {
        co_await _secrets.write(keyName, *legacy);
    } catch (const std::exception &e) {
        // Keep the preference until the credential store holds the key: removing it now would
        // lose the user's key.
        base::logLine(QStringLiteral("AiService: key not moved to the credential store: ")
                + base::errorText(e));
        co_return legacy;
    }
    // Reached only after the write has succeeded, so one copy of the key exists at every moment.
    _prefs.remove(keyName);
    co_return legacy;
}

QString AiService::getModel() const
{
    return core::devicePrefs::aiModel.read(_prefs);
}

} // namespace ui
