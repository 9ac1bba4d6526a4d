/*
 * Shows the sheet where the user picks how shipping labels are printed (receipt printer, sticker
 * or A4), with a live preview, and starts the print. Each control changes the choice held in
 * members and calls refresh(), which updates chips, visible rows, texts and preview from them.
 * print() hands that choice to the callback and locks the button until its task ends.
 * showLabelPrintDialog() draws the preview pictures, then installs a callback that prints the
 * whole batch, closes the sheet and reports the result.
 */
#include "ui/online/label_print_sheet.h"

#include "base/async.h"
#include "core/render/shipping_label_image.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/widgets/sheet_cell.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTransform>
#include <QVBoxLayout>

#include <cmath>

namespace ui {

namespace {

// Width and height in millimetres. The constructor makes one chip for each pair and treats a
// stored size that is not listed as a custom one.
const std::pair<int, int> kStickerPresets[] = {{100, 150}, {100, 100}, {100, 75}, {75, 50}};

// Division rounded up: 5 labels at 4 a page give (5 + 3) / 4 = 2 pages, and 8 labels give 11 / 4 =
// 2. perPage must be above zero.
int labelSheetPages(int count, int perPage)
{
    return (count + perPage - 1) / perPage;
}

// A preview picture placed by the pages' rule: turned when that fits the box better.
QLabel *labelPreviewImage(const QByteArray &png, double boxW, double boxH, QSize shown, bool mayTurn, QWidget *parent)
{
    // boxW and boxH describe the space on paper and serve only the decision to turn; `shown` is
    // the limit in pixels for the scaled picture.
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("label-preview-image"));
    label->setAlignment(Qt::AlignCenter);
    QImage image = QImage::fromData(png, "PNG");
    const QSize size = core::labelPngSize(png);
    if (mayTurn && core::shouldRotate(size.width(), size.height(), boxW, boxH))
        image = image.transformed(QTransform().rotate(90));
    // Data that is not a readable PNG gives a null image, and the label is then returned without a
    // picture.
    if (!image.isNull())
        label->setPixmap(QPixmap::fromImage(image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return label;
}

} // namespace

// 5 labels at 4 a page read as 2 A4 pages, followed by a note that page 1 is shown, because the
// preview draws a single page. A sticker run uses one sheet for each label, so the same count
// fills both places marked %1.
QString labelSheetSummary(core::LabelFormat format, int count, int perPage, int w, int h)
{
    if (format == core::LabelFormat::A4) {
        const int pages = labelSheetPages(count, perPage);
        return QStringLiteral("%1 ໃບ = %2 ໜ້າ A4").arg(count).arg(pages) + (pages >= 2 ? QStringLiteral(" (ສະແດງໜ້າ 1)") : QString());
    }
    if (format == core::LabelFormat::Sticker)
        return QStringLiteral("%1 ໃບ = %1 ແຜ່ນ (%2×%3 mm)").arg(count).arg(w).arg(h);
    return QStringLiteral("%1 ໃບ").arg(count);
}

QString labelSheetButton(core::LabelFormat format, int count, int perPage)
{
    if (format == core::LabelFormat::A4)
        return QStringLiteral("ພິມ %1 ໜ້າ").arg(labelSheetPages(count, perPage));
    return QStringLiteral("ພິມ");
}

// Scales the longer side to 220 pixels and keeps the proportions: 100 x 75 mm becomes 220 x 165.
// The longer side must be above zero, as it is the divisor.
QSizeF stickerPreviewSize(int w, int h)
{
    const double longer = std::max(w, h);
    return QSizeF(w * 220.0 / longer, h * 220.0 / longer);
}

// The starting choice comes from `layout`. unpaidPngs holds the same labels drawn without the paid
// box; with nullopt the checkbox for that box is left out and the preview stays with pngs.
LabelPrintSheet::LabelPrintSheet(int labelCount, QList<QByteArray> pngs, std::optional<QList<QByteArray>> unpaidPngs,
                                 core::LabelLayout layout, PrintFn onPrint)
    : ModalDialog(Placement::Bottom)
    , _count(labelCount)
    , _pngs(std::move(pngs))
    , _unpaid(std::move(unpaidPngs))
    , _onPrint(std::move(onPrint))
    , _f(layout.format)
    , _n(layout.a4PerPage)
    , _w(layout.stickerWidthMm)
    , _h(layout.stickerHeightMm)
    , _paid(layout.showPaid)
{
    setObjectName(QStringLiteral("label-print-sheet"));
    // Width and height must match in order: 100 x 75 selects its preset chip, while 75 x 100 or
    // 120 x 80 opens the custom fields.
    _custom = std::none_of(std::begin(kStickerPresets), std::end(kStickerPresets),
            [&](const auto &p) { return p.first == _w && p.second == _h; });
    kit::setRole(card(), QStringLiteral("sheetCard"));
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(16, 14, 16, 16);
    auto *title = new QLabel(_count == 1 ? QStringLiteral("🏷️ ພິມໃບຕິດພັດສະດຸ") : QStringLiteral("🏷️ ພິມໃບຕິດພັດສະດຸ %1 ໃບ").arg(_count), card());
    title->setObjectName(QStringLiteral("label-title"));
    kit::setRole(title, QStringLiteral("dialogTitle"));
    column->addWidget(title);

    auto *formats = new QHBoxLayout;
    for (const auto &[f, text] : {std::pair{core::LabelFormat::Thermal, QStringLiteral("ເຄື່ອງພິມບິນ")},
                                  std::pair{core::LabelFormat::Sticker, QStringLiteral("ສະຕິກເກີ")},
                                  std::pair{core::LabelFormat::A4, QStringLiteral("A4")}}) {
        // The object name is more than a label: refresh() finds the chips by these prefixes and
        // compares the rest with the current choice, so both places must change together.
        QPushButton *chip = kit::makeChip(QStringLiteral("label-format-") + core::labelFormatName(f), text, card());
        // `f = f` copies the value into the lambda; before C++20 a structured binding cannot be
        // captured by its plain name.
        connect(chip, &QPushButton::clicked, this, [this, f = f] {
            _f = f;
            refresh();
        });
        formats->addWidget(chip);
    }
    column->addLayout(formats);

    _a4Row = new QWidget(card());
    auto *a4 = new QHBoxLayout(_a4Row);
    a4->addWidget(new QLabel(QStringLiteral("ຈຳນວນໃບຕໍ່ໜ້າ A4"), _a4Row));
    for (int n : {2, 4, 6, 8}) {
        QPushButton *chip = kit::makeChip(QStringLiteral("label-a4-%1").arg(n), QString::number(n), _a4Row);
        connect(chip, &QPushButton::clicked, this, [this, n] {
            _n = n;
            refresh();
        });
        a4->addWidget(chip);
    }
    column->addWidget(_a4Row);

    _stickerBox = new QWidget(card());
    auto *stickers = new QVBoxLayout(_stickerBox);
    stickers->addWidget(new QLabel(QStringLiteral("ຂະໜາດສະຕິກເກີ (ກວ້າງ × ສູງ mm)"), _stickerBox));
    auto *presets = new QHBoxLayout;
    for (const auto &[w, h] : kStickerPresets) {
        QPushButton *chip = kit::makeChip(QStringLiteral("label-sticker-%1x%2").arg(w).arg(h), QStringLiteral("%1×%2").arg(w).arg(h), _stickerBox);
        connect(chip, &QPushButton::clicked, this, [this, w = w, h = h] {
            _custom = false;
            _w = w;
            _h = h;
            // The two fields are created further down, which works because a click can only come
            // after the constructor. Filling them keeps the custom row in step with the preset if
            // it is opened next.
            _wc->setText(QString::number(w));
            _hc->setText(QString::number(h));
            // An error left from earlier typing would otherwise keep the print button disabled
            // although the preset is a valid size.
            _sizeError.reset();
            refresh();
        });
        presets->addWidget(chip);
    }
    QPushButton *customChip = kit::makeChip(QStringLiteral("label-sticker-custom"), QStringLiteral("ຂະໜາດເອງ"), _stickerBox);
    // Only opens the fields: the current width and height stay as the starting point for the
    // custom size.
    connect(customChip, &QPushButton::clicked, this, [this] {
        _custom = true;
        refresh();
    });
    presets->addWidget(customChip);
    stickers->addLayout(presets);
    _customRow = new QWidget(_stickerBox);
    auto *custom = new QHBoxLayout(_customRow);
    auto mm = [&](const QString &key, const QString &label, int value) {
        auto *tf = new kit::TextField(label, _customRow);
        tf->setObjectName(key);
        // Three digits are enough for the upper limit of 300 mm named in the error text.
        tf->edit()->setMaxLength(3);
        tf->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
        tf->setText(QString::number(value));
        // textEdited comes from the user's typing and not from setText(), so filling in a value
        // does not start readCustom(). That matters here, since readCustom() reads both fields and
        // the second does not exist yet while the first is being filled.
        connect(tf->edit(), &QLineEdit::textEdited, this, [this] { readCustom(); });
        return tf;
    };
    _wc = mm(QStringLiteral("label-width"), QStringLiteral("ກວ້າງ (mm)"), _w);
    _hc = mm(QStringLiteral("label-height"), QStringLiteral("ສູງ (mm)"), _h);
    custom->addWidget(_wc);
    custom->addWidget(new QLabel(QStringLiteral("×"), _customRow));
    custom->addWidget(_hc);
    stickers->addWidget(_customRow);
    _errorLine = new QLabel(_stickerBox);
    _errorLine->setObjectName(QStringLiteral("label-size-error"));
    kit::setRole(_errorLine, QStringLiteral("dangerText"));
    stickers->addWidget(_errorLine);
    column->addWidget(_stickerBox);

    _thermalNote = new QLabel(QStringLiteral("ຂະໜາດເຈ້ຍ 58 / 80mm ຕາມ ຕັ້ງຄ່າ › ເຄື່ອງພິມ · 1 ໃບຕໍ່ອໍເດີ"), card());
    kit::setRole(_thermalNote, QStringLiteral("muted"));
    column->addWidget(_thermalNote);

    if (_unpaid) {
        auto *paid = new QCheckBox(QStringLiteral("ພິມກອບ \"ຈ່າຍແລ້ວ (ໂອນ) — ບໍ່ຕ້ອງເກັບເງິນ\""), card());
        paid->setObjectName(QStringLiteral("label-paid"));
        paid->setChecked(_paid);
        connect(paid, &QCheckBox::toggled, this, [this](bool on) {
            _paid = on;
            refresh();
        });
        column->addWidget(paid);
        auto *sub = new QLabel(QStringLiteral("ປິດ = ບໍ່ພິມກອບນີ້ · ໃບເກັບເງິນປາຍທາງ (COD) ພິມສະເໝີ"), card());
        kit::setRole(sub, QStringLiteral("muted"));
        column->addWidget(sub);
    }
    auto *previewHolder = new QWidget(card());
    // The layout attaches itself to the widget, and rebuildPreview() gets it back through
    // _preview->layout().
    new QVBoxLayout(previewHolder);
    _preview = previewHolder;
    column->addWidget(_preview, 0, Qt::AlignHCenter);
    _summary = new QLabel(card());
    _summary->setObjectName(QStringLiteral("label-summary"));
    _summary->setAlignment(Qt::AlignCenter);
    kit::setRole(_summary, QStringLiteral("muted"));
    column->addWidget(_summary);
    _button = kit::makeButton(kit::ButtonKind::Primary, QString(), card());
    _button->setObjectName(QStringLiteral("label-print"));
    connect(_button, &QPushButton::clicked, this, &LabelPrintSheet::print);
    column->addWidget(_button);
    // Needs each widget made above, so it stays the last step.
    refresh();
}

core::LabelLayout LabelPrintSheet::layout() const
{
    // The values are matched to the fields by position: format, paid box, labels per A4 page,
    // sticker width, sticker height. The integers would swap without a compile error.
    return core::LabelLayout{_f, _paid, _n, _w, _h};
}

// Joins the two fields into one text such as "100x75" for the parser. When that fails, _w and _h
// keep the last valid size, so the preview and summary still have something to draw, while the
// error line appears and printing is blocked.
void LabelPrintSheet::readCustom()
{
    if (const auto size = core::parseStickerSize(_wc->text() + QLatin1Char('x') + _hc->text())) {
        _w = size->first;
        _h = size->second;
        _sizeError.reset();
    } else {
        _sizeError = QStringLiteral("ຂະໜາດ 30–300 mm");
    }
    refresh();
}

void LabelPrintSheet::refresh()
{
    // Goes through all buttons below the card, including those in hidden rows; buttons with other
    // names fall through. The custom chip must be tested before the general "label-sticker-"
    // prefix, which matches its name too. With _custom on, no preset is marked, even if the typed
    // size equals one.
    for (auto *chip : card()->findChildren<QPushButton *>()) {
        const QString key = chip->objectName();
        if (key.startsWith(QLatin1String("label-format-")))
            kit::selectChip(chip, key == QStringLiteral("label-format-") + core::labelFormatName(_f));
        else if (key.startsWith(QLatin1String("label-a4-")))
            kit::selectChip(chip, key == QStringLiteral("label-a4-%1").arg(_n));
        else if (key == QLatin1String("label-sticker-custom"))
            kit::selectChip(chip, _custom);
        else if (key.startsWith(QLatin1String("label-sticker-")))
            kit::selectChip(chip, !_custom && key == QStringLiteral("label-sticker-%1x%2").arg(_w).arg(_h));
    }
    _a4Row->setVisible(_f == core::LabelFormat::A4);
    _stickerBox->setVisible(_f == core::LabelFormat::Sticker);
    // The row sits inside the sticker box, so it shows only when that format is chosen as well.
    _customRow->setVisible(_custom);
    _errorLine->setText(_sizeError.value_or(QString()));
    _errorLine->setVisible(_sizeError.has_value());
    _thermalNote->setVisible(_f == core::LabelFormat::Thermal);
    _summary->setText(labelSheetSummary(_f, _count, _n, _w, _h));
    _button->setText(_printing ? QStringLiteral("ກຳລັງພິມ…") : labelSheetButton(_f, _count, _n));
    _button->setIcon(materialIcon(QStringLiteral("print"), Qt::white));
    // print() tests the same two conditions again before it starts.
    _button->setEnabled(!_printing && !_sizeError);
    rebuildPreview();
    // Comes last, when the visible rows and the preview have their new sizes.
    relayout();
}

void LabelPrintSheet::rebuildPreview()
{
    QLayout *holder = _preview->layout();
    // takeAt() gives up the layout item but does not delete the widget it holds, so both are
    // deleted here. Without this, old previews would pile up under the holder.
    while (QLayoutItem *it = holder->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    // The unpaid pictures are used only when the paid box is off and such pictures exist;
    // otherwise the normal ones are.
    const QList<QByteArray> &pngs = !_paid && _unpaid ? *_unpaid : _pngs;
    auto *box = new QFrame(_preview);
    box->setObjectName(QStringLiteral("label-preview"));
    kit::setRole(box, QStringLiteral("outlinedCard"));
    if (_f == core::LabelFormat::A4) {
        const auto [columns, rows] = core::labelA4Grid(_n);
        // An A4 page is 210 x 297 mm, so 230 pixels of width give 230 * 297 / 210 = 325 pixels of
        // height.
        box->setFixedSize(230, int(std::round(230.0 * 297 / 210)));
        auto *grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        // Pixel limit for one picture: with 2 columns and 2 rows it is 230 / 2 - 6 = 109 by 325 /
        // 2 - 6 = 156.
        const QSize cell(230 / columns - 6, int(230.0 * 297 / 210) / rows - 6);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // Fills row by row: with 2 columns, row 1 column 0 shows label 2. Past the end of
                // the list the cell gets a null picture but is still added, so the grid keeps its
                // shape.
                const int i = r * columns + c;
                QWidget *image = i < pngs.size() ? labelPreviewImage(pngs[i], 210.0 / columns - 8, 297.0 / rows - 8, cell, true, nullptr)
                                                : nullptr;
                grid->addWidget(new kit::SheetCell(image, box), r, c);
            }
    } else if (_f == core::LabelFormat::Sticker) {
        const QSizeF size = stickerPreviewSize(_w, _h);
        // A 100 x 75 sticker gives a box of 220 x 165. The picture below may take 212 x 157 of it,
        // which leaves room for the margin of 4 on each side.
        box->setFixedSize(int(std::round(size.width())), int(std::round(size.height())));
        box->setProperty("previewSize", size);
        auto *one = new QVBoxLayout(box);
        one->setContentsMargins(4, 4, 4, 4);
        if (!pngs.isEmpty())
            one->addWidget(labelPreviewImage(pngs.first(), _w - 6, _h - 6, size.toSize() - QSize(8, 8), true, box));
    } else {
        // The receipt preview has no fixed box: it follows the picture, which may take up to 170 x
        // 600 and is not turned. The 1 x 1 box passed below therefore has no effect.
        auto *one = new QVBoxLayout(box);
        one->setContentsMargins(6, 6, 6, 6);
        if (!pngs.isEmpty())
            one->addWidget(labelPreviewImage(pngs.first(), 1, 1, QSize(170, 600), false, box));
    }
    holder->addWidget(box);
}

void LabelPrintSheet::print()
{
    if (_printing || _sizeError)
        return;
    // Set before refresh() so that the button is disabled and shows the progress text before the
    // task starts; a second click then cannot start another print.
    _printing = true;
    refresh();
    if (!_onPrint)
        return;
    // The lambda captures nothing and takes its data as parameters, because a coroutine copies
    // parameters into its frame, while captures would vanish with the temporary lambda at the
    // first suspension. The QPointer turns null if the sheet is deleted during the print, and the
    // reset is then skipped.
    base::spawn([](QPointer<LabelPrintSheet> s, PrintFn fn, core::LabelLayout layout) -> QCoro::Task<> {
        auto t = fn(layout);
        co_await t;
        if (s) {
            s->_printing = false;
            s->refresh();
        }
    }(QPointer<LabelPrintSheet>(this), _onPrint, layout()), QStringLiteral("label print"));
}

namespace {

// Prints the whole batch, closes the sheet if it is still open, then tells the result.
QCoro::Task<> labelSheetPrint(QList<core::ShippingLabel> labels, base::Prefs *prefs, core::LabelOutput *output,
                              QPointer<LabelPrintSheet> sheet, core::LabelLayout chosen)
{
    // Taken before the list is moved into the print call, since the success message needs the
    // number afterwards.
    const int count = int(labels.size());
    // The result shows in the sheet's window, also when the sheet was closed meanwhile.
    QPointer<QWidget> window = sheet ? sheet->window() : nullptr;
    auto t = core::printShippingLabels(std::move(labels), chosen, *prefs, *output);
    // An empty optional means success; otherwise it holds the text for the error bar.
    const std::optional<QString> failure = co_await t;
    // The user may have closed the sheet while printing, so it is ended here only if it still
    // exists and has not finished.
    if (sheet && !sheet->isFinished())
        sheet->done(true);
    if (failure)
        showMessageBar(window, *failure, MessageKind::Error);
    else
        showMessageBar(window, QStringLiteral("ສົ່ງໄປພິມແລ້ວ %1 ໃບ").arg(count), MessageKind::Success);
}

} // namespace

void showLabelPrintDialog(QWidget *context, QList<core::ShippingLabel> labels, base::Prefs &prefs, core::LabelOutput &output)
{
    if (labels.isEmpty())
        return;
    // The sheet opens with the layout stored in the preferences.
    const core::LabelLayout layout = core::lastLabelLayout(prefs);
    QList<QByteArray> pngs;
    bool anyPaid = false;
    // Eight pictures are enough for the preview, as it shows one page and 8 is the largest A4
    // choice; printing still gets the full list.
    for (const core::ShippingLabel &l : labels.mid(0, 8)) {
        pngs << core::buildShippingLabelPng(l, 576);
        anyPaid = anyPaid || !l.isCod;
    }
    std::optional<QList<QByteArray>> unpaid;
    if (anyPaid) {
        // Made for the same labels in the same order as pngs, so switching the checkbox swaps the
        // picture in each cell for its counterpart. If each of these labels is cash on delivery,
        // the list stays nullopt and no checkbox appears.
        unpaid.emplace();
        for (const core::ShippingLabel &l : labels.mid(0, 8))
            unpaid->append(core::buildShippingLabelPng(l, 576, false));
    }
    // Created with an empty callback, because the real one needs a pointer to the sheet and can be
    // set only once that exists.
    auto *sheet = new LabelPrintSheet(int(labels.size()), pngs, unpaid, layout, {});
    QPointer<LabelPrintSheet> shown(sheet);
    base::Prefs *p = &prefs;
    core::LabelOutput *o = &output;
    // The callback owns a copy of the labels but holds prefs and output as plain pointers, so
    // those two must outlive the sheet and any print still running. The sheet is held through a
    // QPointer, as it may be gone before the print ends.
    sheet->setOnPrint([labels, p, o, shown](core::LabelLayout chosen) { return labelSheetPrint(labels, p, o, shown, chosen); });
    sheet->open(context);
}

} // namespace ui

#include "moc_label_print_sheet.cpp"
