/*
 * Builds the server settings in two layers, first the settings file and then the environment, so a
 * later layer overrides an earlier one. Neither source has to be present: without them the fields
 * keep their defaults. The migrations table filled here is what migrate() later looks saved
 * addresses up in.
 */
#include "data/runtime/server_settings.h"

#include "base/json.h"
#include "base/log.h"

#include <QFile>

namespace data {

ServerSettings ServerSettings::load()
{
    ServerSettings s;
    QFile f(QStringLiteral(":/runtime/config/server.json"));
    if (f.open(QIODevice::ReadOnly)) {
        const auto json = base::tryParseJson(f.readAll());
        if (json && json->is_object()) {
            // A decode error ends the reading midway: fields assigned before it keep their values,
            // later ones stay at their defaults, and the environment below still applies.
            try {
                s.defaultServerUrl = base::jString(*json, "defaultServerUrl");
                s.publicWebUrl = base::jString(*json, "publicWebUrl");
                s.appDownloadUrl = base::jString(*json, "appDownloadUrl");
                s.chatLinkUrl = base::jString(*json, "chatLinkUrl");
                const base::Json table = base::jObject(*json, "serverUrlMigrations");
                for (auto it = table.begin(); it != table.end(); ++it)
                    if (it.value().is_string())
                        s.migrations.insert(QString::fromStdString(it.key()),
                                            QString::fromStdString(it.value().get<std::string>()));
            } catch (const base::DecodeError &) {
                base::logLine(QStringLiteral("server settings: malformed"));
            }
        }
    }
    const QString env = qEnvironmentVariable("VEXLO_SERVER_URL").trimmed();
    if (!env.isEmpty()) {
        s.defaultServerUrl = env;
        s.pinned = qEnvironmentVariable("VEXLO_SERVER_URL_PINNED") == QLatin1String("1");
    }
    return s;
}

std::optional<QString> ServerSettings::migrate(const std::optional<QString> &stored) const
{
    if (!stored)
        return stored;
    // One lookup, not a chain: with A to B and B to C in the table, A gives B.
    auto it = migrations.constFind(*stored);
    return it == migrations.constEnd() ? stored : std::optional<QString>(*it);
}

} // namespace data
