#pragma once

// Haptic impulses of the games. Desktops have no haptic device, so the base class does nothing;
// a platform with one overrides impulse(), and tests record the calls.

namespace ui {

enum class HapticKind { SelectionClick, Medium, Heavy };

class Haptics
{
public:
    virtual ~Haptics() = default;
    virtual void impulse(HapticKind kind) { (void)kind; }
};

} // namespace ui
