/*
 * Reads the server's update manifest and turns a reply into a verdict. The status is checked
 * first, then the body, the download address and last the version, and the first failure decides.
 */
#include "core/counter/update_manifest.h"

#include "base/json.h"
#include "base/json_parse.h"
#include "core/counter/app_version.h"

namespace core {

namespace {

QString textOf(const base::Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // A value of another kind is kept as its JSON text, so a version given as the number 3 becomes
    // "3".
    return QString::fromStdString(it->dump());
}

} // namespace

std::optional<UpdateManifest> UpdateManifest::fromBody(const QByteArray &body)
{
    // The size is tested before parsing, so an oversized body costs no parse.
    if (body.size() > kMaxBodyBytes)
        return std::nullopt;
    const std::optional<base::Json> json = base::tryParseBoundedJson(
            std::string_view(body.constData(), size_t(body.size())), base::JsonLimits::message());
    if (!json || !json->is_object())
        return std::nullopt;
    UpdateManifest m;
    m.latest = textOf(*json, "latest");
    m.windowsUrl = textOf(*json, "windowsUrl");
    m.note = textOf(*json, "note");
    return m;
}

std::optional<QUrl> UpdateManifest::downloadUrl() const
{
    const QUrl url(windowsUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

UpdateVerdict updateVerdict(int status, const QByteArray &body, const QString &current)
{
    if (status != 200)
        return UpdateVerdict::NoAnswer;
    const std::optional<UpdateManifest> m = UpdateManifest::fromBody(body);
    // The address is tested before the version, so a newer version without a usable address gives
    // Ignore.
    if (!m || !m->downloadUrl())
        return UpdateVerdict::Ignore;
    // An empty version is never compared and ends as UpToDate.
    if (!m->latest.isEmpty() && isNewerVersion(m->latest, current))
        return UpdateVerdict::Newer;
    return UpdateVerdict::UpToDate;
}

std::optional<QUrl> updateManifestUrl(const QString &serverUrl, qint64 nowMs)
{
    QString base = serverUrl.trimmed();
    if (base.isEmpty())
        return std::nullopt;
    // Removes every trailing slash, so the joined path has no double slash.
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + QStringLiteral("/app/version.json?t=") + QString::number(nowMs));
}

} // namespace core
