#pragma once

// Parcel labels printed in a batch: on the receipt printer (one label picture each), as a PDF
// of stickers (one label a page), or on A4 sheets of 2 to 8 labels; the last choice is kept in
// the device preferences. Label pictures come from buildShippingLabelPng; a picture is turned a
// quarter turn when that lets it be drawn more than 10 % larger in its box.

#include "core/online/shipping_label.h"
#include "core/print/pages/page_document.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>

namespace base {
class Prefs;
}

namespace core {

class BluetoothPrintService;
struct PrintSystem;

enum class LabelFormat { Thermal, Sticker, A4 };
QString labelFormatName(LabelFormat format); // "thermal", "sticker", "a4"

struct LabelLayout
{
    LabelFormat format = LabelFormat::Thermal;
    bool showPaid = true;
    int a4PerPage = 4;        // 2, 4, 6 or 8
    int stickerWidthMm = 100; // 30 to 300
    int stickerHeightMm = 150;
};

// (columns, rows) of an A4 sheet; 2 × 2 for anything but 2, 4, 6, 8.
std::pair<int, int> labelA4Grid(int perPage);
// "100x150", " 75 × 50 ", "80*60": two or three digits each, both within 30–300.
std::optional<std::pair<int, int>> parseStickerSize(const QString &text);
// The four `ship_label_` preferences, with their defaults for anything unreadable.
LabelLayout lastLabelLayout(const base::Prefs &prefs);
void rememberLabelLayout(base::Prefs &prefs, const LabelLayout &layout);
// The PNG's width and height from its header; an empty size for bytes too short.
QSize labelPngSize(const QByteArray &png);
bool shouldRotate(double w, double h, double boxW, double boxH);

PageDocument labelA4Pdf(const QList<ShippingLabel> &labels, int perPage, bool showPaid);
PageDocument labelStickerPdf(const QList<ShippingLabel> &labels, int widthMm, int heightMm, bool showPaid);

// Where the three formats go; the program's is SystemLabelOutput.
class LabelOutput
{
public:
    virtual ~LabelOutput() = default;
    virtual QCoro::Task<> printA4(PageDocument doc) = 0;      // job "Vexlo_Shipping_A4"
    virtual QCoro::Task<> printSticker(PageDocument doc) = 0; // the receipt-class PDF route
    virtual QCoro::Task<> printPng(QByteArray png, QString paper) = 0;
};

class SystemLabelOutput final : public LabelOutput
{
public:
    // Both borrowed; they must outlive the prints.
    SystemLabelOutput(PrintSystem &system, BluetoothPrintService &receipts);
    QCoro::Task<> printA4(PageDocument doc) override;
    QCoro::Task<> printSticker(PageDocument doc) override;
    QCoro::Task<> printPng(QByteArray png, QString paper) override;

private:
    PrintSystem &_system;
    BluetoothPrintService &_receipts;
};

// Prints `labels` with `layout` and remembers the layout; none on success, else the Lao text
// of the failure. An empty list returns at once and remembers nothing.
QCoro::Task<std::optional<QString>> printShippingLabels(QList<ShippingLabel> labels, LabelLayout layout,
                                                        base::Prefs &prefs, LabelOutput &output);
// The text shown for a failed print: the two printer problems recognised in the error's text
// (and `more`, its technical detail), else "ພິມບໍ່ໄດ້: " + the error as thrown.
QString labelPrintErrorText(const QString &error, const QString &more = {});

} // namespace core
