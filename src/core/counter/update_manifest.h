#pragma once

// The update manifest the shop's server publishes at "/app/version.json": the newest
// version, where the desktop build is downloaded and a release note. Reading it decides what
// an update check shows. Value type.
//
// The download address is opened in the system browser, so only an http or https address
// counts; any other scheme (file:, javascript:, a program's own scheme) counts as missing and
// the manifest is ignored, as one without an address is.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace core {

struct UpdateManifest
{
    // The largest manifest body read; a longer one is no answer.
    static constexpr qint64 kMaxBodyBytes = 64 * 1024;

    QString latest;
    QString windowsUrl;
    QString note;

    // The manifest of a reply body: nullopt when it is not a JSON object. Each value is taken
    // as text (a number too); a missing one is empty.
    static std::optional<UpdateManifest> fromBody(const QByteArray &body);

    // The download address when it is an http or https address with a host, else nullopt.
    std::optional<QUrl> downloadUrl() const;
};

// What a check ends in.
enum class UpdateVerdict {
    NoAnswer, // no reply, a status other than 200: the connection dialog when manual
    Ignore, // not a manifest, or no usable download address: nothing, manual or not
    Newer, // the update dialog
    UpToDate, // the "up to date" message when manual
};

// The verdict for a reply of `status` (0: none came) with `body`.
UpdateVerdict updateVerdict(int status, const QByteArray &body, const QString &current);

// The manifest address under `serverUrl` with the cache-breaking "?t=<epoch ms>"; nullopt
// when the server address is empty.
std::optional<QUrl> updateManifestUrl(const QString &serverUrl, qint64 nowMs);

} // namespace core
