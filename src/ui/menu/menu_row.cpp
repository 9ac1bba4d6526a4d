/*
 * Lays an icon badge, a label, and an optional count badge and note over a flat push button that
 * has no text of its own. The children ignore the mouse, so a click on them reaches the button,
 * which runs the item's action. The item is read once, in the constructor, so a later change to it
 * does not show.
 */
#include "ui/menu/menu_row.h"
#include "ui/kit/theme/app_colors.h"

#include "core/menu/menu_layout.h"
#include "core/menu/menu_texts.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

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
    // A push button takes its size hint from its own text and icon, not from the layout inside it,
    // so the height is set by hand.
    setMinimumHeight(40);
    setProperty("materialIcon", entry.icon);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(10);

    auto *icon = new kit::IconBadge(QString(), 9, this);
    passive(icon);
    icon->setObjectName(u"icon"_s);
    icon->setProperty("materialIcon", entry.icon);
    icon->setFixedSize(18, 18);
    icon->setColors(accent, AppColors::onFill());
    layout->addWidget(icon);

    auto *label = passive(new QLabel(this));
    label->setObjectName(u"label"_s);
    label->setText(entry.label(lang));
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // one line, elided width
    if (current) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, accent);
        label->setPalette(pal);
    }
    layout->addWidget(label, 1);

    // 0 or less shows no badge; 1 is the first count that does.
    if (item.badge >= 1) {
        auto *badge = new kit::IconBadge(core::menuBadgeText(item.badge, lang), 8, this);
        passive(badge);
        badge->setObjectName(u"badge"_s);
        badge->setContentsMargins(6, 1, 6, 1);
        badge->setColors(accent, AppColors::onFill());
        layout->addWidget(badge);
    }
    // Tests that a note is there, not that it has text.
    if (item.note) {
        auto *note = passive(new QLabel(*item.note, this));
        note->setObjectName(u"note"_s);
        kit::setTone(note, kit::Tone::Caption);
        layout->addWidget(note);
    }
    kit::setState(this, "current", current);

    // The action is copied because `item` is a reference that may be gone at the click; an item
    // without an action makes the click do nothing.
    const auto onTap = item.onTap;
    connect(this, &QPushButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
    });
}

} // namespace ui

#include "moc_menu_row.cpp"
