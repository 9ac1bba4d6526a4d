/*
 * Builds the settings page and keeps its widgets in step with the model. Text edits go to the
 * model as they are typed, while the look summary, the terms and the picture rows are redrawn from
 * it. One terms field serves all types, and the chosen chip decides which entry it edits. The back
 * button and save() share the flag _closed, so closed() is emitted once whichever comes first.
 */
#include "ui/documents/doc_settings_screen.h"

#include "base/async.h"
#include "base/log.h"
#include "core/documents/doc_image_util.h"
#include "data/images/image_picker.h"
#include "ui/documents/signature_pad_screen.h"
#include "ui/documents/template_picker.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/style_role.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui::documents {

namespace {

// The key ends the object names of a row's widgets, for example docImageUpload-stamp, which keeps
// the two rows apart.
QString docImageKey(DocImage which)
{
    return which == DocImage::Signature ? QStringLiteral("signature") : QStringLiteral("stamp");
}

QString docImageLabel(DocImage which)
{
    return which == DocImage::Signature ? QStringLiteral("ລາຍເຊັນ") : QStringLiteral("ກາປະທັບ");
}

QLabel *docSettingsHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    kit::setRole(label, QStringLiteral("strong"));
    return label;
}

// The height follows the line spacing of the field's font, from the given number of lines to twice
// that, plus 16 pixels. With a spacing of 20 pixels, 3 lines give a range of 76 to 136.
QPlainTextEdit *docSettingsField(const QString &name, const QString &hint, int lines, QWidget *parent)
{
    auto *field = new QPlainTextEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line * lines + 16);
    field->setMaximumHeight(line * lines * 2 + 16);
    return field;
}

} // namespace

// The model is built from the store inside _host, so _host must stay declared before _model and
// its store must not be null.
DocSettingsScreen::DocSettingsScreen(data::DocHost host, DocPickerFactory pickers, QWidget *parent)
    : QWidget(parent)
    , _host(std::move(host))
    , _model(*_host.store)
    , _pickers(std::move(pickers))
{
    setObjectName(QStringLiteral("docSettingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageBar bar = makePageBar(this, QStringLiteral("docSettingsBack"), QStringLiteral("ຕັ້ງຄ່າເອກະສານ A4"));
    // This handler only announces the closing and does not pop the page itself, as save() does. A
    // second click finds the flag set and emits nothing.
    connect(bar.back, &QToolButton::clicked, this, [this] {
        if (!_closed) {
            _closed = true;
            Q_EMIT closed();
        }
    });
    layout->addWidget(bar.bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    column->addWidget(docSettingsHeading(QStringLiteral("ແບບເອກະສານຕັ້ງຕົ້ນ (ເອກະສານໃໝ່ໃຊ້ແບບນີ້)"), content));
    auto *lookRow = new QHBoxLayout;
    _lookSummary = new QLabel(content);
    _lookSummary->setObjectName(QStringLiteral("docSettingsLook"));
    kit::setRole(_lookSummary, QStringLiteral("muted"));
    lookRow->addWidget(_lookSummary, 1);
    auto *pickLook = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເລືອກແບບ"), content);
    pickLook->setObjectName(QStringLiteral("docSettingsPickLook"));
    pickLook->setIcon(materialIcon(QStringLiteral("palette"), Qt::white));
    lookRow->addWidget(pickLook);
    column->addLayout(lookRow);
    connect(pickLook, &QPushButton::clicked, this, [this] {
        // The picker may call back after this page is gone, and the guarded pointer then makes the
        // call do nothing. The look document is shared with the model, so rereading the summary is
        // enough.
        QPointer<DocSettingsScreen> self(this);
        showTemplatePicker(this, _model.look(), [self] {
            if (self)
                self->refreshLook();
        });
    });

    column->addWidget(docSettingsHeading(QStringLiteral("ບັນຊີທະນາຄານ (ສະແດງໃນເອກະສານ)"), content));
    _bank = docSettingsField(QStringLiteral("docSettingsBank"), QStringLiteral("BCEL · 010-12-00-xxxxxxx · ຊື່ບັນຊີ …"), 2, content);
    // The text is set before the signal is connected, so filling the field does not count as an
    // edit.
    _bank->setPlainText(_model.bank());
    connect(_bank, &QPlainTextEdit::textChanged, this, [this] { _model.setBank(_bank->toPlainText()); });
    column->addWidget(_bank);

    column->addWidget(docSettingsHeading(QStringLiteral("ເງື່ອນໄຂ / ໝາຍເຫດ ທ້າຍເອກະສານ (ແຍກຕາມປະເພດ)"), content));
    auto *chips = new QHBoxLayout;
    for (core::DocType t : DocSettingsModel::termsTypes()) {
        QPushButton *chip = kit::makeChip(QStringLiteral("docTermsChip-") + core::docTypeName(t), core::docTypeTitle(t), content);
        chips->addWidget(chip);
        // The chips are kept in the order of termsTypes(), because showTerms() pairs them with the
        // types by index.
        _termsChips << chip;
        connect(chip, &QPushButton::clicked, this, [this, t] { showTerms(t); });
    }
    chips->addStretch(1);
    column->addLayout(chips);
    _terms = docSettingsField(QStringLiteral("docSettingsTerms"), QString(), 3, content);
    // The type is read at the moment of the edit, not when the signal is connected, so the text
    // goes to the entry of the chip chosen then.
    connect(_terms, &QPlainTextEdit::textChanged, this,
            [this] { _model.setTerms(_model.termsType(), _terms->toPlainText()); });
    column->addWidget(_terms);

    column->addWidget(docSettingsHeading(QStringLiteral("ລາຍເຊັນ ແລະ ກາປະທັບ"), content));
    _imageRows = new QWidget(content);
    // The layout installs itself on _imageRows. refreshImages() casts it back to QVBoxLayout
    // without a check, so the class must stay the same in both places.
    new QVBoxLayout(_imageRows);
    _imageRows->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_imageRows);
    auto *note = new QLabel(QStringLiteral("ຫຼັງຕັ້ງແລ້ວ ລາກຍ້າຍຕຳແໜ່ງໄດ້ໃນໜ້າ \"ເບິ່ງ / ພິມ\" ຂອງແຕ່ລະເອກະສານ"), content);
    note->setObjectName(QStringLiteral("docSettingsNote"));
    note->setWordWrap(true);
    kit::setRole(note, QStringLiteral("muted"));
    column->addWidget(note);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), this);
    save->setObjectName(QStringLiteral("docSettingsSave"));
    save->setIcon(materialIcon(QStringLiteral("save"), Qt::white));
    save->setMinimumHeight(50);
    layout->addWidget(save);
    connect(save, &QPushButton::clicked, this, &DocSettingsScreen::save);

    // The first fill comes last because it needs the summary label, the terms field, all the chips
    // and the layout of the picture rows to exist.
    refreshLook();
    showTerms(core::DocType::quotation);
    refreshImages();
}

void DocSettingsScreen::refreshLook()
{
    _lookSummary->setText(_model.lookSummary());
}

void DocSettingsScreen::showTerms(core::DocType type)
{
    _model.setTermsType(type);
    const QList<core::DocType> types = DocSettingsModel::termsTypes();
    // The list must be the one the chips were made from, or an index would reach the wrong chip or
    // run past the end.
    for (int i = 0; i < types.size(); ++i)
        kit::selectChip(_termsChips[i], types[i] == type);
    // Filling the field is not an edit, so its signals are held until the function returns.
    // Otherwise the textChanged slot would write to the model while the text is being swapped.
    const QSignalBlocker quiet(_terms);
    _terms->setPlaceholderText(QStringLiteral("ເງື່ອນໄຂ ") + core::docTypeTitle(type));
    _terms->setPlainText(_model.terms(type));
}

// Builds one card from the model's present state. A row is never updated later: refreshImages()
// makes a new one, which is how the delete button comes and goes with the picture.
QWidget *DocSettingsScreen::imageRow(DocImage which)
{
    const QString key = docImageKey(which);
    auto *row = new QWidget(_imageRows);
    row->setObjectName(QStringLiteral("docImageRow-") + key);
    kit::setRole(row, QStringLiteral("outlinedCard"));
    auto *line = new QHBoxLayout(row);
    auto *preview = new QLabel(row);
    preview->setObjectName(QStringLiteral("docImagePreview-") + key);
    preview->setFixedSize(110, 64);
    preview->setAlignment(Qt::AlignCenter);
    QImage image;
    // Text that decodes may still be no readable picture. The image then stays null and the label
    // shows the name instead.
    if (const auto bytes = core::decodeImageB64(_model.image(which)))
        image.loadFromData(*bytes);
    if (!image.isNull() && _model.hasImage(which)) {
        // The picture is fitted inside 110 by 64 with its proportions kept: 500 by 250 becomes 110
        // by 55, and 400 by 400 becomes 64 by 64.
        preview->setPixmap(QPixmap::fromImage(image.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
        preview->setText(docImageLabel(which));
        kit::setRole(preview, QStringLiteral("muted"));
    }
    line->addWidget(preview);
    line->addStretch(1);
    // The lambda holds key by reference, so it may be called only while this function runs. Its
    // buttons follow the stretch and therefore sit at the right edge.
    const auto tool = [row, line, &key](const char *name, const char *icon, const QString &tip) {
        QToolButton *b = new QToolButton(row);
        b->setObjectName(QString::fromLatin1(name) + key);
        b->setIcon(materialIcon(QString::fromLatin1(icon), row->palette().color(QPalette::ButtonText)));
        b->setToolTip(tip);
        b->setMinimumSize(kit::kTouchTarget, kit::kTouchTarget);
        line->addWidget(b);
        return b;
    };
    QPointer<DocSettingsScreen> self(this);
    // Only the signature can be drawn; the stamp is always a picked picture.
    if (which == DocImage::Signature) {
        connect(tool("docImageDraw-", "draw", QStringLiteral("ແຕ້ມໃນຈໍ")), &QToolButton::clicked, this,
                [self] { base::spawn(self->drawSignature(), QStringLiteral("document settings: draw the signature")); });
    }
    connect(tool("docImageUpload-", "upload", QStringLiteral("ເລືອກຮູບ")), &QToolButton::clicked, this,
            [self, which] { base::spawn(self->pickImage(which), QStringLiteral("document settings: pick a picture")); });
    if (_model.hasImage(which)) {
        QToolButton *del = tool("docImageDelete-", "delete", QStringLiteral("ລຶບ"));
        kit::setRole(del, QStringLiteral("errorText"));
        // Clears the picture in the model only. The saved one stays until save() writes the empty
        // text over it.
        connect(del, &QToolButton::clicked, this, [this, which] {
            _model.setImage(which, QString());
            refreshImages();
        });
    }
    return row;
}

void DocSettingsScreen::refreshImages()
{
    auto *rows = static_cast<QVBoxLayout *>(_imageRows->layout());
    kit::clearLayout(rows); // the delete button's own row goes once its click is over
    rows->addWidget(imageRow(DocImage::Signature));
    rows->addWidget(imageRow(DocImage::Stamp));
}

// Opens the pad and returns; the drawing arrives later through the pad's finished signal. Without
// a navigator there is nowhere to show the pad, so nothing happens.
QCoro::Task<> DocSettingsScreen::drawSignature()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        co_return;
    QPointer<DocSettingsScreen> self(this);
    auto *pad = new SignaturePadScreen;
    connect(pad, &SignaturePadScreen::finished, this, [self](std::optional<QString> signature) {
        // No result or an empty one leaves the present signature alone, so leaving the pad without
        // drawing does not erase it.
        if (!self || !signature || signature->isEmpty())
            return;
        self->_model.setImage(DocImage::Signature, *signature);
        self->refreshImages();
    });
    nav->push(pad);
    co_return;
}

QCoro::Task<> DocSettingsScreen::pickImage(DocImage which)
{
    if (!_pickers)
        co_return;
    QPointer<DocSettingsScreen> self(this);
    // The picker is held by a local of the coroutine, so it lives across the wait for the user's
    // choice.
    std::shared_ptr<data::ImagePicker> picker = _pickers(this);
    if (!picker)
        co_return;
    auto pick = picker->pickImage(data::PickSource::Gallery);
    const std::optional<data::PickedFile> file = co_await pick;
    // The page may have been destroyed during the wait, so from here on members are reached
    // through the guarded pointer. No file means the user chose nothing.
    if (!self || !file)
        co_return;
    if (self->_model.takePicked(which, file->bytes))
        self->refreshImages();
}

void DocSettingsScreen::save()
{
    if (_closed)
        return;
    _model.save();
    showMessageBar(this, QStringLiteral("✅ ບັນທຶກຕັ້ງຄ່າເອກະສານແລ້ວ"), MessageKind::Success, 4000);
    // The flag is set before the signal, so a handler that calls save() again or triggers the back
    // button gets no second closing.
    _closed = true;
    Q_EMIT closed();
    // A handler of closed() may already have taken the page off, and the check for the top keeps
    // the page beneath from being popped instead. The page is still used here, so a handler must
    // not delete it at once.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

} // namespace ui::documents

#include "moc_doc_settings_screen.cpp"
