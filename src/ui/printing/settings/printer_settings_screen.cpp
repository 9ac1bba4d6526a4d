/*
 * Builds the printer settings page and keeps it in step with its model. The constructor lays out
 * the cards and then starts the two loads from the event loop. After that control runs in a
 * circle: a click calls the model, the model signals a change, and refresh() repaints the widgets
 * from the model's fields. The network fields stand apart and are filled only on their own signal.
 * Host and device rows are rebuilt only when what they show has changed. The picker coroutines
 * open a dialog, wait for its answer and return to the page only if it still exists.
 */
#include "ui/printing/settings/printer_settings_screen.h"

#include "base/async.h"
#include "base/error.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/printing/settings/printer_settings_model.h"
#include "ui/printing/settings/puqu_pickers.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

#include <memory>

namespace ui {

namespace {

// An icon is a character of the icon font, so text and font belong together: in another font the
// same character would not show the icon. Later code can swap the icon by setting the text alone,
// as showRole() does.
QLabel *glyph(const QString &name, QWidget *parent, int size = 22)
{
    auto *label = new QLabel(materialGlyph(name), parent);
    label->setFont(materialFont(size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A line one pixel high that takes its colour from the style role.
QWidget *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    kit::setRole(line, QStringLiteral("divider"));
    return line;
}

// A bold title with a mark at its end (shown when set).
QHBoxLayout *headerRow(const QString &icon, const QString &title, QWidget *parent, QLabel **mark = nullptr)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(glyph(icon, parent, 20));
    row->addWidget(new kit::LaoLabel(title, kit::Tone::Strong, parent), 1);
    // Cards that have nothing to confirm pass no pointer and get no mark. For the others the
    // caller keeps the label, and refresh() shows or hides it.
    if (mark) {
        *mark = glyph(QStringLiteral("check_circle"), parent, 18);
        kit::setRole(*mark, QStringLiteral("success"));
        row->addWidget(*mark);
    }
    return row;
}

kit::LaoLabel *wrapped(const QString &text, kit::Tone tone, QWidget *parent)
{
    auto *label = new kit::LaoLabel(text, tone, parent);
    label->setWordWrap(true);
    return label;
}

// refresh() runs on every change of the model, mostly with the same tones as before, so a label
// that already has the wanted role is left alone.
void setToneIfChanged(QLabel *label, kit::Tone tone)
{
    if (kit::roleOf(label) != kit::toneRole(tone))
        kit::setTone(label, tone);
}

// A role line's value: the device's name or address, or that none is chosen.
void showRole(QLabel *value, QLabel *mark, const std::optional<core::PairedPrinter> &device)
{
    // The missing printer is marked by the error tone on the text, while its cross is only muted.
    // Text, icon and both tones are set on every call, so the row can go from chosen to not chosen
    // and back.
    setWrappedText(value, device ? PrinterSettingsModel::deviceText(*device) : QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກ"));
    setToneIfChanged(value, device ? kit::Tone::Success : kit::Tone::Error);
    mark->setText(materialGlyph(device ? QStringLiteral("check_circle") : QStringLiteral("cancel")));
    setToneIfChanged(mark, device ? kit::Tone::Success : kit::Tone::Muted);
}

} // namespace

// The model is made in the initializer list because the builders below connect buttons to it. The
// builders in turn fill the widget members that refresh() uses without a null check, so refresh()
// and the model's signals come in only after the last builder.
PrinterSettingsScreen::PrinterSettingsScreen(const PrintingServices &services, QWidget *parent, PrinterPermissions *permissions)
    : QWidget(parent)
    , _model(new PrinterSettingsModel(services, permissions, this))
{
    setObjectName(QStringLiteral("printerSettingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const PageBar bar = makePageBar(this, QStringLiteral("printerSettingsBack"), QStringLiteral("ຕັ້ງຄ່າເຄື່ອງພິມ Bluetooth"));
    bar.bar->setObjectName(QStringLiteral("printerSettingsHeader"));
    bar.title->setObjectName(QStringLiteral("printerSettingsTitle"));
    _reload = new QToolButton(bar.bar);
    _reload->setObjectName(QStringLiteral("printer-reload"));
    _reload->setToolTip(QStringLiteral("ໂຫຼດໃໝ່"));
    _reload->setText(materialGlyph(QStringLiteral("refresh")));
    _reload->setFont(materialFont(22));
    _reload->setAutoRaise(true);
    kit::setRole(_reload, QStringLiteral("barActionIcon"));
    connect(_reload, &QToolButton::clicked, this, &PrinterSettingsScreen::reload);
    bar.row->addWidget(_reload);
    layout->addWidget(bar.bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("printer-settings-content"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent yet; the scroll area takes ownership in setWidget() below. The cards are made
    // as children of this widget, so they scroll with it and are deleted with it.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(10);
    column->addWidget(buildStatusCard(body));
    column->addWidget(buildOtherMethods(body));
    column->addWidget(buildRelayCard(body));
    column->addWidget(buildDensityCard(body));
    column->addWidget(buildTile(body, QStringLiteral("tile-doc-printer"), QStringLiteral("description"),
            QStringLiteral("ເຄື່ອງພິມເອກະສານ A4 / A5"),
            QStringLiteral("ໃບສະເໜີ · ແຈ້ງໜີ້ · ໃບຮັບງານ A5 (ພິມລົງ A4 ໄດ້) · ພິມທົດສອບ"), pages::docPrinterSettings));
    column->addWidget(buildTile(body, QStringLiteral("tile-label-printer"), QStringLiteral("qr_code"),
            QStringLiteral("ເຄື່ອງພິມບາໂຄດ / ສະຕິກເກີ"), QStringLiteral("ຂະໜາດເຈ້ຍ (1–4 ດວງ) · ເລືອກເຄື່ອງພິມ · ພິມທົດສອບ"),
            pages::labelPrinterSettings));

    auto *paired = new QHBoxLayout;
    paired->setSpacing(8);
    paired->addWidget(glyph(QStringLiteral("bluetooth"), body, 20));
    paired->addWidget(new kit::LaoLabel(QStringLiteral("ອຸປະກອນທີ່ຈັບຄູ່ໄວ້ (Paired)"), kit::Tone::Strong, body));
    _pairedCount = new QLabel(body);
    _pairedCount->setObjectName(QStringLiteral("paired-count"));
    kit::setRole(_pairedCount, QStringLiteral("countBadge"));
    paired->addWidget(_pairedCount);
    paired->addStretch();
    _pairedBusy = new QProgressBar(body);
    _pairedBusy->setObjectName(QStringLiteral("paired-busy"));
    // An empty range makes the bar a moving busy indicator without a percentage.
    _pairedBusy->setRange(0, 0);
    _pairedBusy->setTextVisible(false);
    _pairedBusy->setFixedSize(24, 6);
    paired->addWidget(_pairedBusy);
    _pairedReload = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("↻ ໂຫຼດໃໝ່"), body);
    _pairedReload->setObjectName(QStringLiteral("paired-reload"));
    connect(_pairedReload, &QPushButton::clicked, this, &PrinterSettingsScreen::reload);
    paired->addWidget(_pairedReload);
    column->addLayout(paired);

    // Stays an empty place in the column. rebuildDevices() puts one widget into it, holding the
    // spinner, the empty notice or the cards, and swaps that widget as a whole.
    _deviceColumn = new QVBoxLayout;
    _deviceColumn->setSpacing(8);
    column->addLayout(_deviceColumn);
    column->addStretch();
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    connect(_model, &PrinterSettingsModel::changed, this, &PrinterSettingsScreen::refresh);
    connect(_model, &PrinterSettingsModel::fieldsChanged, this, &PrinterSettingsScreen::fillFields);
    connect(_model, &PrinterSettingsModel::qrReportReady, this, &PrinterSettingsScreen::showQrReport);
    connect(_model, &PrinterSettingsModel::printFailed, this, &PrinterSettingsScreen::showPrintFailed);
    // A test can end while the page is no longer mounted, and then there is no place to show its
    // message.
    connect(_model, &PrinterSettingsModel::message, this, [this](const QString &text, bool failed) {
        if (isMounted(this))
            showMessageBar(this, text, failed ? MessageKind::Error : MessageKind::Info);
    });
    // Paints the model's initial values, so no label stays blank until the load. The folding
    // sections stay closed here, because no busy refresh has been seen yet.
    refresh();
    // Opening loads the printers as well as the relay roles, so the fields that the cards
    // save show what is stored before anything can be saved.
    QTimer::singleShot(0, this, [this] {
        // The timer is bound to the page, so a page deleted before the event loop turns never gets
        // here. This check covers a page that still exists but is not mounted.
        if (!isMounted(this))
            return;
        // The two loads are started one after the other and neither waits for the other's result,
        // so a slow relay answer does not hold up the printers.
        base::spawn(_model->loadRelay(), QStringLiteral("relay settings"));
        reload();
    });
}

// Creates the labels with empty texts and keeps them in members; refresh() fills them in. The card
// shows the connection first, then the two printer roles, then the test buttons.
QWidget *PrinterSettingsScreen::buildStatusCard(QWidget *parent)
{
    auto *card = new kit::Card(parent);
    card->setObjectName(QStringLiteral("printer-status"));
    QVBoxLayout *v = card->body();
    _netBox = wrapped(QString(), kit::Tone::Success, card);
    _netBox->setObjectName(QStringLiteral("net-box"));
    v->addWidget(_netBox);
    _btLine = new kit::LaoLabel(QString(), kit::Tone::Muted, card);
    _btLine->setObjectName(QStringLiteral("bt-line"));
    v->addWidget(_btLine);
    v->addWidget(divider(card));

    // Builds one role line and hands the value label and the mark back through the pointers. The
    // mark is created but not yet placed: the caller adds it to the returned row, so the receipt
    // line can put its language chip in front of it.
    auto roleRow = [card, v](const QString &icon, const QString &label, const QString &key, QLabel **value,
                           QLabel **mark) -> QHBoxLayout * {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(glyph(icon, card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new kit::LaoLabel(label, kit::Tone::Caption, card));
        *value = new kit::LaoLabel(QString(), kit::Tone::Error, card);
        (*value)->setObjectName(key);
        texts->addWidget(*value);
        row->addLayout(texts, 1);
        *mark = glyph(QStringLiteral("cancel"), card, 20);
        v->addLayout(row);
        return row;
    };
    QHBoxLayout *main = roleRow(QStringLiteral("receipt_long"), QStringLiteral("ເຄື່ອງພິມຮັບເງິນ (ລູກຄ້າ)"),
            QStringLiteral("main-value"), &_mainValue, &_mainMark);
    // Made without text, as the label depends on the stored language. refresh() sets it and hides
    // the chip while no receipt printer is chosen.
    _proto = kit::makeChip(QStringLiteral("main-proto"), QString(), card);
    connect(_proto, &QPushButton::clicked, this, [this] { base::spawn(pickProto(), QStringLiteral("printer language")); });
    main->addWidget(_proto);
    main->addWidget(_mainMark);
    // Sits directly under the receipt printer's line, as its settings belong to that printer.
    // refresh() shows it only when a receipt printer is chosen and speaks PUQU.
    _puqu = new PuquPickers(_model, card);
    v->addWidget(_puqu);
    QHBoxLayout *kitchen = roleRow(QStringLiteral("soup_kitchen"), QStringLiteral("ເຄື່ອງພິມໃບສັ່ງ (ຄົວ)"),
            QStringLiteral("kitchen-value"), &_kitchenValue, &_kitchenMark);
    kitchen->addWidget(_kitchenMark);

    _testPrint = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ທົດສອບພິມໃບບິນ (Test Print)"), card);
    _testPrint->setObjectName(QStringLiteral("test-print"));
    connect(_testPrint, &QPushButton::clicked, this,
            [this] { base::spawn(_model->testPrint(), QStringLiteral("receipt printer test")); });
    v->addWidget(_testPrint);
    // Shown only for printers that do not speak PUQU; refresh() hides it otherwise.
    _testQr = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("🧪 ທົດສອບ QR (ພິມ 4 ແບບ)"), card);
    _testQr->setObjectName(QStringLiteral("test-qr"));
    connect(_testQr, &QPushButton::clicked, this, [this] { base::spawn(_model->testQr(), QStringLiteral("QR test")); });
    v->addWidget(_testQr);
    return card;
}

// A folding section with two inner cards, one for the system printer and one for the network
// printer. The header is a checkable button whose checked state is the open state, so code opens
// the section by checking the header and never by showing the body directly.
QWidget *PrinterSettingsScreen::buildOtherMethods(QWidget *parent)
{
    auto *card = new kit::Card(parent);
    QVBoxLayout *v = card->body();
    _otherHeader = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ເຊື່ອມຕໍ່ແບບອື່ນ (USB / LAN / WiFi)"), card);
    _otherHeader->setObjectName(QStringLiteral("other-methods"));
    _otherHeader->setCheckable(true);
    v->addWidget(_otherHeader);
    _otherSubtitle = new kit::LaoLabel(QString(), kit::Tone::Muted, card);
    _otherSubtitle->setObjectName(QStringLiteral("other-methods-subtitle"));
    v->addWidget(_otherSubtitle);

    _otherBody = new QWidget(card);
    _otherBody->setObjectName(QStringLiteral("other-methods-body"));
    auto *inner = new QVBoxLayout(_otherBody);
    inner->setContentsMargins(0, 8, 0, 8);
    inner->setSpacing(8);
    // toggled comes for a click as well as for setChecked(), which lets refresh() open the section
    // through the same path as the user.
    connect(_otherHeader, &QPushButton::toggled, _otherBody, &QWidget::setVisible);

    // The system printer.
    auto *win = new kit::Card(_otherBody, kit::Card::Look::Outlined);
    win->body()->addLayout(headerRow(QStringLiteral("usb"), QStringLiteral("ເຄື່ອງພິມພ໌ Windows (USB)"), win, &_winCheck));
    win->body()->addWidget(wrapped(QStringLiteral("ຕໍ່ USB → ຕິດຕັ້ງໄດຣເວີ → ເລືອກເຄຣື່ອງພິມພ໌ທີ່ນີ່ (ໄມ່ຕ້ອງໃຊ້ Bluetooth)"),
            kit::Tone::Caption, win));
    _winUsing = new kit::LaoLabel(QString(), kit::Tone::Body, win);
    _winUsing->setObjectName(QStringLiteral("win-printer-using"));
    kit::setRole(_winUsing, QStringLiteral("tintCard"));
    win->body()->addWidget(_winUsing);
    // The button is a local, as nothing changes it later. Its task may wait long for the dialog,
    // so it runs detached under a name.
    auto *pick = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເລືອກເຄຣື່ອງພິມພ໌"), win);
    pick->setObjectName(QStringLiteral("win-printer-pick"));
    connect(pick, &QPushButton::clicked, this, [this] { base::spawn(pickWinPrinter(), QStringLiteral("system printer")); });
    auto *winTest = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ທົດສອບພິມພ໌"), win);
    winTest->setObjectName(QStringLiteral("win-printer-test"));
    connect(winTest, &QPushButton::clicked, this,
            [this] { base::spawn(_model->testWinPrint(), QStringLiteral("system printer test")); });
    auto *winButtons = new QHBoxLayout;
    winButtons->addWidget(pick, 1);
    winButtons->addWidget(winTest, 1);
    win->body()->addLayout(winButtons);
    inner->addWidget(win);

    // The network printer.
    auto *net = new kit::Card(_otherBody, kit::Card::Look::Outlined);
    net->body()->addLayout(headerRow(QStringLiteral("lan"), QStringLiteral("ເຄື່ອງພິມຜ່ານ LAN/WiFi (IP)"), net, &_netCheck));
    net->body()->addWidget(wrapped(
            QStringLiteral("ສຳລັບ printer network (Star LAN / Epson / Xprinter WiFi) · ຖ້າຕັ້ງຄ່ານີ້ ຈະພິມຜ່ານ network ກ່ອນ Bluetooth"),
            kit::Tone::Caption, net));
    auto *fields = new QHBoxLayout;
    _ip = new QLineEdit(net);
    _ip->setObjectName(QStringLiteral("net-ip"));
    _ip->setPlaceholderText(QStringLiteral("IP (ເຊັ່ນ 192.168.1.50)"));
    fields->addWidget(_ip, 3);
    _port = new QLineEdit(net);
    _port->setObjectName(QStringLiteral("net-port"));
    _port->setPlaceholderText(QStringLiteral("Port"));
    fields->addWidget(_port, 1);
    net->body()->addLayout(fields);
    // textEdited comes only from the user's typing, not from setText(). So the text that
    // fillFields() writes is not sent back to the model as if it had been typed.
    connect(_ip, &QLineEdit::textEdited, _model, &PrinterSettingsModel::setIpText);
    connect(_port, &QLineEdit::textEdited, _model, &PrinterSettingsModel::setPortText);
    auto *save = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ບັນທຶກ"), net);
    save->setObjectName(QStringLiteral("net-save"));
    connect(save, &QPushButton::clicked, this, [this] { _model->saveNetPrinter(); });
    _netTest = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ທົດສອບພິມ"), net);
    _netTest->setObjectName(QStringLiteral("net-test"));
    connect(_netTest, &QPushButton::clicked, this,
            [this] { base::spawn(_model->testNet(), QStringLiteral("network printer test")); });
    auto *netButtons = new QHBoxLayout;
    netButtons->addWidget(save, 1);
    netButtons->addWidget(_netTest, 1);
    net->body()->addLayout(netButtons);
    // Its text changes between the search and its progress, so refresh() sets it. rebuildHosts()
    // also uses this button to find the card that the host rows belong to.
    _discover = kit::makeButton(kit::ButtonKind::Text, QString(), net);
    _discover->setObjectName(QStringLiteral("lan-discover"));
    connect(_discover, &QPushButton::clicked, this,
            [this] { base::spawn(_model->discoverLan(), QStringLiteral("network printer search")); });
    net->body()->addWidget(_discover);
    // Holds nothing but host rows. rebuildHosts() relies on this: it compares the item count with
    // the number of hosts and empties the whole layout.
    _hosts = new QVBoxLayout;
    net->body()->addLayout(_hosts);
    inner->addWidget(net);

    v->addWidget(_otherBody);
    // Matches the header, which starts unchecked. The body has to be hidden by hand, since toggled
    // is sent only when the state changes.
    _otherBody->setVisible(false);
    return card;
}

// Two switches and the device's name. The switches do not decide their own state for good: a click
// passes the wish to the model, and the next refresh() sets them to what the model holds.
QWidget *PrinterSettingsScreen::buildRelayCard(QWidget *parent)
{
    auto *card = new kit::Card(parent);
    card->setObjectName(QStringLiteral("print-relay"));
    QVBoxLayout *v = card->body();
    v->addLayout(headerRow(QStringLiteral("hub"), QStringLiteral("ສະຖານີພິມ (ພິມຜ່ານເຄື່ອງອື່ນໃນຮ້ານ)"), card));
    v->addWidget(wrapped(QStringLiteral("ເຄື່ອງທີ່ບໍ່ມີເຄື່ອງພິມ (iPhone · ເວັບ) ສົ່ງບິນ/ໃບຄົວ ໄປໃຫ້ເຄື່ອງ Android/Windows ທີ່ຕໍ່ເຄື່ອງພິມໄວ້ ພິມແທນ — "
                                        "ໃຊ້ໄດ້ທຸກເຄື່ອງພິມ (Bluetooth · USB · LAN) · ຕ້ອງມີອິນເຕີເນັດ ແລະ ເປີດໜ້າຂາຍຂອງສະຖານີໄວ້"),
            kit::Tone::Caption, card));
    // Builds a title with a caption and a switch at the end, and returns the switch so the caller
    // can keep and connect it.
    auto switchRow = [card, v](const QString &key, const QString &title, const QString &line) {
        auto *row = new QHBoxLayout;
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new kit::LaoLabel(title, kit::Tone::Strong, card));
        texts->addWidget(new kit::LaoLabel(line, kit::Tone::Caption, card));
        row->addLayout(texts, 1);
        auto *toggle = new QCheckBox(card);
        toggle->setObjectName(key);
        row->addWidget(toggle);
        v->addLayout(row);
        return toggle;
    };
    _relaySend = switchRow(QStringLiteral("relay-send"), QStringLiteral("ສົ່ງງານພິມໄປສະຖານີພິມ"), QStringLiteral("ເຄື່ອງນີ້ບໍ່ພິມເອງ"));
    _relayStation = switchRow(QStringLiteral("relay-station"), QStringLiteral("ເຄື່ອງນີ້ເປັນສະຖານີພິມ"),
            QStringLiteral("ພິມງານທີ່ເຄື່ອງອື່ນສົ່ງມາ ອອກເຄື່ອງພິມຂອງເຄື່ອງນີ້"));
    // clicked is used rather than toggled because refresh() calls setChecked(): toggled would
    // answer that by storing the value again. Each switch passes only its own role and
    // std::nullopt for the other.
    connect(_relaySend, &QCheckBox::clicked, this,
            [this](bool on) { base::spawn(_model->setRelay(on, std::nullopt), QStringLiteral("relay role")); });
    connect(_relayStation, &QCheckBox::clicked, this,
            [this](bool on) { base::spawn(_model->setRelay(std::nullopt, on), QStringLiteral("relay role")); });
    auto *name = new QHBoxLayout;
    name->addWidget(glyph(QStringLiteral("badge"), card, 18));
    _relayName = new kit::LaoLabel(QString(), kit::Tone::Body, card);
    _relayName->setObjectName(QStringLiteral("relay-name"));
    name->addWidget(_relayName, 1);
    auto *rename = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ປ່ຽນ"), card);
    rename->setObjectName(QStringLiteral("relay-rename"));
    connect(rename, &QPushButton::clicked, this, [this] { base::spawn(renameRelay(), QStringLiteral("relay name")); });
    name->addWidget(rename);
    v->addLayout(name);
    return card;
}

// Folds like the other connection methods, but its header is a local and not a member. refresh()
// finds it by the name "density-toggle", so the name has to be the same in both places.
QWidget *PrinterSettingsScreen::buildDensityCard(QWidget *parent)
{
    auto *card = new kit::Card(parent);
    _densityCard = card;
    card->setObjectName(QStringLiteral("density-card"));
    QVBoxLayout *v = card->body();
    auto *header = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຄວາມເຂັ້ມການພິມ"), card);
    header->setObjectName(QStringLiteral("density-toggle"));
    header->setCheckable(true);
    v->addWidget(header);
    _densitySubtitle = new kit::LaoLabel(QString(), kit::Tone::Muted, card);
    _densitySubtitle->setObjectName(QStringLiteral("density-subtitle"));
    v->addWidget(_densitySubtitle);
    _densityBody = new QWidget(card);
    auto *inner = new QVBoxLayout(_densityBody);
    inner->setContentsMargins(0, 4, 0, 4);
    inner->addWidget(wrapped(QStringLiteral("ບິນຖືກແປງເປັນດຳສະນິດແລ້ວ ແຕ່ເສັ້ນຕົວໜັງສືນ້ອຍໜາພຽງ 1 ຈຸດ ຈຶ່ງຈາງກ່ອນເມື່ອເຈ້ຍ ຫຼື ຫົວພິມອ່ອນ. "
                                            "ເພີ່ມຄວາມຮ້ອນຫົວພິມຈະດຳຂຶ້ນ"),
            kit::Tone::Caption, _densityBody));
    auto *chips = new QHBoxLayout;
    const QStringList &labels = PrinterSettingsModel::densityLabels();
    // The position in the label list is the density level: the third chip is named "density-2" and
    // stores level 2. The index is captured by value, as the loop variable is gone when the click
    // comes.
    for (int i = 0; i < labels.size(); ++i) {
        QPushButton *chip = kit::makeChip(QStringLiteral("density-%1").arg(i), labels[i], _densityBody);
        connect(chip, &QPushButton::clicked, this, [this, i] { _model->setDensity(i); });
        chips->addWidget(chip);
        // Kept in level order, because refresh() selects the chip whose index equals the level.
        _densityChips << chip;
    }
    chips->addStretch();
    inner->addLayout(chips);
    auto *note = wrapped(QStringLiteral("ເຄື່ອງພິມບາງລຸ່ນບໍ່ຮັບຄຳສັ່ງນີ້. ກົດ 'ພິມໃບທຽບ' ກ່ອນ — ຖ້າທຸກລະດັບເໝືອນກັນ ຫຼື ມີຕົວອັກສອນແປກອອກມາ "
                                         "ໃຫ້ໃຊ້ ຄ່າໂຮງງານ ຕໍ່ໄປ"),
            kit::Tone::Caption, _densityBody);
    kit::setRole(note, QStringLiteral("helpBox"));
    inner->addWidget(note);
    auto *sheet = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ພິມໃບທຽບ 4 ລະດັບ"), _densityBody);
    sheet->setObjectName(QStringLiteral("density-test"));
    sheet->setMinimumHeight(48);
    connect(sheet, &QPushButton::clicked, this,
            [this] { base::spawn(_model->printDensityTest(), QStringLiteral("density sheet")); });
    inner->addWidget(sheet);
    v->addWidget(_densityBody);
    _densityBody->setVisible(false);
    // Connected after the body was hidden, with the header still unchecked, so both start in the
    // closed state.
    connect(header, &QPushButton::toggled, _densityBody, &QWidget::setVisible);
    return card;
}

// A push button used as a card: it carries a layout with icon, two texts and an arrow, and the
// whole surface is one click target that opens the given page.
QWidget *PrinterSettingsScreen::buildTile(QWidget *parent, const QString &key, const QString &icon,
        const QString &title, const QString &subtitle, PageId<ShopArgs> page)
{
    auto *tile = new QPushButton(parent);
    tile->setObjectName(key);
    kit::setRole(tile, QStringLiteral("routeRow"));
    auto *h = new QHBoxLayout(tile);
    h->setContentsMargins(12, 10, 8, 10);
    h->setSpacing(10);
    QLabel *mark = glyph(icon, tile);
    kit::setRole(mark, QStringLiteral("routeIcon"));
    mark->setFixedSize(40, 40);
    h->addWidget(mark);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new kit::LaoLabel(title, kit::Tone::Strong, tile));
    texts->addWidget(wrapped(subtitle, kit::Tone::Caption, tile));
    h->addLayout(texts, 1);
    QLabel *chevron = glyph(QStringLiteral("chevron_right"), tile, 20);
    kit::setTone(chevron, kit::Tone::Muted);
    h->addWidget(chevron);
    // Without this the labels would be the ones under the mouse, and the button would miss hover
    // and presses over them. The loop reaches only children that exist by now, so a new child has
    // to be added above it.
    for (QWidget *w : tile->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button takes its size hint from its own text, which is empty here, and not from the
    // layout placed on it. The height is therefore reserved by hand: with a line spacing of 20 it
    // is 3 * 20 + 24 = 84, room for a title and a subtitle of two lines.
    tile->setMinimumHeight(3 * fontMetrics().lineSpacing() + 24);
    // The page id is copied into the slot, since the parameter is gone when the click comes.
    connect(tile, &QPushButton::clicked, this, [this, page] {
        Navigator *nav = Navigator::of(this);
        if (!nav)
            return;
        // An exception must not leave a slot and run through Qt's event handling, so a page that
        // cannot be opened ends as a warning in the log and the user stays here.
        try {
            nav->pushPage(page);
        } catch (const std::exception &e) {
            qWarning().noquote() << "printer page:" << base::errorText(e);
        }
    });
    return tile;
}

// Starts the load and returns at once. The reload buttons and the first load after opening come
// through here; progress shows through the model's busy state.
void PrinterSettingsScreen::reload()
{
    base::spawn(_model->load(), QStringLiteral("printer load"));
}

// Unlike reload(), this can be awaited, so the caller learns when the load is over. While the
// model is busy, with a load or a test print, it finishes at once and starts nothing.
QCoro::Task<> PrinterSettingsScreen::refreshGesture()
{
    if (_model->busy())
        co_return;
    co_await _model->load();
}

// Kept out of refresh() so that a change elsewhere, such as a finished test, does not write into a
// field and move the cursor while the user is typing.
void PrinterSettingsScreen::fillFields()
{
    _ip->setText(_model->ipText());
    _port->setText(_model->portText());
}

// Sets every changing part of the page from the model and does not ask what has changed. It may
// therefore be called at any time and any number of times once the page is built. The only state
// it keeps itself are the flags that open the two folding sections once.
void PrinterSettingsScreen::refresh()
{
    const PrinterSettingsModel &m = *_model;
    const bool busy = m.busy();
    _reload->setEnabled(!busy);

    _netBox->setVisible(m.netActive());
    setWrappedText(_netBox, QStringLiteral("ກຳລັງໃຊ້ເຄື່ອງພິມ Network (") + m.ipText().trimmed()
            + QStringLiteral(") — ພິມທຸກຢ່າງຜ່ານ network ອັດຕະໂນມັດ ບໍ່ຕ້ອງເລືອກ Bluetooth ຂ້າງລຸ່ມ"));
    // Three cases in this order: a Bluetooth connection wins, then an active network printer
    // explains why Bluetooth is unused, and only without both does the line say that nothing is
    // connected yet.
    setWrappedText(_btLine, QStringLiteral("● ")
            + (m.btConnected() ? QStringLiteral("Bluetooth: ເຊື່ອມຕໍ່ຢູ່")
                    : m.netActive() ? QStringLiteral("Bluetooth: ບໍ່ໄດ້ໃຊ້ (ໃຊ້ Network ແທນ)")
                                    : QStringLiteral("Bluetooth: ຍັງບໍ່ໄດ້ເຊື່ອມຕໍ່")));
    setToneIfChanged(_btLine, m.btConnected() ? kit::Tone::Success : kit::Tone::Muted);
    showRole(_mainValue, _mainMark, m.mainDevice());
    showRole(_kitchenValue, _kitchenMark, m.kitchenDevice());
    // Both conditions are needed: the language alone says nothing while no receipt printer is
    // chosen.
    _puqu->setVisible(m.mainDevice().has_value() && m.mainIsPuqu());
    _puqu->refresh();
    _testPrint->setEnabled(!busy);
    _testQr->setVisible(!m.mainIsPuqu());
    _testQr->setEnabled(!busy);
    _netTest->setEnabled(!busy);
    _proto->setVisible(m.mainDevice().has_value());
    _proto->setText(m.mainIsPuqu() ? QStringLiteral("PUQU ▾") : QStringLiteral("ESC/POS ▾"));
    kit::selectChip(_proto, m.mainIsPuqu());

    // The other ways of connecting open by themselves once, when the first load finds them set.
    const bool configured = m.otherMethodsConfigured();
    setWrappedText(_otherSubtitle, configured ? QStringLiteral("ຕັ້ງຄ່າໄວ້ແລ້ວ — ກົດເພື່ອເບິ່ງ/ແກ້ໄຂ") : QStringLiteral("ບໍ່ໄດ້ໃຊ້ — ກົດເພື່ອຕັ້ງຄ່າ"));
    setToneIfChanged(_otherSubtitle, configured ? kit::Tone::Success : kit::Tone::Muted);
    // Traced from the start: the first refresh is idle but _everBuilt is false, so nothing
    // happens. The refresh while busy sets _everBuilt at the end of this method. The next idle one
    // passes, and the flag is set whether or not the section opens. From then on the user's choice
    // to close it stands.
    if (!_otherOpened && !busy && _everBuilt) {
        _otherOpened = true;
        if (configured)
            _otherHeader->setChecked(true);
    }
    _winCheck->setVisible(!m.winPrinterName().isEmpty());
    // An empty name stands for the system's default printer, so it gets its own text instead of a
    // blank.
    setWrappedText(_winUsing, m.winPrinterName().isEmpty() ? QStringLiteral("ໃຊ້: Default ຂອງ Windows")
                                                    : QStringLiteral("ໃຊ້: ") + m.winPrinterName());
    // Follows the address in the model's text field, not a successful connection: the mark says
    // that an address is given, not that a printer answered.
    _netCheck->setVisible(!m.ipText().trimmed().isEmpty());
    _discover->setEnabled(!m.discovering());
    _discover->setText(m.discovering() ? QStringLiteral("ກຳລັງຄົ້ນຫາໃນ WiFi...") : QStringLiteral("ຄົ້ນຫາເຄື່ອງພິມໃນ WiFi ນີ້"));
    // Cheap to call each time, as it returns early when neither the hosts nor the chosen address
    // differ.
    rebuildHosts();

    _relaySend->setChecked(m.relaySend());
    _relayStation->setChecked(m.relayStation());
    setWrappedText(_relayName, QStringLiteral("ຊື່ເຄື່ອງນີ້: ") + m.relayName());

    _densityCard->setVisible(!m.mainIsPuqu());
    const QStringList &labels = PrinterSettingsModel::densityLabels();
    const int level = m.density();
    // Level 0 is the factory setting and has no "set to" text. The upper bound guards the list
    // access: with four labels, level 2 shows labels[2], while a stored 7 would be shown like
    // level 0.
    setWrappedText(_densitySubtitle, level > 0 && level < labels.size() ? QStringLiteral("ຕັ້ງໄວ້: ") + labels[level]
                                                                 : QStringLiteral("ຄ່າໂຮງງານ — ເປີດອັນນີ້ຖ້າຕົວໜັງສືຈາງ"));
    // Every chip is set, not just the new one, so the one chosen before loses its mark.
    for (int i = 0; i < _densityChips.size(); ++i)
        kit::selectChip(_densityChips[i], i == level);
    // The same one-time opening as above, here for a density other than the factory setting. The
    // header is looked up from the card, which is the parent of the body.
    if (!_densityOpened && !busy && _everBuilt) {
        _densityOpened = true;
        if (level > 0)
            _densityBody->parentWidget()->findChild<QPushButton *>(QStringLiteral("density-toggle"))->setChecked(true);
    }

    _pairedCount->setVisible(!m.devices().isEmpty());
    _pairedCount->setText(QString::number(m.devices().size()));
    // While busy the bar takes the place of the reload button, so a second load cannot be asked
    // for there.
    _pairedBusy->setVisible(busy);
    _pairedReload->setVisible(!busy);
    rebuildDevices();
    if (busy)
        _everBuilt = true; // the next idle refresh follows a load
}

// Shows one row per found host. The rows are made anew as a whole, and only when needed, because
// refresh() calls this on every change and new rows would drop a button the user is just pressing.
void PrinterSettingsScreen::rebuildHosts()
{
    const QString current = _model->ipText().trimmed();
    // The chosen address is part of the comparison because it decides which row has the mark:
    // after a switch from one found host to another the list is the same, but two rows differ. The
    // count makes sure that the layout really holds the rows remembered.
    if (_shownHosts == _model->foundHosts() && _shownHostsFor == current && _hosts->count() == _shownHosts.size())
        return;
    _shownHosts = _model->foundHosts();
    _shownHostsFor = current;
    // takeAt() hands over the layout item, so it is deleted here, but the widget is a child of the
    // card and has to go separately. It is hidden at once and deleted later, since the rebuild may
    // be running inside the click of a button in that very row.
    while (QLayoutItem *item = _hosts->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const QString &host : _shownHosts) {
        // Made as a child of the network card, reached through the search button, so the row
        // appears inside it.
        auto *row = new QWidget(_discover->parentWidget());
        row->setObjectName(QStringLiteral("lan-host-") + host);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(glyph(QStringLiteral("print"), row, 18));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new kit::LaoLabel(host, kit::Tone::Strong, row));
        texts->addWidget(new kit::LaoLabel(QStringLiteral("ເປີດພອດ 9100 (ເຄື່ອງພິມບິນ)"), kit::Tone::Caption, row));
        h->addLayout(texts, 1);
        // The address in use gets a mark in place of the button, so it cannot be chosen a second
        // time.
        if (host == current) {
            QLabel *check = glyph(QStringLiteral("check_circle"), row, 18);
            check->setObjectName(QStringLiteral("lan-check-") + host);
            kit::setRole(check, QStringLiteral("success"));
            h->addWidget(check);
        } else {
            auto *use = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ເລືອກ"), row);
            use->setObjectName(QStringLiteral("lan-use-") + host);
            // The host is copied into the slot; the list it comes from is replaced on the next
            // rebuild.
            connect(use, &QPushButton::clicked, this, [this, host] { _model->useLan(host); });
            h->addWidget(use);
        }
        _hosts->addWidget(row);
    }
}

// Works in two steps. The widgets are built anew only when the list of addresses or the kind of
// notice changes. The chips are then set on every call, so choosing a printer repaints the cards
// without replacing the button that was just clicked.
void PrinterSettingsScreen::rebuildDevices()
{
    const PrinterSettingsModel &m = *_model;
    QList<QString> addresses;
    for (const core::PairedPrinter &d : m.devices())
        addresses << d.address;
    const bool empty = addresses.isEmpty();
    const bool busyEmpty = empty && m.busy();
    // Order counts in this comparison, because cards and devices are later matched by index. The
    // permission is compared only for an empty list, as nothing but the empty notice depends on
    // it: with printers listed, a change there rebuilds nothing.
    const bool same = _devicesWidget && addresses == _shownAddresses && empty == _shownEmpty
            && busyEmpty == _shownBusyEmpty && (!empty || m.permDenied() == _shownDenied);
    if (!same) {
        if (_devicesWidget) {
            // Taken out of the layout and hidden now, so old and new content never stand side by
            // side, but deleted later because this can run inside a click on one of its own
            // buttons.
            _deviceColumn->removeWidget(_devicesWidget);
            _devicesWidget->hide();
            _devicesWidget->deleteLater();
        }
        // These hold plain pointers into the widget that is going away, so they are dropped before
        // new ones are added.
        _deviceCards.clear();
        _shownAddresses = addresses;
        _shownEmpty = empty;
        _shownBusyEmpty = busyEmpty;
        _shownDenied = m.permDenied();
        _devicesWidget = new QWidget(_pairedCount->parentWidget());
        auto *v = new QVBoxLayout(_devicesWidget);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(8);
        // An empty list has two meanings. While the model is busy it may still fill, so a spinner
        // is shown; once idle it is a result, and the notice says what to do.
        if (busyEmpty) {
            auto *spinner = new QProgressBar(_devicesWidget);
            spinner->setObjectName(QStringLiteral("devices-spinner"));
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            v->addWidget(spinner);
        } else if (empty) {
            auto *block = new QWidget(_devicesWidget);
            block->setObjectName(QStringLiteral("devices-empty"));
            auto *b = new QVBoxLayout(block);
            b->setAlignment(Qt::AlignHCenter);
            // Without the permission the list is empty for a reason that pairing cannot cure, so
            // icon, title and hint all switch to the permission text. The flag was remembered
            // above, so a change of it builds the notice anew.
            QLabel *icon = glyph(m.permDenied() ? QStringLiteral("bluetooth_disabled") : QStringLiteral("print_disabled"),
                    block, 56);
            icon->setObjectName(QStringLiteral("devices-empty-icon"));
            kit::setTone(icon, kit::Tone::Muted);
            b->addWidget(icon);
            auto *title = new kit::LaoLabel(m.permDenied() ? QStringLiteral("ບໍ່ໄດ້ຮັບສິດ Bluetooth/Location")
                                                          : QStringLiteral("ບໍ່ພົບເຄື່ອງພິມທີ່ຈັບຄູ່ໄວ້"),
                    kit::Tone::Strong, block);
            title->setObjectName(QStringLiteral("devices-empty-title"));
            title->setAlignment(Qt::AlignCenter);
            b->addWidget(title);
            auto *hint = new kit::LaoLabel(m.permDenied() ? QStringLiteral("ກະລຸນາເປີດສິດໃນ ການຕັ້ງຄ່າ > ແອັບ > Vexlo POS")
                                                         : QStringLiteral("1. ເປີດ Bluetooth ຂອງມືຖື\n"
                                                                          "2. ໄປ ການຕັ້ງຄ່າ Bluetooth ຈັບຄູ່ (Pair) ກັບເຄື່ອງພິມກ່ອນ\n"
                                                                          "3. ກັບມາ ກົດ 'ໂຫຼດໃໝ່' ↻"),
                    kit::Tone::Caption, block);
            hint->setObjectName(QStringLiteral("devices-empty-hint"));
            hint->setAlignment(Qt::AlignCenter);
            b->addWidget(hint);
            auto *again = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("↻ ໂຫຼດໃໝ່"), block);
            again->setObjectName(QStringLiteral("devices-empty-reload"));
            connect(again, &QPushButton::clicked, this, &PrinterSettingsScreen::reload);
            b->addWidget(again, 0, Qt::AlignHCenter);
            v->addWidget(block);
        } else {
            for (int i = 0; i < m.devices().size(); ++i) {
                // A copy, as the slots below keep it for as long as the card lives while the
                // model's list may be replaced by the next load.
                const core::PairedPrinter device = m.devices()[i];
                const QString key = QStringLiteral("device-%1").arg(i);
                auto *card = new kit::Card(_devicesWidget, kit::Card::Look::Outlined);
                card->setObjectName(key);
                auto *top = new QHBoxLayout;
                top->addWidget(glyph(QStringLiteral("print"), card, 26));
                auto *texts = new QVBoxLayout;
                texts->setSpacing(0);
                auto *name = new kit::LaoLabel(device.name.isEmpty() ? QStringLiteral("Unknown") : device.name,
                        kit::Tone::Strong, card);
                name->setObjectName(key + QStringLiteral("-name"));
                texts->addWidget(name);
                texts->addWidget(new kit::LaoLabel(device.address, kit::Tone::Caption, card));
                top->addLayout(texts, 1);
                card->body()->addLayout(top);
                DeviceCard shown;
                auto *chips = new QHBoxLayout;
                // Both chips start without text; the loop at the end of this method labels them
                // according to the roles, for new and for kept cards alike.
                shown.main = kit::makeChip(key + QStringLiteral("-main"), QString(), card);
                shown.kitchen = kit::makeChip(key + QStringLiteral("-kitchen"), QString(), card);
                chips->addWidget(shown.main, 1);
                chips->addWidget(shown.kitchen, 1);
                card->body()->addLayout(chips);
                // The role is asked at the moment of the click, not when the card was built, so
                // the chip works as a switch: it takes the role from a printer that has it and
                // gives it to one that does not.
                connect(shown.main, &QPushButton::clicked, this, [this, device] {
                    if (_model->isMain(device))
                        _model->clearMainPrinter();
                    else
                        _model->setMainPrinter(device);
                });
                connect(shown.kitchen, &QPushButton::clicked, this, [this, device] {
                    if (_model->isKitchen(device))
                        _model->clearKitchenPrinter();
                    else
                        _model->setKitchenPrinter(device);
                });
                // Made for every card and shown only where one printer has both roles, so a change
                // of role needs no rebuild.
                auto *both = wrapped(QStringLiteral("ໃຊ້ເຄື່ອງນີ້ພິມທັງ 2 ຢ່າງ — ບິນລູກຄ້າອອກກ່ອນ ແລ້ວໃບຄົວຕາມມາ"), kit::Tone::Accent, card);
                both->setObjectName(key + QStringLiteral("-both"));
                card->body()->addWidget(both);
                shown.both = both;
                _deviceCards << shown;
                v->addWidget(card);
            }
        }
        _deviceColumn->addWidget(_devicesWidget);
    }
    // The cards stand in the order of the model's list, so the same index means the same printer.
    // The second bound keeps the access within the list should the two lengths ever differ.
    for (int i = 0; i < _deviceCards.size() && i < m.devices().size(); ++i) {
        const core::PairedPrinter &device = m.devices()[i];
        const DeviceCard &card = _deviceCards[i];
        const bool main = m.isMain(device);
        const bool kitchen = m.isKitchen(device);
        card.main->setText(main ? QStringLiteral("✓ ຮັບເງິນ") : QStringLiteral("ຕັ້ງເປັນ ຮັບເງິນ"));
        card.kitchen->setText(kitchen ? QStringLiteral("✓ ຄົວ") : QStringLiteral("ຕັ້ງເປັນ ຄົວ"));
        kit::selectChip(card.main, main);
        kit::selectChip(card.kitchen, kitchen);
        card.both->setVisible(main && kitchen);
    }
    // This button is made only for the empty notice and kept in no member, so it is looked up by
    // name and the result is checked.
    if (QPushButton *again = findChild<QPushButton *>(QStringLiteral("devices-empty-reload")))
        again->setEnabled(!m.busy());
}

// Asks for the receipt printer's language and stores it only when an option was picked. The page
// may be gone when the sheet closes, hence the pointer taken before the wait.
QCoro::Task<> PrinterSettingsScreen::pickProto()
{
    QPointer<PrinterSettingsScreen> self(this);
    // Shared by the coroutine and the rows' slots, so it exists as long as either needs it. The
    // optional tells "nothing picked" from a picked false, which stands for ESC/POS.
    auto choice = std::make_shared<std::optional<bool>>();
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("proto-sheet"));
    auto *layout = new QVBoxLayout(sheet->card());
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(8);
    auto *heading = new QLabel(QStringLiteral("ພາສາເຄື່ອງພິມ"), sheet->card());
    kit::setRole(heading, QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    layout->addWidget(new kit::LaoLabel(QStringLiteral("ເຊື່ອມໄດ້ ແຕ່ພິມບໍ່ອອກ = ເລືອກພາສາຜິດ"), kit::Tone::Caption, sheet->card()));
    struct Option
    {
        QString key, title, line;
        bool value;
    };
    const Option options[] = {
        {QStringLiteral("proto-escpos"), QStringLiteral("ທົ່ວໄປ (ESC/POS)"),
                QStringLiteral("Xprinter · Gprinter · Epson · ເຄື່ອງພິມບິນສ່ວນຫຼາຍ"), false},
        {QStringLiteral("proto-puqu"), QStringLiteral("PUQU (TQ/PQ/AQ)"), QStringLiteral("ເຄື່ອງພິມປ້າຍ PUQU — ພິມເປັນຮູບ"), true},
    };
    // Read once before the sheet opens; it only decides which row is drawn as selected.
    const bool current = _model->mainIsPuqu();
    QPointer<ModalDialog> dialog(sheet);
    for (const Option &o : options) {
        auto *row = new QPushButton((o.value == current ? QStringLiteral("◉  ") : QStringLiteral("○  ")) + o.title
                        + u'\n' + o.line,
                sheet->card());
        row->setObjectName(o.key);
        kit::setRole(row, QStringLiteral("featureTile"));
        const bool value = o.value;
        connect(row, &QPushButton::clicked, sheet, [sheet, choice, value] {
            // A sheet that is already finished ignores further clicks. Otherwise a quick second
            // click on another row could replace the answer after the first one had closed the
            // sheet.
            if (sheet->isFinished())
                return;
            *choice = value;
            sheet->done(true);
        });
        layout->addWidget(row);
    }
    sheet->open(this);
    QCoro::Task<bool> closing = dialogResult(dialog);
    const bool chosen = co_await std::move(closing);
    // Closing the sheet without a pick and a page deleted meanwhile both end here, before the
    // model is touched.
    if (!chosen || !*choice || !self)
        co_return;
    _model->setMainProto(**choice);
}

// Offers the installed printers and the system's default. The list is read on each call, so a
// printer installed while the page is open is found at the next try.
QCoro::Task<> PrinterSettingsScreen::pickWinPrinter()
{
    QPointer<PrinterSettingsScreen> self(this);
    const QStringList printers = _model->systemPrinters();
    if (!isMounted(this))
        co_return;
    // With no printer installed there is nothing to choose, so the user gets instructions in place
    // of an empty list, and the stored choice stays as it is.
    if (printers.isEmpty()) {
        ActionDialogOptions o;
        o.color = AppColors::warningDark();
        o.help = QStringLiteral("ໄດເວີຢູ່ໃນແຜ່ນ CD ທີ່ມາກັບເຄື່ອງ ຫຼື ເວັບຂອງຍີ່ຫໍ້ (ເຊັ່ນ Xprinter, PUQU)");
        o.closeLabel = QStringLiteral("ເຂົ້າໃຈແລ້ວ");
        showActionDialog(this, QStringLiteral("print_disabled"),
                QStringLiteral("ຕິດຕັ້ງໄດເວີຂອງເຄື່ອງພິມ ແລະ ສຽບ USB ກ່ອນ — ແລ້ວກົດຄົ້ນຫາອີກຄັ້ງ"),
                QStringLiteral("ບໍ່ພົບເຄື່ອງພິມໃນ Windows"), std::move(o));
        co_return;
    }
    // The optional is needed because an empty string is a valid answer here: it means the system's
    // default printer. Only an unset value means that nothing was picked.
    auto picked = std::make_shared<std::optional<QString>>();
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("win-printer-dialog"));
    dialog->setMaxCardWidth(380);
    auto *layout = new QVBoxLayout(dialog->card());
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(6);
    auto *heading = new QLabel(QStringLiteral("ເລືອກເຄື່ອງພິມ Windows"), dialog->card());
    kit::setRole(heading, QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    // Each row carries its result apart from its label. The label may have a check mark at its
    // end, while the result is the plain printer name that gets stored.
    auto addRow = [dialog, layout, picked](const QString &key, const QString &text, const QString &result) {
        auto *row = new QPushButton(text, dialog->card());
        row->setObjectName(key);
        kit::setRole(row, QStringLiteral("featureTile"));
        QObject::connect(row, &QPushButton::clicked, dialog, [dialog, picked, result] {
            if (dialog->isFinished())
                return;
            *picked = result;
            dialog->done(true);
        });
        layout->addWidget(row);
    };
    for (const QString &name : printers)
        addRow(QStringLiteral("win-option"), buttonText(name) + (name == _model->winPrinterName() ? QStringLiteral("  ✓") : QString()),
                name);
    layout->addWidget(divider(dialog->card()));
    // The empty result is the value by which the model knows the system's default.
    addRow(QStringLiteral("win-default"), QStringLiteral("ໃຊ້ເຄຣື່ອງພິມພ໌ Default ຂອງ Windows"), QString());
    QPointer<ModalDialog> guard(dialog);
    dialog->open(this);
    QCoro::Task<bool> closing = dialogResult(guard);
    const bool chosen = co_await std::move(closing);
    // The test is whether a value was set, not whether it is empty; a check for an empty name
    // would make the default impossible to choose.
    if (!chosen || !*picked || !self)
        co_return;
    _model->setWinPrinter(**picked);
}

// Asks for the name, then waits until the model has dealt with it, so this task ends only when the
// renaming is over.
QCoro::Task<> PrinterSettingsScreen::renameRelay()
{
    QPointer<PrinterSettingsScreen> self(this);
    // The save slot writes the text here before it closes the dialog, because the field may be
    // gone by the time the coroutine goes on.
    auto text = std::make_shared<QString>();
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("relay-name-dialog"));
    auto *layout = new QVBoxLayout(dialog->card());
    layout->setContentsMargins(20, 18, 20, 18);
    auto *heading = new QLabel(QStringLiteral("ຊື່ເຄື່ອງນີ້"), dialog->card());
    kit::setRole(heading, QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    auto *field = new QLineEdit(_model->relayName(), dialog->card());
    field->setObjectName(QStringLiteral("relay-name-field"));
    field->setPlaceholderText(QStringLiteral("ເຊັ່ນ iPhone ໜ້າຮ້ານ · ແທັບເລັດຄົວ"));
    layout->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    cancel->setObjectName(QStringLiteral("relay-name-cancel"));
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), dialog->card());
    save->setObjectName(QStringLiteral("relay-name-save"));
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, dialog, [dialog] {
        if (!dialog->isFinished())
            dialog->done(false);
    });
    // Blanks at both ends are cut off. An empty name is not held back here but handed to the model
    // like any other.
    connect(save, &QPushButton::clicked, dialog, [dialog, field, text] {
        if (dialog->isFinished())
            return;
        *text = field->text().trimmed();
        dialog->done(true);
    });
    QPointer<ModalDialog> guard(dialog);
    dialog->open(this);
    // Comes after open(), so the user can type at once in the visible dialog.
    field->setFocus();
    QCoro::Task<bool> closing = dialogResult(guard);
    const bool chosen = co_await std::move(closing);
    // Cancel ends with false, so a name typed and then given up never reaches the model.
    if (!chosen || !self)
        co_return;
    QCoro::Task<> storing = _model->renameRelay(*text);
    co_await std::move(storing);
}

// Explains the four printed codes and shows the service's report below. Both are in one scroll
// area, so a long report cannot push the close button out of the dialog.
void PrinterSettingsScreen::showQrReport(const QString &report)
{
    // The print takes a while and the page may have been left meanwhile; the report is then
    // dropped.
    if (!isMounted(this))
        return;
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("qr-report-dialog"));
    dialog->setMaxCardWidth(420);
    auto *layout = new QVBoxLayout(dialog->card());
    layout->setContentsMargins(20, 18, 20, 18);
    auto *heading = new QLabel(QStringLiteral("🧪 ໃບທົດສອບ QR"), dialog->card());
    kit::setRole(heading, QStringLiteral("dialogTitle"));
    layout->addWidget(heading);
    auto *scroll = new QScrollArea(dialog->card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(wrapped(QStringLiteral("ພິມອອກມາ 4 ອັນ — ລອງສະແກນເທື່ອລະອັນ ແລ້ວບອກວ່າອັນໃດຕິດ:\n\n"
                                            "1 = ຂໍ້ຄວາມສັ້ນ\n2 = QR ຈິງ (ແບບໃຊ້ຢູ່)\n3 = QR ຈິງ (ວິທີເກົ່າ)\n4 = QR ຈິງ ຊ່ອງໃຫຍ່ພິເສດ"),
            kit::Tone::Body, content));
    inner->addWidget(divider(content));
    auto *text = wrapped(report, kit::Tone::Caption, content);
    text->setObjectName(QStringLiteral("qr-report-text"));
    // Lets the user mark the report and copy it, for example to pass it on.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(text);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    auto *close = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ປິດ"), dialog->card());
    close->setObjectName(QStringLiteral("qr-report-close"));
    connect(close, &QPushButton::clicked, dialog, [dialog] {
        if (!dialog->isFinished())
            dialog->done(false);
    });
    layout->addWidget(close, 0, Qt::AlignRight);
    dialog->open(this); // not awaited: the page goes on meanwhile
}

// Used for every test that ends with the model's failure signal. The dialog's main text gives
// advice that fits any cause, and the error itself goes into the detail.
void PrinterSettingsScreen::showPrintFailed(const QString &error)
{
    if (!isMounted(this))
        return;
    ActionDialogOptions o;
    o.color = AppColors::errorRed();
    o.detail = errorText(error);
    o.closeLabel = QStringLiteral("ຕົກລົງ");
    showActionDialog(this, QStringLiteral("print_disabled"),
            QStringLiteral("ກວດວ່າເຄື່ອງພິມເປີດຢູ່ · ມີເຈ້ຍ · ເຊື່ອມຕໍ່ແລ້ວ — ຫຼື ລອງເລືອກເຄື່ອງພິມໃໝ່"),
            QStringLiteral("ພິມບໍ່ໄດ້"), std::move(o));
}

} // namespace ui

#include "moc_printer_settings_screen.cpp"
