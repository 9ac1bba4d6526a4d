#include "ui/signin/server_settings_model.h"

#include "base/error.h"
#include "base/json.h"
#include "base/log.h"
#include "ui/signin/signin_services.h"

namespace ui {

ServerSettingsModel::ButtonMode ServerSettingsModel::buttonMode()
{
    const SignInServices &services = SignInServices::get();
    const QString url = currentUrl();
    const QString builtIn = services.defaultServerUrl ? services.defaultServerUrl() : QString();
    if (url == builtIn)
        return ButtonMode::Hidden;
    return url.isEmpty() ? ButtonMode::Unset : ButtonMode::Custom;
}

QString ServerSettingsModel::buttonLabel(ButtonMode mode)
{
    return mode == ButtonMode::Unset ? QStringLiteral("ຕັ້ງທີ່ຢູ່ເຊີເວີ") : QStringLiteral("ເຊີເວີ");
}

QString ServerSettingsModel::currentUrl()
{
    const SignInServices &services = SignInServices::get();
    return services.serverUrl ? services.serverUrl() : QString();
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

QCoro::Task<std::optional<QString>> ServerSettingsModel::save(QString text)
{
    if (normalised(text) == currentUrl())
        co_return std::nullopt;
    const auto setServerUrl = SignInServices::get().setServerUrl;
    if (!setServerUrl)
        co_return invalidAddressText();
    const QString scheme = normalised(text).section(QLatin1Char(':'), 0, 0).toLower();
    const bool webAddress = normalised(text).contains(QLatin1String("://"))
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    try {
        co_await setServerUrl(std::move(text));
        co_return std::nullopt;
    } catch (const base::Error &e) {
        base::logLine(QStringLiteral("server address refused: ") + base::errorText(e));
        if (webAddress && !e.message().isEmpty())
            co_return e.message();
        co_return invalidAddressText();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("server address refused: ") + base::errorText(e));
        co_return invalidAddressText();
    }
}

} // namespace ui
