#pragma once

// The counter's side menu: a drawer over the left of the counter screen with a dimmed layer
// beside it. From the top: the header (the round photo of the person at the counter, their
// name, the role chip and the shift dot), the grouped items with the edit row, and the logout
// row. It holds no state: every time it opens, and whenever the language changes while it is
// open, it asks its content function for a fresh content. A tap on the dimmed layer or Escape
// closes it. Keys: posSideMenu, posSideMenuPanel, sideMenuPhoto, sideMenuName, sideMenuRole,
// sideMenuShift, sideMenuLogout, and the grouped menu's.

#include "core/menu/menu_hidden_set.h"
#include "core/menu/menu_item_data.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace ui {

class LocaleNotifier;

class SideMenu : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString photo; // Base64 image data, empty for the person icon
        QString name;
        QString role; // shown through the role label
        bool shiftOpen = false;
        QList<core::MenuItemData> items;
        core::MenuIdSet hidden;
        bool editRow = false;
    };
    using ContentSource = std::function<Content(const QString &lang)>;

    // A child of `screen`, covering it, hidden until open(); in the language of `locale`
    // (borrowed: it outlives the menu).
    SideMenu(QWidget *screen, ContentSource content, const LocaleNotifier &locale);

    void open();
    void close();
    bool isOpen() const { return isVisible(); }
    // Builds the content again in the current language (while open).
    void rebuild();

Q_SIGNALS:
    void editRequested(const QStringList &offeredIds, const QString &lang);
    void logoutRequested();
    void photoTapped();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ContentSource _content;
    const LocaleNotifier &_locale;
    QWidget *_panel;
    QVBoxLayout *_panelLayout;
    QWidget *_body = nullptr;
};

} // namespace ui
