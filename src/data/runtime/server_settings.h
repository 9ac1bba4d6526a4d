#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace data {

// Where the application finds its shop server when none was chosen, and former addresses
// that now mean the default one. They ship as a settings file (":/runtime/config/server.json")
// rather than literals in code; the environment variable VEXLO_SERVER_URL replaces the
// default (a portable install, or `make run` with its embedded server). With
// VEXLO_SERVER_URL_PINNED=1 as well (`make run`, whose server listens on a new port each run)
// that address is used even over one saved on the device, so a run never tries the port of
// an earlier one.
struct ServerSettings
{
    QString defaultServerUrl;
    bool pinned = false; // defaultServerUrl wins over a saved address
    // The vendor's public web host: status pages of held bills and the user guide.
    QString publicWebUrl;
    // The vendor console's welcome text: where a customer downloads the application, and the
    // chat service's click-to-chat address the customer's number follows.
    QString appDownloadUrl;
    QString chatLinkUrl;
    QMap<QString, QString> migrations;

    // Reads the settings file and the environment (the runtime does, once per start).
    static ServerSettings load();
    // The table's replacement for `stored`, else `stored` itself (none stays none).
    std::optional<QString> migrate(const std::optional<QString> &stored) const;
};

} // namespace data
