/*
 * Assembles the frames that pushed pages are filled into. The loading and list frames both install
 * the page's own layout, so the page must not have one yet, then put the shared bar on top and
 * return the container the caller fills. The widgets are children of the page or of its parts and
 * are deleted with it.
 */
#include "ui/kit/pages/page_bar.h"

#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

PageBar makePageBar(QWidget *page, const QString &backKey, const QString &title)
{
    PageBar out;
    out.bar = new QWidget(page);
    out.bar->setAttribute(Qt::WA_StyledBackground);
    kit::setRole(out.bar, QStringLiteral("plainPage"));
    out.row = new QHBoxLayout(out.bar);
    out.back = new QToolButton(out.bar);
    out.back->setObjectName(backKey);
    out.back->setIcon(materialIcon(QStringLiteral("arrow_back"), AppColors::textStrong()));
    out.back->setIconSize(QSize(24, 24));
    out.back->setAutoRaise(true);
    out.back->setProperty("pageBack", true); // Escape presses it
    // Using the page as context ends the connection when it is destroyed, so the captured pointer
    // is not used afterwards. Going through pop lets a LeaveGuard page refuse the step.
    QObject::connect(out.back, &QToolButton::clicked, page, [page] {
        if (Navigator *nav = Navigator::of(page); nav && nav->top() == page)
            nav->pop(); // only the page on top goes back
    });
    out.row->addWidget(out.back);
    out.title = new QLabel(title, out.bar);
    kit::setRole(out.title, QStringLiteral("barTitle"));
    out.row->addWidget(out.title, 1);
    return out;
}

QWidget *makeLoadingPane(QWidget *parent, const QString &key)
{
    auto *pane = new QWidget(parent);
    pane->setObjectName(key);
    auto *center = new QVBoxLayout(pane);
    auto *progress = new QProgressBar(pane);
    // A range of 0 to 0 turns a QProgressBar into a busy indicator.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    center->addStretch();
    center->addWidget(progress, 0, Qt::AlignHCenter);
    center->addStretch();
    return pane;
}

QStackedWidget *makeLoadingPage(QWidget *page, const QString &backKey, const QString &title,
        const QString &loadingKey)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makePageBar(page, backKey, title).bar);
    auto *stack = new QStackedWidget(page);
    // The first widget added becomes current. Adding the content later does not switch to it; the
    // caller must make it current.
    stack->addWidget(makeLoadingPane(stack, loadingKey));
    layout->addWidget(stack, 1);
    return stack;
}

QVBoxLayout *makeListPage(QWidget *page, const QString &backKey, const QString &title)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePageBar(page, backKey, title).bar);
    auto *scroll = new QScrollArea(page);
    // Lets the inner widget follow the viewport's width and grow as cards are inserted.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    // Cards go in at count() - 1: with 2 cards the column counts 3 items, so the next goes to
    // index 2, above the stretch.
    column->addStretch();
    scroll->setWidget(inner);
    layout->addWidget(scroll, 1);
    return column;
}

} // namespace ui
