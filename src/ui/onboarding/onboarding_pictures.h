#pragma once

// The two pictures the onboarding wizard asks for, picked from the gallery: the shop logo as an
// inline JPEG reference at most 300 wide, and the payment QR picture as the path of the picked
// file (the file is not copied). nullopt when the user cancelled.

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

namespace ui {

class OnboardingPictures
{
public:
    virtual ~OnboardingPictures() = default;
    virtual QCoro::Task<std::optional<QString>> pickLogo() = 0;
    virtual QCoro::Task<std::optional<QString>> pickQr() = 0;
};

} // namespace ui
