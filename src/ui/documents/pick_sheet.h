#pragma once

// A searchable bottom sheet over a list of items that closes with the row tapped: the title
// is the search field's hint, the search runs at each keystroke and at most the first 200
// matches are listed; "ບໍ່ພົບ" stands in for an empty result.

#include "ui/documents/pick_sheet_model.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace ui::documents {

class PickSheet : public ModalDialog
{
    Q_OBJECT
public:
    PickSheet(const QString &title, QList<PickEntry> entries);

    // The position in the list of the row tapped; none until then.
    std::optional<int> picked() const { return _picked; }

private:
    void refill();

    QList<PickEntry> _entries;
    QList<int> _shown;
    QLineEdit *_search;
    QListWidget *_list;
    QLabel *_empty;
    std::optional<int> _picked;
};

// Opens the sheet over `context`; the position of the item tapped, or none when dismissed.
QCoro::Task<std::optional<int>> pickFromSheet(QWidget *context, QString title,
        QList<PickEntry> entries);

} // namespace ui::documents
