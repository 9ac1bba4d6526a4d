#pragma once

// The program's theme mode (one of ShellNotifiers). Start-up sets it from the preference
// `darkMode`; the settings screen's switch sets it (and saves the preference); the root window
// rebuilds its theme on every change. Event-loop thread only.

#include <QObject>

namespace ui {

enum class ThemeMode { Light, Dark };

class ThemeNotifier : public QObject
{
    Q_OBJECT
public:
    ThemeMode value() const { return _value; }
    bool isDark() const { return _value == ThemeMode::Dark; }
    void setValue(ThemeMode mode);

Q_SIGNALS:
    void changed(ui::ThemeMode mode);

private:
    ThemeMode _value = ThemeMode::Light;
};

} // namespace ui
