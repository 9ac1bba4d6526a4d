#pragma once

// The state of the label printer settings page: the device's label roll being edited, the
// preview of one roll row of a sample label, and the test print. Every change is saved to the
// label preferences at once and the preview drawn again, so there is nothing to save on
// leaving. Event-loop thread.

#include "core/render/label_paper.h"
#include "core/render/label_style.h"
#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace ui {

class LabelPrinterSettingsModel : public QObject
{
    Q_OBJECT
public:
    // A common roll offered as one choice; the column gap is set by it but not compared.
    struct PaperChip
    {
        QString label;
        int cols;
        double w;
        double h;
        double colGap;
    };
    static const QList<PaperChip> &paperChips();

    enum class Length { W, H, ColGap, RowGap, Side, OffsetX };
    static const QList<Length> &lengths();
    // The field's key ("w", "h", "colGap", "rowGap", "side", "offsetX") and its label.
    static QString key(Length length);
    static QString label(Length length);
    // Only the offset may be negative.
    static bool isSigned(Length length) { return length == Length::OffsetX; }

    // The label the preview and the test row show.
    static core::LabelPrintData sample();

    explicit LabelPrinterSettingsModel(PrintingServices services, QObject *parent = nullptr);

    // Reads the roll (the page leaves its loading state) and draws the preview.
    void load();
    bool isLoaded() const { return _loaded; }
    const core::LabelPaper &paper() const { return _paper; }

    // The chip whose cols, w and h are the roll's, else −1.
    int selectedChip() const;
    // Sets cols, w, h and colGap from the chip; the row gap, side, offset and printer stay.
    void chooseChip(int index);
    void setCols(int cols);
    // Typed text, thousands separators allowed: a number is written to the roll and saved;
    // no number, or a negative one for an unsigned length, changes nothing (false).
    bool setLengthText(Length length, const QString &text);
    // The length as the field shows it (LabelPaper::mm).
    QString lengthText(Length length) const;
    void setPrinterName(const QString &name);

    // The printer's name, or that none is chosen.
    QString printerTitle() const;
    QString sizeLine() const;
    // How to set the printer driver's paper to the roll, and the offset to correct a print.
    QString hintText() const;

    // PNG of one roll row; empty until the first drawing. A drawing that fails keeps the last.
    const QByteArray &preview() const { return _preview; }
    int previewLabels() const { return _previewLabels; }

    // The system's printer names in its order; empty on any error.
    QStringList printers() const;
    // One full row of the sample on the roll as shown; the print's message. Errors of drawing
    // and printing reach the caller.
    QCoro::Task<QString> printTestRow();
    // The one record of that row: the sample, no second line, as many copies as labels per row.
    QList<core::LabelPrintData> testRow() const;

Q_SIGNALS:
    void loaded();
    // The roll changed; `refill` when every length field must show the roll again.
    void paperChanged(bool refill);
    void previewChanged();

private:
    void changed(bool refill);
    void refreshPreview();
    double &field(Length length);

    PrintingServices _services;
    core::LabelPaper _paper;
    bool _loaded = false;
    QByteArray _preview;
    int _previewLabels = 0;
};

} // namespace ui
