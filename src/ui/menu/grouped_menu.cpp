/*
 * Builds the side menu in the constructor: core::groupMenu turns the items and the hidden set into
 * sections, and these become headers and rows in a column inside the scroll area. The edit row
 * follows when an action is given, and a stretch closes the column. The widgets are children of
 * the content widget, which the scroll area takes over at the end.
 */
#include "ui/menu/grouped_menu.h"

#include "core/menu/menu_layout.h"
#include "core/menu/menu_texts.h"
#include "ui/kit/widgets/section_header.h"
#include "ui/menu/menu_row.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

GroupedMenu::GroupedMenu(QList<core::MenuItemData> items, core::MenuIdSet hidden, QString lang,
        QString current, EditAction onEdit, QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QLatin1String(core::kGroupedMenuKey));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);

    for (const core::MenuSection &section : core::groupMenu(items, hidden)) {
        auto *header = new kit::SectionHeader(core::menuGroupLabel(section.group, lang), content);
        header->setObjectName(u"menu-group-header"_s);
        layout->addWidget(header);
        for (const core::MenuItemData &item : section.items)
            layout->addWidget(new MenuRow(item, lang, item.id == current, content));
    }

    if (onEdit) {
        auto *divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        layout->addWidget(divider);
        auto *edit = new QPushButton(
                core::editMenuRowTitle(core::hiddenOfferedCount(items, hidden), lang), content);
        edit->setObjectName(QLatin1String(core::kMenuEditKey));
        edit->setProperty("materialIcon", u"tune"_s);
        edit->setFlat(true);
        // The ids are worked out now and captured by value with the action, because `items` and
        // `onEdit` are constructor parameters and are gone when the click comes.
        const QStringList ids = core::offeredIds(items);
        connect(edit, &QPushButton::clicked, this, [onEdit, ids] { onEdit(ids); });
        layout->addWidget(edit);
    }
    // Takes the spare height, so a short menu stays packed at the top of the viewport.
    layout->addStretch(1);
    setWidget(content);
}

} // namespace ui

#include "moc_grouped_menu.cpp"
