/*
 * Shows one QR card per spot of the table plan, and copies or prints the codes. The plan supplies
 * the title, count, chips, keys, labels, colours and payloads; the plus, minus and chip handlers
 * change it and then call redraw, which rebuilds chips and cards from it. Building a card only
 * stores its payload, and placeCards then sizes the card and draws the code, both after a rebuild
 * and on resize. The three print coroutines read the plan before they suspend, and turn exceptions
 * into the printer-problem dialog.
 */
#include "ui/tables/table_qr_screen.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"
#include "core/common/qr_image.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/pages/doc_printer.h"
#include "core/print/pages/table_qr_pages.h"
#include "core/print/transport/print_compat_io.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/printing/printing_services.h"
#include "ui/tables/seat_views.h"

#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Widest a card may get, in pixels. placeCards picks enough columns to stay at or under it.
constexpr int kCardMax = 290;
// Serves as the space between cards and as the margin around the grid, so placeCards subtracts it
// twice from the width before dividing.
constexpr int kGap = 20;
// Card width divided by height: a 290 wide card is 403 high.
constexpr double kRatio = 0.72;

// The card's header: the zone's colour behind the spot's label in bold white. The colour is
// the zone's own, so it is painted rather than themed.
class CardStrip : public QWidget
{
public:
    CardStrip(QString text, QColor color, QWidget *parent)
        : QWidget(parent), _text(std::move(text)), _color(color)
    {
        setFixedHeight(44);
        setFont(pixelFont(18, true));
    }
    QString text() const { return _text; }

protected:
    // The label is elided to the same 8 pixel side insets it is drawn in. On a 220 wide card the
    // layout margins leave a 200 wide strip, so the text gets 184 pixels.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_color);
        p.drawRoundedRect(rect(), 10, 10);
        // The pen was switched off so that the rounded box has no outline; without a new pen the
        // text would not be drawn.
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter,
                fontMetrics().elidedText(_text, Qt::ElideRight, width() - 16));
    }

private:
    QString _text;
    QColor _color;
};

// The code on a white square `side` wide with `margin` of white around it, whole-pixel
// modules (never scaled).
QPixmap codePicture(const QString &payload, int side, int margin)
{
    QImage square(side, side, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels. The fill also provides the white margin, and it is
    // all that shows when crispQr yields no image.
    square.fill(Qt::white);
    if (const std::optional<QImage> code = core::crispQr(payload, side - 2 * margin)) {
        QPainter p(&square);
        // The code may come back smaller than the space asked for, so it is centred rather than
        // placed at the margin. With side 300 and margin 10 up to 280 is requested; a code 270
        // wide would start at 15.
        p.drawImage((side - code->width()) / 2, (side - code->height()) / 2, *code);
    }
    return QPixmap::fromImage(square);
}

// Text for the printer-problem dialog and the log. A base::Error with a detail becomes "message:
// detail"; one without a detail, and every other exception, goes through errorText.
QString errorOf(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const base::Error *>(&e); error && !error->detail().isEmpty())
        return error->message() + QStringLiteral(": ") + error->detail();
    return errorText(e);
}

// The screen's printing services; a base::Error (shown as a printer problem) without them.
const PrintingServices &requirePrinting(const PrintingServices &printing)
{
    // The prefs pointer stands for the whole set of services here. The callers invoke this inside
    // their try block, so the throw ends up in the same dialog as a failed print.
    if (!printing.prefs)
        throw base::Error(QStringLiteral("ບໍ່ມີເຄື່ອງພິມ"), QStringLiteral("table QR codes without printing"));
    return printing;
}

} // namespace

// Builds the fixed widgets once: the page bar with its buttons, the chip row and the empty grid.
// What depends on the plan's current state is filled in by redraw, which therefore has to come
// last, after every widget it touches exists.
TableQrScreen::TableQrScreen(PrintingServices printing, std::function<QString()> menuBaseUrl, QString shopId,
        QString unitLabel, QString tableNumbers, QList<core::TableZone> zones, QWidget *parent)
    : QWidget(parent)
    , _printing(printing)
    , _menuBaseUrl(std::move(menuBaseUrl))
    , _plan(std::move(shopId), std::move(unitLabel), std::move(tableNumbers), std::move(zones))
    , _fontFile(QStringLiteral(":/fonts/NotoSansLao-Regular.ttf"))
{
    setObjectName(QStringLiteral("tableQrScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageBar bar = makePageBar(this, QStringLiteral("tableQrBack"), _plan.title());
    _title = bar.title;
    _title->setObjectName(QStringLiteral("tableQrTitle"));
    layout->addWidget(bar.bar);

    _minus = new QPushButton(QStringLiteral("−"), bar.bar);
    _minus->setObjectName(QStringLiteral("tableQrMinus"));
    _count = new QLabel(bar.bar);
    _count->setObjectName(QStringLiteral("tableQrCount"));
    _count->setFont(pixelFont(16, true));
    _plus = new QPushButton(QStringLiteral("+"), bar.bar);
    _plus->setObjectName(QStringLiteral("tableQrPlus"));
    auto *printAll = new QPushButton(bar.bar);
    printAll->setObjectName(QStringLiteral("tableQrPrintAll"));
    printAll->setIcon(materialIcon(QStringLiteral("print"), AppColors::textStrong()));
    printAll->setToolTip(QStringLiteral("ພິມ QR ທັງໝົດ"));
    for (QPushButton *b : {_minus, _plus, printAll})
        kit::setButtonKind(b, kit::ButtonKind::Text);
    bar.row->addWidget(_minus);
    bar.row->addWidget(_count);
    bar.row->addWidget(_plus);
    bar.row->addWidget(printAll);
    // The mode is read once. A later redraw updates the enabled state of minus but not the
    // visibility of either button; the count label stays visible in both modes.
    const bool counter = _plan.isCounterMode();
    _minus->setVisible(counter);
    _plus->setVisible(counter);
    connect(_minus, &QPushButton::clicked, this, [this] {
        _plan.decrement();
        redraw();
    });
    connect(_plus, &QPushButton::clicked, this, [this] {
        _plan.increment();
        redraw();
    });
    connect(printAll, &QPushButton::clicked, this,
            [this] { base::spawn(printAllQrs(), QStringLiteral("table QR print all")); });

    _chips = new QWidget(this);
    _chips->setObjectName(QStringLiteral("tableQrChips"));
    _chipRow = new QHBoxLayout(_chips);
    _chipRow->setContentsMargins(kGap, 12, kGap, 0);
    layout->addWidget(_chips);
    _chips->setVisible(_plan.showsChips());

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tableQrScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _grid = new QWidget(scroll);
    _grid->setObjectName(QStringLiteral("tableQrGrid"));
    _gridLayout = new QGridLayout(_grid);
    _gridLayout->setContentsMargins(kGap, kGap, kGap, kGap);
    _gridLayout->setSpacing(kGap);
    // The grid widget stretches with the scroll area; the alignment keeps a few cards packed in
    // the top left corner instead of spread over the free space.
    _gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(_grid);
    layout->addWidget(scroll, 1);

    // The screen usually has no real size yet, so this first layout may use the 320 pixel floor in
    // placeCards; the resize event that follows corrects it.
    redraw();
}

// Asks for the base address on every call, so a changed address reaches cards at the next redraw
// and prints at once. Without a callback the plan gets an empty address.
QString TableQrScreen::qrDataFor(const QString &key) const
{
    return _plan.payload(_menuBaseUrl ? _menuBaseUrl() : QString(), key);
}

// Has to follow every change to the plan, since the title, count, chips and cards keep no link to
// it. Chips and cards are thrown away and built anew, so pointers to them do not outlive this
// call.
void TableQrScreen::redraw()
{
    _title->setText(_plan.title());
    _count->setText(_plan.countText());
    // Minus is off at a count of one, so its click handler cannot take the plan below one spot.
    _minus->setEnabled(_plan.spotCount() > 1);
    rebuildChips();
    rebuildGrid();
}

void TableQrScreen::rebuildChips()
{
    // Empties the row, including the trailing stretch, which has no widget but is still an item to
    // delete. Widgets go through deleteLater because a chip's own click leads here, and deleting
    // the sender inside its signal would crash.
    while (QLayoutItem *item = _chipRow->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (!_plan.showsChips())
        return;
    for (const core::TableQrChip &chip : _plan.chips()) {
        // A chip without a zone id is the one for all zones and gets the name tableQrChip-all.
        const QString key = QStringLiteral("tableQrChip-") + chip.zoneId.value_or(QStringLiteral("all"));
        QPushButton *b = kit::makeChip(key, buttonText(chip.label), _chips);
        b->setIcon(materialIcon(chip.glyph, QColor::fromRgba(QRgb(chip.color))));
        // Both sides are optionals: two empty ones compare equal, so the chip for all zones is
        // marked when no zone is selected.
        kit::selectChip(b, chip.zoneId == _plan.selectedZoneId());
        // The id is captured by value, as the chip it comes from is gone by the time of the click.
        connect(b, &QPushButton::clicked, this, [this, id = chip.zoneId] {
            _plan.select(id);
            redraw();
        });
        _chipRow->addWidget(b);
    }
    _chipRow->addStretch(1);
}

void TableQrScreen::rebuildGrid()
{
    for (QWidget *c : std::as_const(_cards)) {
        _gridLayout->removeWidget(c);
        // Deletion waits for the event loop, so the old cards are hidden now; otherwise they would
        // stay visible among the new ones for a moment.
        c->hide();
        c->deleteLater();
    }
    _cards.clear();
    const QStringList keys = _plan.keys();
    for (int i = 0; i < keys.size(); ++i)
        _cards << card(i, keys[i]);
    // Zero is a column count placeCards never computes, so its shortcut cannot skip the new cards,
    // which have neither a size nor a code yet.
    _columns = 0;
    placeCards();
}

// Fits the cards to the screen width. At width 1000, avail is 940, 960 / 310 rounds up to 4
// columns, and (940 - 60) / 4 gives cards 220 wide and 306 high. Rounding up is what keeps cards
// within kCardMax; rounding down would leave unused space beside capped cards.
void TableQrScreen::placeCards()
{
    const int avail = std::max(width(), 320) - 2 * kGap - 20; // room for the scroll bar
    const int columns = std::max(1, int(std::ceil(double(avail + kGap) / double(kCardMax + kGap))));
    const int cardW = std::min(kCardMax, (avail - (columns - 1) * kGap) / columns);
    const QSize size(cardW, int(std::lround(cardW / kRatio)));
    // Spares redrawing every code on small resizes: going from width 1000 to 1002 still gives 4
    // columns of 220. One card can speak for the rest because they all get the same size.
    if (columns == _columns && (_cards.isEmpty() || _cards.front()->size() == size))
        return;
    _columns = columns;
    for (int i = 0; i < _cards.size(); ++i) {
        // Applies the size immediately, which the shortcut above relies on when it compares the
        // first card's size next time.
        _cards[i]->setFixedSize(size);
        _gridLayout->addWidget(_cards[i], i / columns, i % columns);
        // Leaves 24 pixels across and 140 down for the rest of the card, but never goes below 80.
        // A card of 220 by 306 gets min(196, 166) = 166, and with the margin of 8 the code itself
        // has 150.
        const int qrSide = std::max(80, std::min(cardW - 24, size.height() - 140));
        // The search stays inside the one card and uses the index given at build time, so the name
        // must match the one set in card().
        if (auto *qr = _cards[i]->findChild<QLabel *>(QStringLiteral("tableQrCode%1").arg(i)))
            qr->setPixmap(codePicture(qr->property("payload").toString(), qrSide, 8));
    }
}

void TableQrScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

// Builds a card without size, grid position or picture; placeCards adds those. The index only
// forms object names, while the key identifies the spot.
QWidget *TableQrScreen::card(int index, const QString &key)
{
    const QString payload = qrDataFor(key);
    auto *card = new QFrame(_grid);
    card->setObjectName(QStringLiteral("tableQrCard%1").arg(index));
    card->setProperty("spotKey", key);
    kit::setRole(card, QStringLiteral("card"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(10, 10, 10, 8);
    col->setSpacing(6);
    auto *strip = new CardStrip(_plan.label(key), QColor::fromRgba(QRgb(_plan.cardColor(key))), card);
    strip->setObjectName(QStringLiteral("tableQrLabel%1").arg(index));
    col->addWidget(strip);
    auto *qr = new QLabel(card);
    qr->setObjectName(QStringLiteral("tableQrCode%1").arg(index));
    // Kept on the label so that placeCards can redraw the code at a new size without asking the
    // plan again.
    qr->setProperty("payload", payload);
    qr->setAlignment(Qt::AlignCenter);
    qr->setFrameShape(QFrame::StyledPanel);
    col->addWidget(qr, 1);
    auto *caption = new QLabel(QStringLiteral("ສະແກນເພື່ອສັ່ງ"), card);
    caption->setAlignment(Qt::AlignCenter);
    kit::setRole(caption, QStringLiteral("caption"));
    col->addWidget(caption);
    auto *buttons = new QHBoxLayout;
    QPushButton *zoom = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຂະຫຍາຍ"), card);
    zoom->setObjectName(QStringLiteral("tableQrZoom%1").arg(index));
    QPushButton *copy = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ກັອບລິ້ງ"), card);
    copy->setObjectName(QStringLiteral("tableQrCopy%1").arg(index));
    buttons->addWidget(zoom);
    buttons->addWidget(copy);
    col->addLayout(buttons);
    // Zoom and copy use the payload captured when the card was built, so they match the code shown
    // on it, even if the base address has changed since.
    connect(zoom, &QPushButton::clicked, this, [this, payload, key] { showZoomDialog(payload, key); });
    connect(copy, &QPushButton::clicked, this, [this, payload] { copyLink(payload); });
    return card;
}

void TableQrScreen::copyLink(const QString &payload)
{
    QGuiApplication::clipboard()->setText(payload);
    showMessageBar(this, QStringLiteral("📋 ກ໊ອບປີ້ລິ້ງແລ້ວ — ສົ່ງໃຫ້ລູກຄ້າໄດ້ເລີຍ"), MessageKind::Success, 2000);
}

// Opens one code enlarged, with copy and print actions. The arguments are references, so the
// handlers capture copies that last after this function returns.
void TableQrScreen::showZoomDialog(const QString &payload, const QString &key)
{
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("tableQrZoomDialog"));
    dialog->setMaxCardWidth(380);
    auto *col = new QVBoxLayout(dialog->card());
    col->setContentsMargins(20, 16, 20, 12);
    auto *title = new QLabel(QStringLiteral("QR Code ") + _plan.label(key), dialog->card());
    title->setObjectName(QStringLiteral("tableQrZoomTitle"));
    title->setFont(pixelFont(18, true));
    col->addWidget(title);
    auto *code = new QLabel(dialog->card());
    code->setObjectName(QStringLiteral("tableQrZoomCode"));
    code->setFixedSize(300, 300);
    code->setAlignment(Qt::AlignCenter);
    code->setPixmap(codePicture(payload, 300, 10));
    col->addWidget(code, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    auto add = [&](const char *name, const QString &text, kit::ButtonKind kind) {
        QPushButton *b = kit::makeButton(kind, text, dialog->card());
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    QPushButton *copy = add("tableQrZoomCopy", QStringLiteral("Copy"), kit::ButtonKind::Text);
    QPushButton *a4 = add("tableQrZoomA4", QStringLiteral("A4"), kit::ButtonKind::Text);
    QPushButton *thermal = add("tableQrZoomThermal", QStringLiteral("ຄວາມຮ້ອນ"), kit::ButtonKind::Text);
    QPushButton *close = add("tableQrZoomClose", QStringLiteral("ປິດ"), kit::ButtonKind::Primary);
    col->addLayout(row);
    // The handlers are tied to the dialog's lifetime, not the screen's, so each one checks that
    // the screen still exists before calling it.
    QPointer<TableQrScreen> self(this);
    connect(copy, &QPushButton::clicked, dialog, [self, payload] {
        if (self)
            self->copyLink(payload);
    });
    connect(a4, &QPushButton::clicked, dialog, [self, key] {
        if (self)
            base::spawn(self->printOneQr(key), QStringLiteral("table QR A4"));
    });
    connect(thermal, &QPushButton::clicked, dialog, [self, dialog, key] {
        // The ticket print closes the dialog first, leaving the screen's progress message in view.
        // Copy and A4 keep it open.
        dialog->done(false);
        if (self)
            base::spawn(self->printTableThermal(key), QStringLiteral("table QR ticket"));
    });
    connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    dialog->open(this);
}

// Prints one code as a ticket. The key is taken by value because a coroutine keeps its parameters
// in its frame, where a reference could dangle once it suspends.
QCoro::Task<> TableQrScreen::printTableThermal(QString key)
{
    // The screen can be destroyed while the print is awaited. After that point only this guarded
    // pointer is used, never a member; payload and label are read beforehand for the same reason.
    QPointer<TableQrScreen> self(this);
    showMessageBar(self, QStringLiteral("🧾 ກຳລັງພິມ QR ..."), MessageKind::Info, 4000);
    const QString payload = qrDataFor(key);
    const QString label = _plan.label(key);
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        core::BluetoothPrintService service(requirePrinting(_printing).printContext());
        co_await service.printTableQr(payload, label);
    } catch (const std::exception &e) {
        failure = errorOf(e);
        // A cancelled print also arrives as an exception and sets the failure text; this flag is
        // what tells the dialog the two apart.
        cancelled = core::isPrintCancelled(e);
    }
    if (failure)
        showPrinterProblem(self, PrinterProblem{.error = failure, .cancelled = cancelled});
}

// Failures of the A4 documents (the font, the drawing, the printing) end here in the
// printer-problem dialog rather than leaving the user with nothing.
QCoro::Task<> TableQrScreen::printOneQr(QString key)
{
    QPointer<TableQrScreen> self(this);
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        // Loading the font and drawing the page happen inside the try, so their errors are
        // reported like those of the printer.
        const QString family = core::loadTableQrFont(_fontFile);
        core::PageDocument doc = core::tableQrPagePdf({_plan.label(key), qrDataFor(key)}, family);
        co_await core::printDocumentPdf(
                std::move(doc), QStringLiteral("QR_Table_") + key, requirePrinting(_printing).system());
    } catch (const std::exception &e) {
        failure = errorOf(e);
        cancelled = core::isPrintCancelled(e);
    }
    if (failure) {
        base::logLine(QStringLiteral("❌ QR A4 print error: ") + *failure);
        showPrinterProblem(self, PrinterProblem{.error = failure, .cancelled = cancelled});
    }
}

QCoro::Task<> TableQrScreen::printAllQrs()
{
    QPointer<TableQrScreen> self(this);
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        const QString family = core::loadTableQrFont(_fontFile);
        QList<core::TableQrCode> codes;
        // Uses the same key list the grid is built from, in the same order, but computes each
        // payload afresh. The list is complete before the print suspends.
        for (const QString &key : _plan.keys())
            codes.append({_plan.label(key), qrDataFor(key)});
        core::PageDocument doc = core::tableQrCardsPdf(codes, family);
        co_await core::printDocumentPdf(
                std::move(doc), QStringLiteral("QR_Tables"), requirePrinting(_printing).system());
    } catch (const std::exception &e) {
        failure = errorOf(e);
        cancelled = core::isPrintCancelled(e);
    }
    // Runs after the awaited print, so it touches only locals and the guarded pointer. A
    // cancellation is logged here too.
    if (failure) {
        base::logLine(QStringLiteral("❌ QR A4 print error: ") + *failure);
        showPrinterProblem(self, PrinterProblem{.error = failure, .cancelled = cancelled});
    }
}

} // namespace ui

#include "moc_table_qr_screen.cpp"
