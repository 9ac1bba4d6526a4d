#pragma once

// The PUQU receipt printer's pickers on the printer settings page, under the receipt printer
// line: the paper tiles, the darkness row and the placement drawing. They show and change the
// page model's values; refresh() follows the model.
//
// Keys: "puqu-pickers", "puqu-paper-roll", "puqu-paper-gap", "puqu-dark-minus",
// "puqu-dark-value", "puqu-dark-bar", "puqu-dark-plus", "puqu-place", "puqu-align-left",
// "puqu-align-center", "puqu-align-right", "puqu-align-label-<name>", "puqu-offset-minus",
// "puqu-offset-value", "puqu-offset-plus".

#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace ui {

class PrinterSettingsModel;
class PuquPlaceDrawing;

class PuquPickers : public QWidget
{
    Q_OBJECT
public:
    PuquPickers(PrinterSettingsModel *model, QWidget *parent);

    void refresh();

private:
    PrinterSettingsModel *_model;
    QPushButton *_roll = nullptr;
    QPushButton *_gap = nullptr;
    QToolButton *_minus = nullptr;
    QToolButton *_plus = nullptr;
    QLabel *_darkValue = nullptr;
    QProgressBar *_darkBar = nullptr;
    PuquPlaceDrawing *_drawing = nullptr;
    QList<QLabel *> _alignLabels;
    QLabel *_offsetValue = nullptr;
};

} // namespace ui
