#include "ui/signin/server_settings_model.h"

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

QCoro::Task<bool> ServerSettingsModel::save(QString text)
{
    const auto setServerUrl = SignInServices::get().setServerUrl;
    if (!setServerUrl)
        co_return false;
    try {
        co_await setServerUrl(std::move(text));
        co_return true;
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("server address refused: ") + base::errorText(e));
        co_return false;
    }
}

} // namespace ui
