/*
 * Shows a bottom sheet from which the user picks where something prints: a fixed route, a USB or
 * paired Bluetooth printer, a typed network address or a host found by searching.
 * TargetPickerModel gathers the lists in coroutines and emits changed, and follow then rebuilds
 * the device rows from it. The scan starts with the sheet, while the network search waits for its
 * button. Rows and the typed address end in pick, which stores the route and closes the sheet, and
 * showPrintTargetPicker reads it from there.
 */
#include "ui/printing/print_target_picker.h"

#include "base/async.h"
#include "core/print/transport/main_target.h"
#include "core/print/transport/net_print_io.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/widgets/section_header.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace ui {

namespace {

// takeAt hands over the layout item, so it is deleted here. The widgets go through deleteLater,
// which lets a row finish handling its own signal. Until the event loop gets to them they still
// exist under their old object names.
void clearRows(QVBoxLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

QLabel *smallLine(const QString &key, const QString &text, QWidget *parent)
{
    auto *label = new kit::LaoLabel(text, kit::Tone::Caption, parent);
    label->setObjectName(key);
    return label;
}

} // namespace

TargetPickerModel::TargetPickerModel(PrintingServices services, QObject *parent)
    : QObject(parent)
    , _services(services)
{ }

// Reads the paired Bluetooth devices, then the USB printers, and publishes both lists together. It
// needs services.bluetooth to be set. Unlike search it does not check whether it is already
// running; follow keeps the refresh button disabled while loading() is true.
QCoro::Task<> TargetPickerModel::scan()
{
    // The sheet can close during a wait and take the model with it. After each wait the members
    // may be touched only once this pointer has been checked.
    QPointer<TargetPickerModel> self(this);
    _loading = true;
    Q_EMIT changed();
    core::BluetoothLink &link = *_services.bluetooth;
    QList<core::PairedPrinter> paired;
    try {
        paired = co_await link.pairedDevices();
    } catch (const std::exception &) {
        // A Bluetooth failure counts as no devices, so the USB scan still runs.
        paired.clear(); // the section says how to pair one
    }
    if (!self)
        co_return;
    QList<core::UsbPrinterInfo> usb = co_await core::usbScan();
    if (!self)
        co_return;
    // The address is what a Bluetooth target is built from, so a device whose address is empty or
    // blank could not be printed to and is left out.
    QList<core::PairedPrinter> withAddress;
    for (core::PairedPrinter &device : paired)
        if (!device.address.trimmed().isEmpty())
            withAddress << std::move(device);
    // The lists are in place before loading ends, so a single changed signal shows them complete.
    _paired = std::move(withAddress);
    _usb = std::move(usb);
    _loading = false;
    Q_EMIT changed();
}

// Looks for printers on the network; it needs services.net to be set. A call during a running
// search returns at once. The hosts of the last search stay listed until the new result replaces
// them.
QCoro::Task<> TargetPickerModel::search()
{
    if (_searching)
        co_return;
    QPointer<TargetPickerModel> self(this);
    _searching = true;
    Q_EMIT changed();
    core::NetConnector &net = *_services.net;
    QStringList hosts = co_await core::discoverNetworkPrinters(net);
    if (!self)
        co_return;
    _hosts = std::move(hosts);
    _searching = false;
    Q_EMIT changed();
}

// The address is trimmed here because scan trims only for its test and keeps the device as it was
// reported.
core::PrintRoute TargetPickerModel::pairedRoute(const core::PairedPrinter &device)
{
    return core::PrintRoute::to(core::PrintTarget(QStringLiteral("bt"), device.address.trimmed(), device.name));
}

// A host "printer1" gives the address "printer1:9100" with "printer1" as its name.
core::PrintRoute TargetPickerModel::hostRoute(const QString &host)
{
    return core::PrintRoute::to(core::PrintTarget(QStringLiteral("lan"), host + QStringLiteral(":9100"), host));
}

// The address is the two ids joined by a colon: "1234" and "5678" give "1234:5678". Two printers
// of the same model therefore get the same address.
core::PrintRoute TargetPickerModel::usbRoute(const core::UsbPrinterInfo &printer)
{
    return core::PrintRoute::to(core::PrintTarget(
            QStringLiteral("usb"), printer.vendorId + u':' + printer.productId, printer.name));
}

// Builds the whole sheet once. Only the contents of the three row layouts are replaced later, by
// follow.
PrintTargetPicker::PrintTargetPicker(QString title, TargetChoices choices, PrintingServices services)
    : ModalDialog(Placement::Bottom)
    , _model(new TargetPickerModel(services, this))
{
    setObjectName(QStringLiteral("printTargetPicker"));
    setMaxCardWidth(640);
    setMaxCardHeightRatio(0.8);
    kit::setRole(card(), QStringLiteral("sheetCard"));

    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(16, 12, 16, 16);
    col->setSpacing(6);

    auto *head = new QHBoxLayout;
    head->addWidget(new kit::LaoLabel(title, kit::Tone::Title, body), 1);
    _refresh = kit::makeButton(kit::ButtonKind::Text, QString(), body);
    _refresh->setObjectName(QStringLiteral("pick-refresh"));
    _refresh->setIcon(materialIcon(QStringLiteral("refresh"), AppColors::primaryDark()));
    _refresh->setToolTip(QStringLiteral("ຄົ້ນຫາໃໝ່"));
    // Refreshing reads USB and Bluetooth again; the hosts found on the network are left alone.
    connect(_refresh, &QPushButton::clicked, this, [this] { base::spawn(_model->scan(), QStringLiteral("printer scan")); });
    head->addWidget(_refresh);
    col->addLayout(head);

    // Adds one of the fixed routes above the devices. The click handler copies `route`, since the
    // argument is a temporary that is gone after the call.
    const auto special = [&](const QString &key, const QString &icon, const QString &title, const QString &line,
                                 const core::PrintRoute &route) {
        QPushButton *row = optionRow(key, icon, title, line, body);
        connect(row, &QPushButton::clicked, this, [this, route] { pick(route); });
        col->addWidget(row);
    };
    if (choices.allowKitchen)
        special(QStringLiteral("pick-kitchen"), QStringLiteral("restaurant"), QStringLiteral("ຕາມໃບຄົວ"), {},
                core::PrintRoute::kitchen());
    if (choices.allowSame)
        special(QStringLiteral("pick-same"), QStringLiteral("receipt_long"), QStringLiteral("ເຄື່ອງດຽວກັບໃບບິນ"),
                QStringLiteral("ພິມໃບບິນ ແລ້ວພິມໃບຄົວແຍກໃບ"), core::PrintRoute::same());
    if (choices.allowNone)
        special(QStringLiteral("pick-none"), QStringLiteral("block"), QStringLiteral("ບໍ່ພິມ"), {},
                core::PrintRoute::none());

    _loading = new QProgressBar(body);
    _loading->setObjectName(QStringLiteral("pick-loading"));
    // An empty range makes the bar a busy indicator, as the length of a scan is not known.
    _loading->setRange(0, 0);
    _loading->setTextVisible(false);
    col->addWidget(_loading);

    // The device sections and the address field share this one widget, so follow can hide them
    // together during a scan while the fixed routes above stay usable.
    _devices = new QWidget(body);
    auto *dev = new QVBoxLayout(_devices);
    dev->setContentsMargins(0, 0, 0, 0);
    dev->setSpacing(4);
    dev->addWidget(new kit::SectionHeader(QStringLiteral("USB (ສາຍ / ເຄື່ອງພິມໃນຕົວ)"), _devices));
    // Each section keeps its rows in a layout of its own, so clearRows can empty it without
    // removing the heading.
    _usbRows = new QVBoxLayout;
    dev->addLayout(_usbRows);
    dev->addWidget(new kit::SectionHeader(QStringLiteral("Bluetooth (ທີ່ຈັບຄູ່ແລ້ວ)"), _devices));
    _btRows = new QVBoxLayout;
    dev->addLayout(_btRows);

    dev->addWidget(new kit::SectionHeader(QStringLiteral("LAN / WiFi"), _devices));
    auto *typed = new QHBoxLayout;
    _address = new kit::TextField({}, _devices);
    _address->setObjectName(QStringLiteral("pick-lan-field"));
    _address->edit()->setPlaceholderText(QStringLiteral("192.168.1.100 (ພອດ 9100)"));
    // The hint is meant for on-screen keyboards and does not check the text; useTyped does that.
    _address->edit()->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    connect(_address->edit(), &QLineEdit::returnPressed, this, &PrintTargetPicker::useTyped);
    typed->addWidget(_address, 1);
    auto *use = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ໃຊ້"), _devices);
    use->setObjectName(QStringLiteral("pick-lan-use"));
    connect(use, &QPushButton::clicked, this, &PrintTargetPicker::useTyped);
    typed->addWidget(use, 0, Qt::AlignTop);
    dev->addLayout(typed);
    _search = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຄົ້ນຫາເຄື່ອງພິມໃນ WiFi"), _devices);
    _search->setObjectName(QStringLiteral("pick-search"));
    _search->setIcon(materialIcon(QStringLiteral("wifi_find"), AppColors::primaryDark()));
    connect(_search, &QPushButton::clicked, this, [this] { base::spawn(_model->search(), QStringLiteral("printer search")); });
    dev->addWidget(_search, 0, Qt::AlignLeft);
    _hostRows = new QVBoxLayout;
    dev->addLayout(_hostRows);
    col->addWidget(_devices);
    col->addStretch();
    scroll->setWidget(body);

    // Connected before the scan starts, because scan emits changed before its first wait and
    // follow has to show the busy bar then.
    connect(_model, &TargetPickerModel::changed, this, &PrintTargetPicker::follow);
    follow();
    base::spawn(_model->scan(), QStringLiteral("printer scan"));
}

// A button with an icon, a title and an optional second line. An empty key leaves the object name
// unset; an empty line adds no label and lowers the minimum height from 60 to 48.
QPushButton *PrintTargetPicker::optionRow(const QString &key, const QString &icon, const QString &title,
        const QString &line, QWidget *parent)
{
    auto *row = new QPushButton(parent);
    if (!key.isEmpty())
        row->setObjectName(key);
    kit::setRole(row, QStringLiteral("featureTile"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(12, 8, 12, 8);
    auto *glyph = new QLabel(materialGlyph(icon), row);
    glyph->setFont(materialFont(22));
    kit::setRole(glyph, QStringLiteral("accent"));
    h->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new kit::LaoLabel(title, kit::Tone::Strong, row));
    if (!line.isEmpty())
        texts->addWidget(new kit::LaoLabel(line, kit::Tone::Caption, row));
    h->addLayout(texts, 1);
    // Must come after the last label is added, since it reaches only the children that exist now.
    // It lets clicks on the icon and the texts through to the button.
    for (QWidget *w : row->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->setMinimumHeight(line.isEmpty() ? 48 : 60);
    return row;
}

// Rebuilds the device rows from the model at each change instead of comparing old and new. Rows of
// one kind share an object name; Bluetooth and host rows also carry their address or host as a
// property, which tells them apart.
void PrintTargetPicker::follow()
{
    const bool loading = _model->loading();
    _refresh->setEnabled(!loading);
    _loading->setVisible(loading);
    _devices->setVisible(!loading);

    clearRows(_usbRows);
    if (_model->usb().isEmpty())
        _usbRows->addWidget(smallLine(QStringLiteral("pick-usb-empty"), QStringLiteral("ບໍ່ພົບ"), _devices));
    for (const core::UsbPrinterInfo &printer : _model->usb()) {
        QPushButton *row = optionRow(QStringLiteral("pick-usb"), QStringLiteral("usb"), printer.name,
                QStringLiteral("USB"), _devices);
        // The route is worked out now and copied into the handler, so a click does not depend on
        // the model's list, which a later scan replaces.
        const core::PrintRoute route = TargetPickerModel::usbRoute(printer);
        connect(row, &QPushButton::clicked, this, [this, route] { pick(route); });
        _usbRows->addWidget(row);
    }

    clearRows(_btRows);
    if (_model->paired().isEmpty())
        _btRows->addWidget(smallLine(QStringLiteral("pick-bt-empty"),
                QStringLiteral("ບໍ່ພົບ — ຈັບຄູ່ໃນ ຕັ້ງຄ່າ Bluetooth ຂອງເຄື່ອງກ່ອນ"), _devices));
    for (const core::PairedPrinter &device : _model->paired()) {
        // A device without a name shows its address as the title as well as on the second line.
        QPushButton *row = optionRow(QStringLiteral("pick-bt"), QStringLiteral("bluetooth"),
                device.name.isEmpty() ? device.address : device.name, device.address, _devices);
        row->setProperty("address", device.address);
        const core::PrintRoute route = TargetPickerModel::pairedRoute(device);
        connect(row, &QPushButton::clicked, this, [this, route] { pick(route); });
        _btRows->addWidget(row);
    }

    // Disabled during a search, with the text saying that it is running; both return when the
    // hosts arrive.
    _search->setEnabled(!_model->searching());
    _search->setText(_model->searching() ? QStringLiteral("ກຳລັງຄົ້ນຫາ...") : QStringLiteral("ຄົ້ນຫາເຄື່ອງພິມໃນ WiFi"));
    clearRows(_hostRows);
    for (const QString &host : _model->hosts()) {
        QPushButton *row = optionRow(QStringLiteral("pick-host"), QStringLiteral("print"), host,
                QStringLiteral("LAN/WiFi · ພອດ 9100"), _devices);
        row->setProperty("host", host);
        const core::PrintRoute route = TargetPickerModel::hostRoute(host);
        connect(row, &QPushButton::clicked, this, [this, route] { pick(route); });
        _hostRows->addWidget(row);
    }
    // Last, because the number of rows decides how much height the sheet needs.
    relayout();
}

// Serves both the Return key and the button. The error is set on every attempt, so the outcome of
// this one replaces the message of the last. Without a target the sheet stays open for a
// correction.
void PrintTargetPicker::useTyped()
{
    const core::TypedAddress typed = core::typedNetworkAddress(_address->text());
    _address->setError(typed.error);
    if (typed.target)
        pick(core::PrintRoute::to(*typed.target));
}

// Accepts the first choice only; a tap that arrives while the sheet is closing is ignored. The
// route is stored before done, so picked() already has it when the sheet finishes.
void PrintTargetPicker::pick(core::PrintRoute route)
{
    if (isFinished())
        return;
    _picked = std::move(route);
    done(true);
}

QCoro::Task<std::optional<core::PrintRoute>> showPrintTargetPicker(QWidget *context,
        PrintingServices services, QString title, TargetChoices choices)
{
    // The getter reads the route out of the sheet, so the caller receives a value and does not
    // hold on to the dialog.
    co_return co_await dialogValue<core::PrintRoute>(
            new PrintTargetPicker(std::move(title), choices, services), context,
            [](const PrintTargetPicker &p) { return p.picked(); });
}

} // namespace ui

#include "moc_print_target_picker.cpp"
