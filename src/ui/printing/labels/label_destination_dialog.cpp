/*
 * Builds the card on which the user sets what a product label shows and chooses where it prints,
 * and runs that card in a loop with the printer settings page. A click on a chip goes to the
 * model, whose styleChanged brings followStyle, which sets the chips again from the stored style.
 * followStyle also asks for the preview, and previewReady calls showPreview once a drawing is
 * done. Tiles and buttons end in choose with a code. pickLabelDestination catches that code by
 * signal, because the dialog may be gone when it is read.
 */
#include "ui/printing/labels/label_destination_dialog.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/printing/labels/label_destination_model.h"
#include "ui/printing/labels/label_preview_box.h"
#include "ui/printing/printing_services.h"
#include "ui/printing/printing_waits.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/navigator.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace ui {

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    kit::setRole(line, QStringLiteral("divider"));
    return line;
}

QLabel *destinationHeading(const QString &text, QWidget *parent)
{
    auto *label = new kit::LaoLabel(text, kit::Tone::Strong, parent);
    return label;
}

} // namespace

// The model is a child of the dialog and has loaded the preferences by the time the body runs, so
// buildBody can already ask it for the roll's subtitle.
LabelDestinationDialog::LabelDestinationDialog(
        base::Prefs &prefs, core::LabelPrintData sample, QString currency)
    : _model(new LabelDestinationModel(prefs, std::move(sample), std::move(currency), this))
{
    setObjectName(QStringLiteral("labelDestinationDialog"));
    setMaxCardWidth(440);
    kit::setRole(card(), QStringLiteral("styledDialogCard"));

    auto *layout = new QVBoxLayout(card());
    // cardHeightForWidth repeats these numbers by hand: 18 above, 10 between the three parts, 12
    // below, and 20 on either side. A change here has to be made there too.
    layout->setContentsMargins(20, 18, 20, 12);
    layout->setSpacing(10);
    auto *title = new QLabel(QStringLiteral("🏷️ ພິມປ້າຍບາໂຄດ"), card());
    title->setObjectName(QStringLiteral("labelDestinationTitle"));
    kit::setRole(title, QStringLiteral("dialogTitle"));
    _title = title;
    layout->addWidget(title);

    _scroll = new QScrollArea(card());
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body = buildBody();
    _scroll->setWidget(_body);
    // The stretch gives the scroll area the spare height, so when the body is taller than the card
    // it scrolls while the title and the buttons stay in place.
    layout->addWidget(_scroll, 1);

    _actions = new QWidget(card());
    auto *actions = new QHBoxLayout(_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    auto *settings = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຕັ້ງຄ່າເຄື່ອງພິມບາໂຄດ"), _actions);
    settings->setObjectName(QStringLiteral("label-dest-settings"));
    settings->setIcon(materialIcon(QStringLiteral("settings"), AppColors::brandOrange()));
    // This closes the dialog as well. The settings page is opened by pickLabelDestination when it
    // reads −1.
    connect(settings, &QPushButton::clicked, this, [this] { choose(-1); });
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), _actions);
    cancel->setObjectName(QStringLiteral("label-dest-cancel"));
    // Cancelling leaves 0 in destination(), while a dismissal leaves it empty;
    // pickLabelDestination answers 0 for both.
    connect(cancel, &QPushButton::clicked, this, [this] { choose(0); });
    actions->addWidget(settings);
    actions->addStretch();
    actions->addWidget(cancel);
    layout->addWidget(_actions);

    connect(_model, &LabelDestinationModel::styleChanged, this, &LabelDestinationDialog::followStyle);
    connect(_model, &LabelDestinationModel::previewReady, this, &LabelDestinationDialog::showPreview);
    // The styleChanged sent while the model was being constructed had no listener yet, so the
    // first state is drawn by hand. It must come after buildBody, which creates the chips, the
    // note and the preview that followStyle uses.
    followStyle();
}

// Creates the scrolled part and fills the chip, note and preview members along the way. The chips
// get no state here; followStyle gives it to them.
QWidget *LabelDestinationDialog::buildBody()
{
    // Made without a parent because QScrollArea::setWidget takes ownership of it.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(10);

    column->addWidget(destinationHeading(QStringLiteral("ຮູບແບບປ້າຍ"), body));
    auto *presets = new QGridLayout;
    presets->setSpacing(6);
    int i = 0;
    for (const core::LabelPreset &p : core::labelPresets()) {
        QPushButton *c = kit::makeChip(QStringLiteral("label-preset-") + p.id, p.title, body);
        c->setToolTip(p.hint);
        const QString id = p.id;
        // The model emits styleChanged even if this preset is already the current one, so the
        // clicked chip is set again by followStyle whatever the click did to it.
        connect(c, &QPushButton::clicked, this, [this, id] { _model->choosePreset(id); });
        _presetChips.insert(p.id, c);
        // Three chips to a row: the fifth preset has i = 4 and lands in row 1, column 1. After the
        // loop i is the number of presets, so the custom chip takes the next free cell.
        presets->addWidget(c, i / 3, i % 3);
        ++i;
    }
    _customChip = new QPushButton(QStringLiteral("ປັບເອງ"), body);
    _customChip->setObjectName(QStringLiteral("label-preset-custom"));
    kit::setRole(_customChip, QStringLiteral("typeTile"));
    _customChip->setEnabled(false); // a mark of the style, not a choice
    presets->addWidget(_customChip, i / 3, i % 3);
    column->addLayout(presets);

    auto *codes = new QWidget(body);
    codes->setObjectName(QStringLiteral("label-code"));
    auto *codeRow = new QHBoxLayout(codes);
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->setSpacing(0);
    // Exclusive, so that a click on one code kind releases the others and the chosen one cannot be
    // clicked off.
    _codeGroup = new QButtonGroup(codes);
    _codeGroup->setExclusive(true);
    const struct
    {
        const char *code;
        const char *label;
        const char *icon;
    } codeChoices[] = {{"barcode", "ບາໂຄດ", "view_week"}, {"qr", "QR", "qr_code"}, {"none", "ບໍ່ມີ", "block"}};
    for (const auto &c : codeChoices) {
        const QString code = QString::fromLatin1(c.code);
        // The codes are plain ASCII and double as the style's code values and the end of the
        // object names. The labels hold Lao text and need fromUtf8; fromLatin1 would garble them.
        QPushButton *b = kit::makeChip(QStringLiteral("label-code-") + code, QString::fromUtf8(c.label), codes);
        b->setIcon(materialIcon(QString::fromLatin1(c.icon), AppColors::textBody()));
        _codeGroup->addButton(b);
        _codeButtons.insert(code, b);
        connect(b, &QPushButton::clicked, this, [this, code] { _model->setCode(code); });
        codeRow->addWidget(b, 1);
    }
    column->addWidget(codes);

    auto *options = new QGridLayout;
    options->setSpacing(6);
    // `slot` refers to the member pointer, so one call creates the chip and stores it. Capturing
    // by reference is fine for this lambda, which runs only inside buildBody, but the click
    // handler lives on and therefore copies `which`.
    const auto option = [&](QPushButton *&slot, const char *key, const char *text,
                                LabelDestinationModel::Switch which, int row, int col) {
        slot = kit::makeChip(QString::fromLatin1(key), QString::fromUtf8(text), body);
        connect(slot, &QPushButton::clicked, this, [this, which](bool on) { _model->setSwitch(which, on); });
        options->addWidget(slot, row, col);
    };
    using S = LabelDestinationModel::Switch;
    option(_optName, "label-opt-name", "ຊື່ສິນຄ້າ", S::Name, 0, 0);
    option(_optSub, "label-opt-sub", "ແບບ/ໜ່ວຍ", S::Sub, 0, 1);
    option(_optPrice, "label-opt-price", "ລາຄາ", S::Price, 0, 2);
    option(_optCodeText, "label-opt-codeText", "ຕົວເລກໃຕ້ລະຫັດ", S::CodeText, 1, 0);
    option(_optShop, "label-opt-shop", "ຊື່ຮ້ານ", S::Shop, 1, 1);
    column->addLayout(options);

    _preview = new LabelPreviewBox(LabelPreviewBox::Smoothing::On, 6, body);
    _preview->setObjectName(QStringLiteral("label-preview"));
    // Centred rather than stretched, since followStyle gives the box a fixed size in the roll's
    // proportions.
    column->addWidget(_preview, 0, Qt::AlignHCenter);

    _qrNote = new kit::LaoLabel(QStringLiteral("QR ໃສ່ເລກດຽວກັບບາໂຄດ — ສະແກນຂາຍໄດ້ຄືກັນ"), kit::Tone::Caption, body);
    _qrNote->setObjectName(QStringLiteral("label-qr-note"));
    column->addWidget(_qrNote);

    column->addWidget(divider(body));
    column->addWidget(destinationHeading(QStringLiteral("ພິມໄປ"), body));
    // The code passed to a tile is not its position: from top to bottom the tiles give 3, 1 and 2.
    column->addWidget(destinationTile(QStringLiteral("label-dest-roll"), QStringLiteral("qr_code_2"), true,
            QStringLiteral("ເຄື່ອງພິມບາໂຄດ (ສະຕິກເກີມ້ວນ)"), _model->rollSubtitle(), 3, body));
    column->addWidget(divider(body));
    column->addWidget(destinationTile(QStringLiteral("label-dest-thermal"), QStringLiteral("🧾"), false,
            QStringLiteral("ເຄື່ອງພິມບິນຄວາມຮ້ອນ"), QStringLiteral("ເຈ້ຍສະຕິກເກີຄວາມຮ້ອນ — ຕິດໃສ່ສິນຄ້າໄດ້ເລີຍ"), 1,
            body));
    column->addWidget(divider(body));
    column->addWidget(destinationTile(QStringLiteral("label-dest-a4"), QStringLiteral("📄"), false,
            QStringLiteral("PDF / A4 (24 ດວງ/ແຜ່ນ)"),
            QStringLiteral("ເຈ້ຍ A4 ຫຼື ສະຕິກເກີ A4 70×37 mm · ບັນທຶກເປັນໄຟລ໌ໄດ້"), 2, body));
    column->addStretch();
    return body;
}

// With `isGlyph` the icon is a name that materialGlyph turns into a character of the icon font;
// without it the text itself, such as an emoji, is shown. The subtitle is named after the key plus
// "-subtitle", and followStyle finds the roll's line by that name.
QPushButton *LabelDestinationDialog::destinationTile(const QString &key, const QString &icon, bool isGlyph,
        const QString &title, const QString &subtitle, int code, QWidget *parent)
{
    auto *tile = new QPushButton(parent);
    tile->setObjectName(key);
    kit::setRole(tile, QStringLiteral("featureTile"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 12, 8);
    auto *badge = new QLabel(tile);
    if (isGlyph) {
        badge->setFont(materialFont(28));
        badge->setText(materialGlyph(icon));
        kit::setRole(badge, QStringLiteral("accent"));
    } else {
        badge->setText(icon);
        // font() gives a read-only reference, so a copy is resized and set back.
        badge->setFont([f = badge->font()]() mutable {
            f.setPixelSize(24);
            return f;
        }());
    }
    row->addWidget(badge);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new kit::LaoLabel(title, kit::Tone::Strong, tile);
    auto *s = new kit::LaoLabel(subtitle, kit::Tone::Caption, tile);
    s->setObjectName(key + QStringLiteral("-subtitle"));
    // The labels cover much of the button, so they let the mouse through and a click on the text
    // counts as a click on the tile.
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    s->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(t);
    texts->addWidget(s);
    row->addLayout(texts, 1);
    connect(tile, &QPushButton::clicked, this, [this, code] { choose(code); });
    return tile;
}

// The single way out with a code. The guard keeps a second tap during closing from changing the
// answer. The code is stored and announced before done, because listeners must have it before the
// dialog finishes.
void LabelDestinationDialog::choose(int code)
{
    if (isFinished())
        return;
    _destination = code;
    Q_EMIT destinationChosen(code);
    done(true);
}

// Brings the widgets in line with the model; it runs once at construction and then after each
// styleChanged.
void LabelDestinationDialog::followStyle()
{
    const core::LabelStyle &s = _model->style();
    const QString preset = _model->selectedPresetId();
    // When the style matches no preset the id is empty, so no preset chip is selected and the
    // custom chip appears instead.
    for (auto it = _presetChips.begin(); it != _presetChips.end(); ++it)
        kit::selectChip(it.value(), it.key() == preset);
    _customChip->setVisible(preset.isEmpty());
    for (auto it = _codeButtons.begin(); it != _codeButtons.end(); ++it)
        kit::selectChip(it.value(), it.key() == s.code);
    kit::selectChip(_optName, s.name);
    kit::selectChip(_optSub, s.sub);
    kit::selectChip(_optPrice, s.price);
    kit::selectChip(_optCodeText, s.codeText);
    kit::selectChip(_optShop, s.shop);
    // Hiding the chip does not touch s.codeText; the stored switch keeps its value.
    _optCodeText->setVisible(_model->showsCodeTextChoice());
    _qrNote->setVisible(_model->showsQrNote());
    _preview->setFixedSize(_model->previewSize());
    // Looked up by name because destinationTile returns only the button. The text is set again
    // since a reload of the model can bring another roll or printer name.
    if (auto *subtitle = findChild<kit::LaoLabel *>(QStringLiteral("label-dest-roll-subtitle")))
        subtitle->setWrappedText(_model->rollSubtitle());
    // For a style not drawn yet this empties the box and starts the drawing; the picture follows
    // with previewReady.
    showPreview();
    // Last, because the hidden or shown widgets and the preview's new size change the height the
    // card needs.
    relayout();
}

// Also the answer to previewReady. By then the model has the picture in its cache, so asking again
// starts no second drawing.
void LabelDestinationDialog::showPreview()
{
    _preview->setPng(_model->preview());
}

// Adds up the height the card needs from the constructor's margins, the title, the body and the
// button row.
int LabelDestinationDialog::cardHeightForWidth(int width) const
{
    // The two side margins make 40, and 4 more are taken off, so a card 440 wide measures its body
    // at 396. Wrapped text is thus measured slightly narrower than the room it gets, and the
    // height does not come out too small.
    const int inner = width - 44;
    const int body = _body->hasHeightForWidth() ? _body->heightForWidth(inner) : _body->sizeHint().height();
    return 18 + _title->sizeHint().height() + 10 + body + 10 + _actions->sizeHint().height() + 12;
}

// `prefs` is held by reference across the waits and must outlive the task. The sample and the
// currency are copied into each dialog, because the loop may need them again.
QCoro::Task<int> pickLabelDestination(
        QWidget *context, base::Prefs &prefs, core::LabelPrintData sample, QString currency)
{
    // The widget can be destroyed during either wait below, so it is held weakly and checked after
    // them.
    QPointer<QWidget> view(context);
    while (view && isMounted(view)) {
        auto *dialog = new LabelDestinationDialog(prefs, sample, currency);
        // The code outlives the dialog, which deletes itself once it has finished.
        auto code = std::make_shared<std::optional<int>>();
        // The handler shares ownership of the code, so the value can still be read here after the
        // dialog has been deleted. It stays empty when the dialog closes without a choice.
        QObject::connect(dialog, &LabelDestinationDialog::destinationChosen, dialog,
                [code](int chosen) { *code = chosen; });
        if (!dialog->open(view))
            co_return 0;
        co_await dialogResult(QPointer<ModalDialog>(dialog));
        if (!code->has_value())
            co_return 0;
        // The values 0 to 3 end the loop. Only −1 goes on to the settings page.
        if (**code != -1)
            co_return **code;
        if (!view || !isMounted(view))
            co_return 0;
        Navigator *nav = Navigator::of(view);
        if (!nav)
            co_return 0;
        nav->pushPage(pages::labelPrinterSettings);
        // The page just pushed is now on top. Waiting until it is destroyed means the next turn
        // builds a new dialog, whose model reads the preferences afresh.
        co_await untilDestroyed(QPointer<QObject>(nav->top()));
    }
    // Reached when the context has gone, at the start or while the settings page was open.
    co_return 0;
}

} // namespace ui

#include "moc_label_destination_dialog.cpp"
