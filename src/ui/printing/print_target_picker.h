#pragma once

// The sheet in which a person picks where one stream of printing goes: the special choices
// the caller allows (along the kitchen slip, the receipt printer, nowhere), then a printer
// found by USB, among the paired Bluetooth devices, or on the local network (typed, or found
// by a search of port 9100). A choice closes the sheet with its route; closing it otherwise
// gives nothing.
//
// Keys: "printTargetPicker", "pick-refresh", "pick-kitchen", "pick-same", "pick-none",
// "pick-loading", "pick-usb-empty", "pick-bt-empty", "pick-bt" rows (property "address"),
// "pick-lan-field", "pick-lan-use", "pick-search", "pick-host" rows (property "host").

#include "core/print/transport/bluetooth_link.h"
#include "core/print/relay/print_routes.h"
#include "core/print/transport/usb_print_io.h"
#include "ui/printing/printing_services.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace ui {

namespace kit {
class TextField;
}

struct TargetChoices
{
    bool allowSame = false;
    bool allowNone = false;
    bool allowKitchen = false;
};

// What the sheet shows: the devices of the last scan and the hosts of the last search.
class TargetPickerModel : public QObject
{
    Q_OBJECT
public:
    explicit TargetPickerModel(PrintingServices services, QObject *parent = nullptr);

    // Paired devices (with an address; none when the query fails) and USB printers.
    QCoro::Task<> scan();
    // The hosts answering on the raw printing port.
    QCoro::Task<> search();

    bool loading() const { return _loading; }
    bool searching() const { return _searching; }
    const QList<core::PairedPrinter> &paired() const { return _paired; }
    const QList<core::UsbPrinterInfo> &usb() const { return _usb; }
    const QStringList &hosts() const { return _hosts; }

    static core::PrintRoute pairedRoute(const core::PairedPrinter &device);
    static core::PrintRoute hostRoute(const QString &host);
    static core::PrintRoute usbRoute(const core::UsbPrinterInfo &printer);

Q_SIGNALS:
    void changed();

private:
    PrintingServices _services;
    bool _loading = true;
    bool _searching = false;
    QList<core::PairedPrinter> _paired;
    QList<core::UsbPrinterInfo> _usb;
    QStringList _hosts;
};

class PrintTargetPicker : public ModalDialog
{
    Q_OBJECT
public:
    PrintTargetPicker(QString title, TargetChoices choices, PrintingServices services);

    TargetPickerModel &model() { return *_model; }
    const std::optional<core::PrintRoute> &picked() const { return _picked; }

private:
    void pick(core::PrintRoute route);
    void useTyped();
    void follow();
    QPushButton *optionRow(const QString &key, const QString &icon, const QString &title,
            const QString &line, QWidget *parent);

    TargetPickerModel *_model;
    QPushButton *_refresh = nullptr;
    QProgressBar *_loading = nullptr;
    QWidget *_devices = nullptr;
    QVBoxLayout *_usbRows = nullptr;
    QVBoxLayout *_btRows = nullptr;
    QVBoxLayout *_hostRows = nullptr;
    kit::TextField *_address = nullptr;
    QPushButton *_search = nullptr;
    std::optional<core::PrintRoute> _picked;
};

// Opens the sheet over the root window of `context`, looking for printers through `services`;
// the chosen route, or none.
QCoro::Task<std::optional<core::PrintRoute>> showPrintTargetPicker(QWidget *context,
        PrintingServices services, QString title, TargetChoices choices = {});

} // namespace ui
