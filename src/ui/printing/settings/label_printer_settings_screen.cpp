/*
 * Shows a loading page, has the model read the roll on the next event-loop turn, and builds the
 * real content only when the model reports it loaded. From then on control goes round: a click or
 * typed text calls a model setter, the model saves and signals, and the slots here repaint titles,
 * chips and preview from the model. The widgets keep no roll data of their own apart from the text
 * being typed. Content must be built before the fields are filled or the chips marked, so the
 * slots that signals can reach earlier check for null widgets.
 */
#include "ui/printing/settings/label_printer_settings_screen.h"

#include "base/async.h"
#include "core/money/thousands_formatter.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/printing/labels/label_preview_box.h"
#include "ui/printing/settings/label_printer_settings_model.h"
#include "ui/printing/printer_picker_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

using Length = LabelPrinterSettingsModel::Length;

// The thousands formatter, with one leading minus sign kept in front of what it formats.
class SignedThousandsFormatter : public QValidator
{
public:
    // The inner formatter is a member that also has this object as its QObject parent. Members are
    // destroyed before the QObject base, so it leaves the parent's child list first and is not
    // deleted twice.
    explicit SignedThousandsFormatter(QObject *parent)
        : QValidator(parent)
        , _unsigned(core::ThousandsFormatter::Decimals::Allowed, this)
    { }

    State validate(QString &input, int &pos) const override
    {
        // The sign is taken off so that the inner formatter sees a plain number, and put back
        // afterwards whatever the verdict. The cursor moves with it: in "-1000" with the cursor at
        // 5, the inner formatter gets "1000" and 4, and its resulting position is raised by one.
        const bool negative = input.startsWith(QLatin1Char('-'));
        if (negative) {
            input.remove(0, 1);
            // The clamp matters when the cursor stands before the minus: position 0 stays 0 here,
            // and the increment below then puts it behind the sign.
            pos = qMax(0, pos - 1);
        }
        const State state = _unsigned.validate(input, pos);
        if (negative) {
            input.prepend(QLatin1Char('-'));
            ++pos;
        }
        return state;
    }

private:
    core::ThousandsFormatter _unsigned;
};

QLabel *labelSettingsHeading(const QString &text, QWidget *parent)
{
    auto *label = new kit::LaoLabel(text, kit::Tone::Title, parent);
    return label;
}

} // namespace

LabelPrinterSettingsScreen::LabelPrinterSettingsScreen(const PrintingServices &services, QWidget *parent)
    : QWidget(parent)
    , _model(new LabelPrinterSettingsModel(services, this))
{
    setObjectName(QStringLiteral("labelPrinterSettingsScreen"));
    _stack = makeLoadingPage(this, QStringLiteral("label-settings-back"), QStringLiteral("🏷️ ຕັ້ງຄ່າເຄື່ອງພິມບາໂຄດ"),
            QStringLiteral("label-settings-loading"));

    // Connected before the load is scheduled. Sender and receiver share a thread, so onLoaded()
    // has finished building the widgets by the time load() goes on to draw and previewChanged
    // reaches showPreview().
    connect(_model, &LabelPrinterSettingsModel::loaded, this, &LabelPrinterSettingsScreen::onLoaded);
    connect(_model, &LabelPrinterSettingsModel::paperChanged, this, &LabelPrinterSettingsScreen::onPaperChanged);
    connect(_model, &LabelPrinterSettingsModel::previewChanged, this, &LabelPrinterSettingsScreen::showPreview);
    // Loaded on the next turn: the page shows its progress first, and a page closed meanwhile
    // takes the timer with it.
    QTimer::singleShot(0, this, [this] {
        if (isMounted(this))
            _model->load();
    });
}

// Creates the whole form and stores the widgets that later slots update. It sets no values that
// depend on the roll; onLoaded() does that right after.
QWidget *LabelPrinterSettingsScreen::buildContent()
{
    auto *scroll = new QScrollArea(_stack);
    scroll->setObjectName(QStringLiteral("label-settings-content"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent yet; the scroll area takes ownership in setWidget() at the end.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(10);

    column->addWidget(labelSettingsHeading(QStringLiteral("ເຄື່ອງພິມ"), body));
    auto *printerCard = new kit::Card(body, kit::Card::Look::Outlined);
    auto *printerRow = new QHBoxLayout;
    auto *icon = new QLabel(printerCard);
    icon->setFont(materialFont(26));
    icon->setText(materialGlyph(QStringLiteral("print")));
    kit::setRole(icon, QStringLiteral("accent"));
    printerRow->addWidget(icon);
    auto *texts = new QVBoxLayout;
    _printerTitle = new kit::LaoLabel(kit::Tone::Strong, printerCard);
    _printerTitle->setObjectName(QStringLiteral("label-printer-title"));
    texts->addWidget(_printerTitle);
    texts->addWidget(new kit::LaoLabel(QStringLiteral("ແຍກຈາກເຄື່ອງພິມບິນ"), kit::Tone::Caption, printerCard));
    printerRow->addLayout(texts, 1);
    auto *pick = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເລືອກ"), printerCard);
    pick->setObjectName(QStringLiteral("label-printer-pick"));
    connect(pick, &QPushButton::clicked, this, &LabelPrinterSettingsScreen::pickPrinter);
    printerRow->addWidget(pick);
    printerCard->body()->addLayout(printerRow);
    column->addWidget(printerCard);

    column->addWidget(labelSettingsHeading(QStringLiteral("ຂະໜາດເຈ້ຍ"), body));
    auto *chips = new QGridLayout;
    chips->setSpacing(6);
    const QList<LabelPrinterSettingsModel::PaperChip> &paperChips = LabelPrinterSettingsModel::paperChips();
    for (int i = 0; i < paperChips.size(); ++i) {
        QPushButton *c = kit::makeChip(QStringLiteral("label-paper-%1").arg(i), paperChips[i].label, body);
        // The index is captured by value, as the loop variable is gone when the click comes. The
        // click only tells the model; the highlight follows from paperChanged.
        connect(c, &QPushButton::clicked, this, [this, i] { _model->chooseChip(i); });
        _paperChips.append(c);
        // Two chips to a line: chip 5 lands in row 2, column 1, counted from 0.
        chips->addWidget(c, i / 2, i % 2);
    }
    column->addLayout(chips);

    column->addWidget(new kit::LaoLabel(QStringLiteral("ຈຳນວນດວງຕໍ່ແຖວ"), kit::Tone::Strong, body));
    auto *cols = new QWidget(body);
    cols->setObjectName(QStringLiteral("label-cols"));
    auto *colsRow = new QHBoxLayout(cols);
    colsRow->setContentsMargins(0, 0, 0, 0);
    colsRow->setSpacing(0);
    auto *group = new QButtonGroup(cols);
    for (int n = 1; n <= 4; ++n) {
        QPushButton *b = kit::makeChip(QStringLiteral("label-cols-%1").arg(n), QString::number(n) + QStringLiteral(" ດວງ"), cols);
        group->addButton(b);
        connect(b, &QPushButton::clicked, this, [this, n] { _model->setCols(n); });
        // Keyed by the number of labels, not by position, so onPaperChanged() can compare the key
        // with the roll's cols directly.
        _colButtons.insert(n, b);
        colsRow->addWidget(b, 1);
    }
    column->addWidget(cols);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    int index = 0;
    for (Length length : LabelPrinterSettingsModel::lengths()) {
        auto *cell = new QWidget(body);
        auto *cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(2);
        auto *caption = new QLabel(LabelPrinterSettingsModel::label(length), cell);
        kit::setRole(caption, QStringLiteral("inputLabel"));
        cellColumn->addWidget(caption);
        auto *line = new QHBoxLayout;
        auto *edit = new QLineEdit(cell);
        edit->setObjectName(LabelPrinterSettingsModel::key(length));
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // Only the offset accepts a minus sign, the same rule the model applies when it parses the
        // text.
        if (LabelPrinterSettingsModel::isSigned(length))
            edit->setValidator(new SignedThousandsFormatter(edit));
        else
            edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, edit));
        // textEdited fires for the user's typing but not for setText(), so filling the fields from
        // the model does not write back and save again. A refused text, such as an empty field,
        // leaves the model at its last accepted value while the field keeps what was typed.
        connect(edit, &QLineEdit::textEdited, this,
                [this, length](const QString &text) { _model->setLengthText(length, text); });
        line->addWidget(edit, 1);
        line->addWidget(new kit::LaoLabel(QStringLiteral("mm"), kit::Tone::Muted, cell));
        cellColumn->addLayout(line);
        cell->setFixedWidth(150);
        // Appended in the order of lengths(), which syncFields() relies on to pair fields with
        // lengths.
        _fields.append(edit);
        // Two cells to a line: the fourth length, index 3, lands in row 1, column 1.
        fields->addWidget(cell, index / 2, index % 2, Qt::AlignLeft);
        ++index;
    }
    column->addLayout(fields);

    _sizeLine = new kit::LaoLabel(kit::Tone::Strong, body);
    _sizeLine->setObjectName(QStringLiteral("label-size-line"));
    column->addWidget(_sizeLine);
    _preview = new LabelPreviewBox(LabelPreviewBox::Smoothing::Off, 4, body);
    _preview->setObjectName(QStringLiteral("label-row-preview"));
    // Hidden until showPreview() has an image, so no empty box appears if the first drawing fails
    // or is skipped.
    _preview->hide();
    column->addWidget(_preview, 0, Qt::AlignHCenter);
    _hint = new kit::LaoLabel(kit::Tone::Body, body);
    _hint->setObjectName(QStringLiteral("label-hint"));
    kit::setRole(_hint, QStringLiteral("tintCard"));
    _hint->setContentsMargins(12, 10, 12, 10);
    column->addWidget(_hint);

    auto *test = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ພິມທົດສອບ 1 ແຖວ"), body);
    test->setObjectName(QStringLiteral("label-test-print"));
    test->setIcon(materialIcon(QStringLiteral("print"), AppColors::onFill()));
    test->setFixedHeight(48);
    // The click handler cannot wait for a coroutine, so the task is handed to spawn() with a name.
    connect(test, &QPushButton::clicked, this,
            [this] { base::spawn(testPrint(), QStringLiteral("label test row")); });
    column->addWidget(test);
    column->addStretch();

    scroll->setWidget(body);
    return scroll;
}

// Swaps the loading page for the form. The order is fixed: the widgets must exist before
// syncFields() indexes them, and the last call passes false because the fields were filled just
// before.
void LabelPrinterSettingsScreen::onLoaded()
{
    QWidget *content = buildContent();
    _stack->addWidget(content);
    _stack->setCurrentWidget(content);
    syncFields();
    onPaperChanged(false);
}

void LabelPrinterSettingsScreen::onPaperChanged(bool refill)
{
    // Null until buildContent() has run; a change made to the model before that has nothing to
    // repaint, and onLoaded() brings the page up to date later.
    if (!_printerTitle)
        return;
    if (refill)
        syncFields();
    const core::LabelPaper &paper = _model->paper();
    _printerTitle->setWrappedText(_model->printerTitle());
    // −1 when the roll matches no common size; no chip index equals it, so every chip is then
    // shown unselected.
    const int chipIndex = _model->selectedChip();
    for (int i = 0; i < _paperChips.size(); ++i)
        kit::selectChip(_paperChips[i], i == chipIndex);
    for (auto it = _colButtons.begin(); it != _colButtons.end(); ++it)
        kit::selectChip(it.value(), it.key() == paper.cols);
    _sizeLine->setWrappedText(_model->sizeLine());
    _hint->setWrappedText(_model->hintText());
}

void LabelPrinterSettingsScreen::syncFields()
{
    const QList<Length> &lengths = LabelPrinterSettingsModel::lengths();
    for (int i = 0; i < lengths.size(); ++i)
        _fields[i]->setText(_model->lengthText(lengths[i]));
}

void LabelPrinterSettingsScreen::showPreview()
{
    // Null for the same reason as the title in onPaperChanged(): the form is not built yet.
    if (!_preview)
        return;
    _preview->setPng(_model->preview());
    if (!_preview->hasImage())
        return;
    const QSize image = _preview->image().size();
    // The box is the image plus 4 pixels in each direction, at most 420 wide, with the height
    // scaled to keep the proportions. An 800×200 image gives width 420 and height 416 * 200 / 800
    // + 4 = 108; a 100×50 image stays unscaled at 104×54.
    const int width = qMin(image.width() + 4, 420);
    // The inner qMax keeps the division from a zero width, the outer one keeps a very flat row at
    // least 12 pixels high.
    _preview->setFixedSize(width, qMax(12, (width - 4) * image.height() / qMax(1, image.width()) + 4));
    _preview->show();
}

void LabelPrinterSettingsScreen::pickPrinter()
{
    // Asked again at each press, so a printer installed while the page is open can be found by
    // pressing once more.
    const QStringList names = _model->printers();
    if (names.isEmpty()) {
        ActionDialogOptions o;
        o.closeLabel = QStringLiteral("ເຂົ້າໃຈແລ້ວ");
        o.color = AppColors::warningDark();
        showActionDialog(this, QStringLiteral("print_disabled"),
                QStringLiteral("ຕິດຕັ້ງໄດເວີຂອງເຄື່ອງພິມບາໂຄດ ແລະ ສຽບ USB ກ່ອນ — ແລ້ວກົດຄົ້ນຫາອີກຄັ້ງ"),
                QStringLiteral("ບໍ່ພົບເຄື່ອງພິມໃນ Windows"), o);
        return;
    }
    QList<PrinterPickerDialog::Row> rows;
    for (const QString &name : names) {
        // The match is by exact name. A saved printer that is no longer installed marks no row,
        // and the saved name stays until another is picked.
        const bool current = name == _model->paper().printerName;
        rows.append({name, current ? QStringLiteral("check_circle") : QStringLiteral("print"),
                current ? AppColors::successGreen() : AppColors::textMuted(), {}});
    }
    auto *dialog = new PrinterPickerDialog(QStringLiteral("ເລືອກເຄື່ອງພິມບາໂຄດ"), rows);
    // The screen is the receiver: a page closed meanwhile takes the connection with it.
    connect(dialog, &PrinterPickerDialog::picked, this, [this](const QString &name) { _model->setPrinterName(name); });
    dialog->open(this);
}

// Prints one row and reports the outcome on the page. The page can be closed during the wait, so
// after it everything goes through the guarded pointer, not through this.
QCoro::Task<> LabelPrinterSettingsScreen::testPrint()
{
    QPointer<LabelPrinterSettingsScreen> self(this);
    try {
        const QString message = co_await _model->printTestRow();
        // Two checks: the pointer is null once the screen is destroyed, and isMounted() covers a
        // screen object that still exists. If either fails the result is dropped silently.
        if (self && isMounted(self))
            showMessageBar(self, message);
    } catch (const std::exception &e) {
        // The same test as after success: without a page there is nowhere to show the error.
        if (!self || !isMounted(self))
            co_return;
        ActionDialogOptions o;
        o.closeLabel = QStringLiteral("ຕົກລົງ");
        o.color = AppColors::dangerDark();
        o.detail = errorText(e);
        showActionDialog(self, QStringLiteral("print_disabled"),
                QStringLiteral("ກວດວ່າເຄື່ອງພິມເປີດຢູ່ · ມີສະຕິກເກີ · ເຊື່ອມຕໍ່ແລ້ວ"), QStringLiteral("ພິມປ້າຍບໍ່ໄດ້"), o);
    }
}

} // namespace ui

#include "moc_label_printer_settings_screen.cpp"
