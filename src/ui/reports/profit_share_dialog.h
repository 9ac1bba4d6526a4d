#pragma once

// The partners' profit shares edited: one line per partner (name, percent, remove), a row
// added with "ເພີ່ມຫຸ້ນສ່ວນ", the running total green within 0.01 of 100 and orange otherwise
// (saving is allowed either way). It writes nothing: it closes with the new list after
// "ບັນທຶກ", or with none after "ຍົກເລີກ" or a dismissal. The rules live in core::shares.
// Event-loop thread.
//
// Object names: "shareName" / "sharePercent" / "shareRemove" per line, "shareAdd",
// "shareTotal" (property "balanced"), "shareCancel", "shareSave".

#include "core/reports/profit_shares.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui {

class ProfitShareDialog : public ModalDialog
{
    Q_OBJECT
public:
    explicit ProfitShareDialog(const QList<core::ProfitShare> &shares);

    const std::optional<QList<core::ProfitShare>> &result() const { return _result; }
    double allottedPercent() const;

private:
    void addLine(const QString &name, const QString &percent);
    void removeLine(int index);
    void render();

    struct Line
    {
        QWidget *row;
        QLineEdit *name;
        QLineEdit *percent;
        QPushButton *remove;
    };
    QList<Line> _lines;
    QVBoxLayout *_rows;
    QLabel *_total;
    std::optional<QList<core::ProfitShare>> _result;
};

} // namespace ui
