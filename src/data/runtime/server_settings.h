#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace data {

// Where the application finds its shop server when none was chosen, and former addresses
// that now mean the default one. They ship as a settings file (":/runtime/config/server.json")
// rather than literals in code; the environment variable VEXLO_SERVER_URL replaces the
// default (a portable install, or `make run` with its embedded server).
struct ServerSettings
{
    QString defaultServerUrl;
    // The vendor's public web host: status pages of held bills and the user guide.
    QString publicWebUrl;
    QMap<QString, QString> migrations;

    static const ServerSettings &get();
    // The table's replacement for `stored`, else `stored` itself (none stays none).
    std::optional<QString> migrate(const std::optional<QString> &stored) const;
};

} // namespace data
