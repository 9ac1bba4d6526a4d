#pragma once

// Small pieces screens build their lists from: a frame that reports a tap anywhere outside
// its own buttons, and a label with a test name and a look from the theme.

#include "ui/kit/theme/style_role.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include <functional>

namespace ui::kit {

class TapFrame : public QFrame
{
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
};

// `role` null: the default look.
inline QLabel *namedLabel(const QString &text, const char *name, QWidget *parent, const char *role = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (role)
        setRole(l, QString::fromLatin1(role));
    return l;
}

} // namespace ui::kit
