#pragma once

// The label printer settings page: the label printer among the system's printers, the roll's
// size (common rolls as chips, labels per row, six lengths in millimetres), a preview of one
// roll row, the driver hint and a test row. Every change is saved at once. Opened by id
// (pages::labelPrinterSettings); its model holds the state.
//
// Keys: "labelPrinterSettingsScreen", "label-settings-loading", "label-settings-content",
// "label-printer-title", "label-printer-pick", "label-paper-0" .. "label-paper-7",
// "label-cols" (with "label-cols-1" .. "-4"), the length fields "w", "h", "colGap", "rowGap",
// "side", "offsetX", "label-size-line", "label-row-preview", "label-hint", "label-test-print".

#include <QCoro/QCoroTask>

#include <QHash>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace ui {

struct PrintingServices;

namespace kit {
class LaoLabel;
}

class LabelPreviewBox;
class LabelPrinterSettingsModel;

class LabelPrinterSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LabelPrinterSettingsScreen(const PrintingServices &services, QWidget *parent = nullptr);

    LabelPrinterSettingsModel *model() const { return _model; }

private:
    QWidget *buildContent();
    void onLoaded();
    void onPaperChanged(bool refill);
    void syncFields();
    void showPreview();
    void pickPrinter();
    QCoro::Task<> testPrint();

    LabelPrinterSettingsModel *_model;
    QStackedWidget *_stack;
    kit::LaoLabel *_printerTitle = nullptr;
    QList<QAbstractButton *> _paperChips;
    QHash<int, QAbstractButton *> _colButtons;
    QList<QLineEdit *> _fields; // in the order of LabelPrinterSettingsModel::lengths()
    kit::LaoLabel *_sizeLine = nullptr;
    LabelPreviewBox *_preview = nullptr;
    kit::LaoLabel *_hint = nullptr;
};

} // namespace ui
