/*
 * Compares the address in use with the built-in one to choose the button's mode, and turns an
 * attempt to save a new address into either nothing or a text to show. Both go through the
 * callbacks in SignInServices, and a missing getter counts as an empty address. Exceptions from
 * the setter that derive from the handled types end here as refusal texts, so the dialog only
 * looks at the result.
 */
#include "ui/signin/server_settings_model.h"

#include "base/error.h"
#include "base/json.h"
#include "base/log.h"
#include "ui/signin/signin_services.h"

namespace ui {

namespace {

QString currentUrlOf(const SignInServices &services)
{
    return services.serverUrl ? services.serverUrl() : QString();
}

QCoro::Task<std::optional<QString>> saveWith(SignInServices services, QString text)
{
    // Tested before the setter is looked for, so an unchanged address succeeds even without one.
    if (ServerSettingsModel::normalised(text) == currentUrlOf(services))
        co_return std::nullopt;
    const auto setServerUrl = services.setServerUrl;
    if (!setServerUrl)
        co_return ServerSettingsModel::invalidAddressText();
    const QString url = ServerSettingsModel::normalised(text);
    const QString scheme = url.section(QLatin1Char(':'), 0, 0).toLower();
    const bool webAddress = url.contains(QLatin1String("://"))
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    try {
        co_await setServerUrl(std::move(text));
        co_return std::nullopt;
    } catch (const base::Error &e) {
        base::logLine(QStringLiteral("server address refused: ") + base::errorText(e));
        if (webAddress && !e.message().isEmpty())
            co_return e.message();
        co_return ServerSettingsModel::invalidAddressText();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("server address refused: ") + base::errorText(e));
        co_return ServerSettingsModel::invalidAddressText();
    }
}

} // namespace

ServerSettingsModel::ServerSettingsModel(SignInServices services)
    : _services(std::move(services))
{ }

ServerSettingsModel::ButtonMode ServerSettingsModel::buttonMode() const
{
    const SignInServices &services = _services;
    const QString url = currentUrl();
    const QString builtIn = services.defaultServerUrl ? services.defaultServerUrl() : QString();
    // Equality comes first: when both addresses are empty the mode is Hidden, not Unset.
    if (url == builtIn)
        return ButtonMode::Hidden;
    return url.isEmpty() ? ButtonMode::Unset : ButtonMode::Custom;
}

QString ServerSettingsModel::buttonLabel(ButtonMode mode)
{
    return mode == ButtonMode::Unset ? QStringLiteral("ຕັ້ງທີ່ຢູ່ເຊີເວີ") : QStringLiteral("ເຊີເວີ");
}

QString ServerSettingsModel::currentUrl() const
{
    return currentUrlOf(_services);
}

QString ServerSettingsModel::invalidAddressText()
{
    return QStringLiteral("ທີ່ຢູ່ບໍ່ຖືກຕ້ອງ — ຕ້ອງຂຶ້ນຕົ້ນດ້ວຍ http:// ຫຼື https://");
}

QString ServerSettingsModel::normalised(const QString &text)
{
    QString url = text.trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QCoro::Task<std::optional<QString>> ServerSettingsModel::save(QString text) const
{
    // A plain function, not a coroutine: saveWith takes both arguments by value, so its frame
    // never refers to this model.
    return saveWith(_services, std::move(text));
}

} // namespace ui
