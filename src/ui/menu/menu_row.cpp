#include "ui/menu/menu_row.h"

#include "core/menu/menu_layout.h"
#include "core/menu/menu_texts.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

QString rgba(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return u"rgba(%1,%2,%3,%4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QLabel *passive(QLabel *label)
{
    // Clicks on the texts belong to the row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

MenuRow::MenuRow(const core::MenuItemData &item, const QString &lang, bool current, QWidget *parent)
    : QPushButton(parent)
    , _current(current)
{
    const core::MenuEntry entry = item.entry();
    const QColor accent = QColor::fromRgba(core::menuGroupAccent(entry.group));
    setObjectName(core::menuRowKey(item.id));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    setProperty("materialIcon", entry.icon);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(10);

    auto *icon = passive(new QLabel(this));
    icon->setObjectName(u"icon"_s);
    icon->setProperty("materialIcon", entry.icon);
    icon->setFixedSize(18, 18);
    icon->setStyleSheet(u"background:%1;border-radius:9px;"_s.arg(accent.name()));
    layout->addWidget(icon);

    auto *label = passive(new QLabel(this));
    label->setObjectName(u"label"_s);
    label->setText(entry.label(lang));
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // one line, elided width
    if (current)
        label->setStyleSheet(u"font-weight:bold;color:%1;"_s.arg(accent.name()));
    layout->addWidget(label, 1);

    if (item.badge >= 1) {
        auto *badge = passive(new QLabel(core::menuBadgeText(item.badge, lang), this));
        badge->setObjectName(u"badge"_s);
        badge->setStyleSheet(u"background:%1;color:white;border-radius:8px;padding:1px 6px;"_s.arg(
                accent.name()));
        layout->addWidget(badge);
    }
    if (item.note) {
        auto *note = passive(new QLabel(*item.note, this));
        note->setObjectName(u"note"_s);
        note->setStyleSheet(u"color:grey;font-size:11px;"_s);
        layout->addWidget(note);
    }
    if (current)
        setStyleSheet(u"ui--MenuRow{background:%1;border:none;border-radius:8px;}"_s.arg(
                rgba(accent, 0.12)));

    const auto onTap = item.onTap;
    connect(this, &QPushButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
    });
}

} // namespace ui
