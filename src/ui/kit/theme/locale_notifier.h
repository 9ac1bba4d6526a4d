#pragma once

// The program's language code ("lo" at start; one of ShellNotifiers). Start-up sets it from the preference
// `language`; the settings screen's choice sets it (and saves the preference). Screens that
// show AppLocale texts and the keyboard layer's label read it. Event-loop thread only.

#include <QObject>
#include <QString>

namespace ui {

class LocaleNotifier : public QObject
{
    Q_OBJECT
public:
    const QString &value() const { return _value; }
    bool isEnglish() const { return _value == QLatin1String("en"); }
    void setValue(const QString &language);

Q_SIGNALS:
    void changed(const QString &language);

private:
    QString _value = QStringLiteral("lo");
};

} // namespace ui
