#pragma once

// The top bar of a pushed page (a back arrow that pops the navigator, then the title) and
// the turning indicator a page shows until its first data arrives.

#include <QString>

class QHBoxLayout;
class QVBoxLayout;
class QStackedWidget;
class QLabel;
class QToolButton;
class QWidget;

namespace ui {

struct PageBar
{
    QWidget *bar = nullptr;
    QHBoxLayout *row = nullptr; // more actions go after the title
    QToolButton *back = nullptr;
    QLabel *title = nullptr;
};

// `backKey` names the back button for tests; the title takes the row's spare width.
PageBar makePageBar(QWidget *page, const QString &backKey, const QString &title);

// A pane with an indeterminate progress bar in its middle, named `key`.
QWidget *makeLoadingPane(QWidget *parent, const QString &key);

// The frame of a page that loads before it shows: the page bar over a stack that starts on
// the loading pane `loadingKey`. The page's content is added to the stack once it is there.
QStackedWidget *makeLoadingPage(QWidget *page, const QString &backKey, const QString &title,
        const QString &loadingKey);

// The frame of a page listing cards: the page bar over a scroll area whose column is
// returned (a stretch already at its end: insert cards before it).
QVBoxLayout *makeListPage(QWidget *page, const QString &backKey, const QString &title);

} // namespace ui
