#pragma once

// The sheet in which the counter picks the spot a cart goes to, and the table monitor the
// spot a table moves or merges to: every spot of every zone as a tile, busy ones filled with
// their pending total. A tap on any tile closes the sheet with the spot's key. UI thread.

#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/tables/spot_picker_model.h"

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace ui {

class SpotPicker : public ModalDialog
{
    Q_OBJECT

public:
    SpotPicker(QString title, QList<core::TableZone> zones, BusySpots busy);

    SpotPickerModel &model() { return *_model; }
    // The key of the tapped tile; none until one is tapped.
    const std::optional<QString> &pickedKey() const { return _picked; }

protected:
    int cardHeightForWidth(int width) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildChips();
    void rebuildSections();
    QWidget *tile(const core::TableZone &zone, const QString &spot, QWidget *parent);

    SpotPickerModel *_model;
    QWidget *_body;
    QWidget *_chips = nullptr;
    QWidget *_sections = nullptr;
    QVBoxLayout *_chipHost;
    QVBoxLayout *_sectionHost;
    int _columns = 0;
    std::optional<QString> _picked;
};

// Opens the picker over the root window of `context`; the chosen key, or none when closed
// or dismissed.
QCoro::Task<std::optional<QString>> showSpotPicker(QWidget *context, BusySpots busy, QString title,
        QList<core::TableZone> zones);

} // namespace ui
