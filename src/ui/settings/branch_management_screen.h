#pragma once

// The shop's branches, live from its collection "branches": one card each (struck through
// while off), its switch writing `isActive` alone, a sheet to add or edit one (trimmed; a
// blank name writes nothing; an edit never touches `isActive`), and the delete question.
// Event-loop thread.

#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace core {
struct Branch;
}

namespace data {
class PosRepository;
}

namespace ui {

class LocaleNotifier;

class BranchManagementScreen : public QWidget
{
    Q_OBJECT
public:
    // The title follows `locale` (borrowed: it outlives the screen).
    BranchManagementScreen(data::PosRepository &shop, const LocaleNotifier &locale, QWidget *parent = nullptr);

    // The sheet for `existing`, or for a new branch with none.
    void showSheet(const std::optional<core::Branch> &existing);
    void confirmDelete(const core::Branch &branch);

private:
    void rebuild();

    data::PosRepository &_shop;
    QWidget *_list = nullptr;
    QVBoxLayout *_listLayout;
};

} // namespace ui
