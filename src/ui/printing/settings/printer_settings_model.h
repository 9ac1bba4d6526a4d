#pragma once

// The state of the device's printer settings page: the paired Bluetooth printers with the
// receipt and kitchen roles (stored by address), the receipt printer's language, the system
// and network printers, the print relay roles and the print density. A load reads the
// permissions, the paired devices and the stored values into the fields, one load at a time;
// every other change is stored at once. Event-loop thread.

#include "core/print/transport/bluetooth_link.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/escpos/puqu_protocol.h"
#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ui {

// The platform's permission service: one request for the Bluetooth, Bluetooth scan,
// Bluetooth connect and location permissions, one status per permission. The desktop asks
// no one and grants them all.
class PrinterPermissions
{
public:
    enum class Status { Granted, Denied, PermanentlyDenied };
    virtual ~PrinterPermissions() = default;
    virtual QCoro::Task<QList<Status>> request() = 0;

    // The desktop's: every permission granted.
    static std::unique_ptr<PrinterPermissions> granting();
};

class PrinterSettingsModel : public QObject
{
    Q_OBJECT
public:
    // Density levels 0..3 with their chip labels.
    static const QStringList &densityLabels();

    // `permissions` null: the platform's.
    explicit PrinterSettingsModel(
            PrintingServices services, PrinterPermissions *permissions = nullptr, QObject *parent = nullptr);

    // The printer load; does nothing while one is under way.
    QCoro::Task<> load();
    // The relay roles and name.
    QCoro::Task<> loadRelay();

    const QList<core::PairedPrinter> &devices() const { return _devices; }
    const std::optional<core::PairedPrinter> &mainDevice() const { return _mainDevice; }
    const std::optional<core::PairedPrinter> &kitchenDevice() const { return _kitchenDevice; }
    bool busy() const { return _busy; }
    bool btConnected() const { return _btConnected; }
    bool permDenied() const { return _permDenied; }
    bool netActive() const { return _netActive; }
    const QString &winPrinterName() const { return _winPrinterName; }
    int density() const { return _density; }
    bool mainIsPuqu() const { return _mainIsPuqu; }
    core::PuquAlign puquAlign() const { return _puquAlign; }
    double puquOffsetMm() const { return _puquOffsetMm; }
    std::optional<int> puquPaper() const { return _puquPaper; }
    int puquDarkness() const { return _puquDarkness; }
    const QString &usbVid() const { return _usbVid; }
    const QString &usbPid() const { return _usbPid; }
    bool relaySend() const { return _relaySend; }
    bool relayStation() const { return _relayStation; }
    const QString &relayName() const { return _relayName; }
    bool discovering() const { return _discovering; }
    const QStringList &foundHosts() const { return _foundHosts; }

    // The network fields as typed; a load or a taken host sets them (fieldsChanged).
    const QString &ipText() const { return _ipText; }
    const QString &portText() const { return _portText; }
    void setIpText(const QString &text);
    void setPortText(const QString &text) { _portText = text; }

    // The role line's value: the name, else the address, else empty.
    static QString deviceText(const core::PairedPrinter &device);
    bool isMain(const core::PairedPrinter &device) const;
    bool isKitchen(const core::PairedPrinter &device) const;
    // A system printer, USB ids or a typed network address.
    bool otherMethodsConfigured() const;

    void setMainPrinter(const core::PairedPrinter &device);
    void clearMainPrinter();
    void setKitchenPrinter(const core::PairedPrinter &device);
    void clearKitchenPrinter();
    // Stores the receipt printer's language; nothing without a receipt printer.
    void setMainProto(bool puqu);

    // The installed system printers, in the order listed.
    QStringList systemPrinters() const;
    // Stores the system printer ("" for the system's default).
    void setWinPrinter(const QString &name);

    // Stores the typed network printer, or removes it when the address is blank. A port that
    // is not a whole number within 1–65535 stores nothing. False when refused.
    bool saveNetPrinter();
    // Takes a found host with port 9100 and stores it.
    bool useLan(const QString &host);
    QCoro::Task<> discoverLan();

    QCoro::Task<> setRelay(std::optional<bool> send, std::optional<bool> station);
    QCoro::Task<> renameRelay(QString name);

    void setDensity(int level);

    // The PUQU receipt printer's paper (1 roll, 2 labels with gaps) and darkness (1..11) are
    // settings of the printer: each is sent to it, and stored for it once it had time to take
    // it. A failure stores nothing. The placement (where the paper lies, the sideways offset
    // within -30..30 mm) is only stored; the rasters are placed by it. Nothing without a
    // receipt printer.
    QCoro::Task<> setPuquPaper(int paper);
    QCoro::Task<> setPuquDarkness(int darkness);
    void setPuquPlace(core::PuquAlign align, double mm);

    // The test prints. The receipt, QR and network tests hold busy() while they run; the
    // density sheet and the system printer page do not, and may run beside them.
    QCoro::Task<> testPrint();
    QCoro::Task<> testQr();
    QCoro::Task<> printDensityTest();
    QCoro::Task<> testNet();
    QCoro::Task<> testWinPrint();

Q_SIGNALS:
    void changed();
    // The network fields were set from the stored or a found value.
    void fieldsChanged();
    void message(const QString &text, bool failed);
    // A test print failed: the failure dialog with the error's text.
    void printFailed(const QString &error);
    // The QR sheet went out (or failed while built or sent): its report.
    void qrReportReady(const QString &report);

private:
    void loadMainProto();
    void setBusy(bool busy);
    base::Clock &clock() const;
    core::BluetoothPrintService printService() const;

    PrintingServices _services;
    std::unique_ptr<PrinterPermissions> _ownPermissions; // when none was given
    PrinterPermissions *_permissions;

    QList<core::PairedPrinter> _devices;
    std::optional<core::PairedPrinter> _mainDevice;
    std::optional<core::PairedPrinter> _kitchenDevice;
    bool _busy = false;
    bool _btConnected = false;
    bool _permDenied = false;
    bool _netActive = false;
    QString _winPrinterName;
    QString _ipText;
    QString _portText = QStringLiteral("9100");
    int _density = 0;
    bool _mainIsPuqu = false;
    core::PuquAlign _puquAlign = core::PuquAlign::Center;
    double _puquOffsetMm = 0;
    std::optional<int> _puquPaper;
    int _puquDarkness = 11;
    QString _usbVid;
    QString _usbPid;

    bool _discovering = false;
    QStringList _foundHosts;
    bool _relaySend = false;
    bool _relayStation = false;
    QString _relayName;
};

} // namespace ui
