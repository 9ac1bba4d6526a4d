#pragma once

// The settings of the user's AI service: the API key, kept in the operating system's credential
// store, and the model name (preference `gemini_model`, "gemini-2.5-flash" by default). A key
// that older installations kept in the preference `gemini_key` moves to the credential store
// the first time it is read. Owned by `app`; event-loop thread.

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

namespace base {
class Prefs;
class SecretStore;
} // namespace base

namespace ui {

class AiService
{
public:
    AiService(base::SecretStore &secrets, base::Prefs &prefs);

    QCoro::Task<std::optional<QString>> getKey();
    QString getModel() const;

private:
    base::SecretStore &_secrets;
    base::Prefs &_prefs;
};

} // namespace ui
