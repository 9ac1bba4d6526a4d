#pragma once

// The signed-in shop's id (one of ShellNotifiers): empty means none (before sign-in and after
// sign-out). The POS sale screen sets it when it starts and clears it at sign-out; the global
// order listener and settings screens follow it. Event-loop thread only.

#include <QObject>
#include <QString>

namespace ui {

class ShopIdNotifier : public QObject
{
    Q_OBJECT
public:
    const QString &value() const { return _value; }
    bool isNone() const { return _value.isEmpty(); }
    void setValue(const QString &shopId);
    void clear() { setValue(QString()); }

Q_SIGNALS:
    void changed(const QString &shopId);

private:
    QString _value;
};

} // namespace ui
