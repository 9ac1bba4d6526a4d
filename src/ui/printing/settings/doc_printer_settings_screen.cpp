/*
 * Shows the document printer settings as cards over a DocPrinterSettingsModel. The page opens on a
 * loading view; when the model has loaded, the cards are built once and shown. Clicks go to the
 * model, and its changed signal brings them back through follow(), which sets the check marks and
 * texts from the model, so the buttons hold no state of their own. Choosing a printer and printing
 * the test page are coroutines that can outlast the page, so each checks that the page is still
 * there before touching it after a wait.
 */
#include "ui/printing/settings/doc_printer_settings_screen.h"

#include "base/async.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/printing/settings/doc_printer_settings_model.h"
#include "ui/printing/printer_picker_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ui {

DocPrinterSettingsScreen::DocPrinterSettingsScreen(const PrintingServices &services, QWidget *parent)
    : QWidget(parent)
    , _model(new DocPrinterSettingsModel(services, this))
{
    setObjectName(QStringLiteral("docPrinterSettingsScreen"));
    _stack = makeLoadingPage(this, QStringLiteral("doc-settings-back"), QStringLiteral("ເຄື່ອງພິມເອກະສານ A4 / A5"),
            QStringLiteral("doc-settings-loading"));

    connect(_model, &DocPrinterSettingsModel::loaded, this, &DocPrinterSettingsScreen::onLoaded);
    connect(_model, &DocPrinterSettingsModel::changed, this, &DocPrinterSettingsScreen::follow);
    // Loading waits for the next turn of the event loop, after the constructor has returned. With
    // the page as context, the timer's call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (isMounted(this))
            _model->load();
    });
}

QWidget *DocPrinterSettingsScreen::card(const QString &title, const QString &icon, QWidget *parent)
{
    // The result is always a kit::Card, which is why buildContent() can cast it back statically to
    // reach body().
    auto *c = new kit::Card(parent, kit::Card::Look::Outlined);
    auto *head = new QHBoxLayout;
    auto *glyph = new QLabel(materialGlyph(icon), c);
    glyph->setFont(materialFont(22));
    kit::setRole(glyph, QStringLiteral("accent"));
    head->addWidget(glyph);
    head->addWidget(new kit::LaoLabel(title, kit::Tone::Strong, c), 1);
    c->body()->addLayout(head);
    return c;
}

QPushButton *DocPrinterSettingsScreen::choice(const QString &key, const QString &title,
        const QString &explanation, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(key);
    button->setCheckable(true);
    kit::setRole(button, QStringLiteral("featureTile"));
    auto *column = new QVBoxLayout(button);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(2);
    auto *t = new kit::LaoLabel(title, kit::Tone::Strong, button);
    auto *e = new kit::LaoLabel(explanation, kit::Tone::Caption, button);
    // buildContent() finds the subtitle by this derived name: the key "doc-mode-direct" gives
    // "doc-mode-direct-subtitle".
    e->setObjectName(key + QStringLiteral("-subtitle"));
    // The labels cover the button, so they must let the mouse through for a click on the text to
    // reach it.
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    e->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(t);
    column->addWidget(e);
    return button;
}

// Runs after the model has loaded, so the texts taken from it here are already the stored ones.
// The check marks are not set here but by follow().
QWidget *DocPrinterSettingsScreen::buildContent()
{
    auto *scroll = new QScrollArea(_stack);
    scroll->setObjectName(QStringLiteral("doc-settings-content"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // It has no parent at first; setWidget() at the end hands it to the scroll area, which then
    // owns it.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(12);

    auto *info = new kit::LaoLabel(QStringLiteral("ໃຊ້ກັບ ໃບສະເໜີ/ແຈ້ງໜີ້ A4 · ໃບຮັບງານ A5 · ແຄັດຕາລັອກ · ປ້າຍ A4 · ໃບສັ່ງຊື້ · QR ໂຕະ\n"
                                                  "ແຍກຈາກເຄື່ອງພິມບິນຄວາມຮ້ອນ — ໃບບິນຂາຍຍັງພິມຄືເກົ່າ\n"
                                                  "ຄອມ: ເລືອກໃຫ້ຖາມທຸກຄັ້ງ ຫຼື ສົ່ງກົງໄປເຄື່ອງພິມ A4 ທີ່ເລືອກໄວ້"),
            kit::Tone::Body, body);
    info->setObjectName(QStringLiteral("doc-info"));
    kit::setRole(info, QStringLiteral("tintCard"));
    info->setContentsMargins(12, 10, 12, 10);
    column->addWidget(info);

    auto *how = static_cast<kit::Card *>(card(QStringLiteral("ວິທີພິມ"), QStringLiteral("print"), body));
    QPushButton *ask = choice(QStringLiteral("doc-mode-ask"), QStringLiteral("ຖາມທຸກຄັ້ງ"),
            QStringLiteral("ເປີດໜ້າຕ່າງພິມ ເລືອກເຄື່ອງພິມ ຫຼື ບັນທຶກ PDF"), how);
    QPushButton *direct = choice(QStringLiteral("doc-mode-direct"), QStringLiteral("ສົ່ງກົງໄປເຄື່ອງທີ່ເລືອກ"),
            _model->directExplanation(), how);
    _ask = ask;
    _direct = direct;
    // Kept because this subtitle changes with the chosen printer, while the other choices have
    // fixed explanations.
    _directSubtitle = direct->findChild<QLabel *>(QStringLiteral("doc-mode-direct-subtitle"));
    connect(ask, &QPushButton::clicked, this, [this] { _model->setAsk(); });
    connect(direct, &QPushButton::clicked, this, &DocPrinterSettingsScreen::onDirect);
    how->body()->addWidget(ask);
    how->body()->addWidget(direct);
    _pick = kit::makeButton(kit::ButtonKind::Secondary, _model->pickLabel(), how);
    _pick->setObjectName(QStringLiteral("doc-pick"));
    _pick->setIcon(materialIcon(QStringLiteral("search"), AppColors::primaryDark()));
    // A click handler can't await, so the coroutine is spawned on its own with a name to identify
    // it.
    connect(_pick, &QPushButton::clicked, this, [this] { base::spawn(pick(), QStringLiteral("document printer picker")); });
    how->body()->addWidget(_pick);
    column->addWidget(how);

    auto *sheet = static_cast<kit::Card *>(card(QStringLiteral("ໃບຮັບງານ A5 (ບິນພັກ)"), QStringLiteral("description"), body));
    for (const DocPrinterSettingsModel::PaperChoice &c : DocPrinterSettingsModel::paperChoices()) {
        QPushButton *b = choice(QStringLiteral("doc-paper-") + c.word, c.title, c.explanation, sheet);
        const QString word = c.word;
        connect(b, &QPushButton::clicked, this, [this, word] { _model->setPaper(word); });
        // Filed under the stored word so that follow() can compare each key with the model's
        // paper.
        _papers.insert(word, b);
        sheet->body()->addWidget(b);
    }
    column->addWidget(sheet);

    auto *testCard = static_cast<kit::Card *>(card(QStringLiteral("ທົດສອບ"), QStringLiteral("checklist"), body));
    testCard->body()->addWidget(new kit::LaoLabel(QStringLiteral("ພິມໜ້າທົດສອບ A4 — ກອບຕ້ອງຫ່າງຂອບເຈ້ຍ 10mm ທຸກດ້ານ"),
            kit::Tone::Body, testCard));
    auto *testButton = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ພິມທົດສອບ A4"), testCard);
    testButton->setObjectName(QStringLiteral("doc-test-print"));
    testButton->setIcon(materialIcon(QStringLiteral("print"), AppColors::onFill()));
    connect(testButton, &QPushButton::clicked, this, [this] { base::spawn(test(), QStringLiteral("document test page")); });
    testCard->body()->addWidget(testButton);
    column->addWidget(testCard);
    column->addStretch();

    scroll->setWidget(body);
    return scroll;
}

void DocPrinterSettingsScreen::onLoaded()
{
    // Each loaded signal builds and adds a new content widget, so the model is to be loaded once
    // per page.
    QWidget *content = buildContent();
    _stack->addWidget(content);
    _stack->setCurrentWidget(content);
    follow();
}

void DocPrinterSettingsScreen::follow()
{
    // A change may arrive before the content exists; there is nothing to update then.
    if (!_ask)
        return;
    // Anything other than "direct" counts as asking, so an unknown stored mode still leaves
    // exactly one of the two checked.
    kit::selectChip(_ask, _model->mode() != u"direct");
    kit::selectChip(_direct, _model->mode() == u"direct");
    if (auto *subtitle = qobject_cast<kit::LaoLabel *>(_directSubtitle))
        subtitle->setWrappedText(_model->directExplanation());
    _pick->setText(_model->pickLabel());
    // At most one paper is checked; a stored word that matches none of the choices leaves them all
    // unchecked.
    for (auto it = _papers.begin(); it != _papers.end(); ++it)
        kit::selectChip(it.value(), it.key() == _model->paper());
}

void DocPrinterSettingsScreen::onDirect()
{
    // A checkable button toggles itself before clicked is emitted. With no printer chosen, the
    // model refuses and emits nothing, so follow() has to be called by hand to uncheck "direct",
    // and the picker opens to supply the printer. Once one is picked, choosePrinter() sets the
    // mode as well.
    if (!_model->setDirect()) {
        follow(); // the click's own check mark goes back
        base::spawn(pick(), QStringLiteral("document printer picker"));
    }
}

// Lets the user choose the document printer in up to two dialogs: the list, then a confirmation if
// the choice is the receipt printer. Nothing is stored until both are passed, so leaving either
// one keeps the old printer and mode.
QCoro::Task<> DocPrinterSettingsScreen::pick()
{
    // Taken before the first wait, because afterwards `this` may be gone and only the guarded
    // pointer can tell.
    QPointer<DocPrinterSettingsScreen> self(this);
    // Asked of the system at each press, so a printer installed since the last try can turn up.
    const QStringList names = _model->printers();
    if (names.isEmpty()) {
        ActionDialogOptions o;
        o.closeLabel = QStringLiteral("ເຂົ້າໃຈແລ້ວ");
        o.color = AppColors::warningDark(); // amber, lighter in the dark theme
        showActionDialog(this, QStringLiteral("print_disabled"),
                QStringLiteral("ຕິດຕັ້ງໄດເວີຂອງເຄື່ອງພິມ A4/A5 ກ່ອນ — ແລ້ວກົດຄົ້ນຫາອີກຄັ້ງ"),
                QStringLiteral("ບໍ່ພົບເຄື່ອງພິມໃນເຄື່ອງນີ້"), o);
        co_return;
    }
    QList<PrinterPickerDialog::Row> rows;
    for (const QString &name : names) {
        PrinterPickerDialog::Row row{name, QStringLiteral("print"), AppColors::brandOrange()};
        // The receipt printer stays selectable but looks different and carries a note, so the user
        // is warned before tapping it.
        if (_model->isReceiptPrinter(name)) {
            row.icon = QStringLiteral("receipt");
            row.iconColor = AppColors::textMuted();
            row.note = QStringLiteral("ນີ້ແມ່ນເຄື່ອງພິມບິນ (ຄວາມຮ້ອນ)");
        }
        row.checked = name == _model->printerName();
        rows.append(row);
    }
    auto *picker = new PrinterPickerDialog(QStringLiteral("ເລືອກເຄື່ອງພິມເອກະສານ"), rows);
    // The name outlives the dialog, which deletes itself once it has finished.
    auto picked = std::make_shared<QString>();
    // The slot fills the shared string before the dialog finishes, so the name is there when the
    // wait below ends.
    connect(picker, &PrinterPickerDialog::picked, picker, [picked](const QString &name) { *picked = name; });
    if (!picker->open(this))
        co_return;
    co_await dialogResult(QPointer<ModalDialog>(picker));
    // An empty name means the list was closed without a choice.
    if (!self || !isMounted(self) || picked->isEmpty())
        co_return;
    // A4 pages sent to the receipt printer come out small on its roll, so this choice needs a
    // second yes.
    if (self->_model->isReceiptPrinter(*picked)) {
        ActionDialogOptions o;
        o.actionLabel = QStringLiteral("ເລືອກ");
        o.closeLabel = QStringLiteral("ບໍ່");
        ActionDialog *ask = showActionDialog(self, QStringLiteral("receipt_long"),
                QStringLiteral("ເຄື່ອງນີ້ຕັ້ງເປັນເຄື່ອງພິມບິນຄວາມຮ້ອນຢູ່ ໃບ A4 ຈະອອກເປັນແຜ່ນນ້ອຍໃນມ້ວນເຈ້ຍ.\nເລືອກແທ້ບໍ?"),
                QStringLiteral("ເລືອກເຄື່ອງພິມບິນ?"), o);
        const bool yes = co_await dialogResult(QPointer<ModalDialog>(ask));
        // The page can also go away during this second wait, so it is checked again before the
        // model is used.
        if (!yes || !self || !isMounted(self))
            co_return;
    }
    // Emits changed, and follow() then updates the subtitle, the button text and the check marks.
    self->_model->choosePrinter(*picked);
}

QCoro::Task<> DocPrinterSettingsScreen::test()
{
    QPointer<DocPrinterSettingsScreen> self(this);
    try {
        // Success shows nothing on the page; only a failure opens a dialog.
        co_await _model->printTestPage();
    } catch (const std::exception &e) {
        // With the page gone there is nowhere to show the error, so it is dropped.
        if (!self || !isMounted(self))
            co_return;
        ActionDialogOptions o;
        o.closeLabel = QStringLiteral("ຕົກລົງ");
        o.color = AppColors::errorRed();
        o.detail = errorText(e);
        showActionDialog(self, QStringLiteral("print_disabled"), QStringLiteral("ກວດວ່າເຄື່ອງພິມເປີດຢູ່ ແລະ ມີເຈ້ຍ"),
                QStringLiteral("ພິມບໍ່ໄດ້"), o);
    }
}

} // namespace ui

#include "moc_doc_printer_settings_screen.cpp"
