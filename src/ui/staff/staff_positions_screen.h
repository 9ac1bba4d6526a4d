#pragma once

// The shop's named positions, live from the shop document: each with its base and member
// count, opened in the permissions editor, renamed or deleted; a new one is named, given a
// base and opened in the editor at once. Failures show the common error dialog.
// Event-loop thread.

#include "data/staff/staff_perms_book.h"
#include "ui/kit/pages/page_registry.h"

#include <QWidget>

class QVBoxLayout;

namespace base {
class Clock;
}

namespace ui {

class StaffPositionsScreen : public QWidget
{
    Q_OBJECT
public:
    // `args` are handed on to the permissions editor it opens.
    StaffPositionsScreen(data::PosRepository &shop, const base::Clock &clock, ShopArgs args = {},
            QWidget *parent = nullptr);

    void create();
    void rename(const core::StaffPosition &position);
    void remove(const core::StaffPosition &position, int members);
    void editPerms(const core::StaffPosition &position);

private:
    void rebuild();
    void chooseBase(const QString &name);

    data::PosRepository &_shop;
    data::StaffPermsBook _book;
    const base::Clock &_clock;
    ShopArgs _args;
    QWidget *_list = nullptr;
    QVBoxLayout *_listLayout;
    QMetaObject::Connection _watch;
};

} // namespace ui
