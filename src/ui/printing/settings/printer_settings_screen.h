#pragma once

// The device's printer settings page (pages::printerSettings): the status of the receipt and
// kitchen printers, the other ways of connecting (system and network printers), the print
// relay, the print density, the tiles to the document and label printer pages, and the list
// of paired Bluetooth printers with their role chips. Its model holds the state; opening the
// page loads the printers and the relay roles.
//
// Keys: "printerSettingsScreen", "printerSettingsBack", "printer-reload", "net-box", "bt-line",
// "main-value", "main-proto", "kitchen-value", "other-methods" (checkable header),
// "other-methods-body", "other-methods-subtitle", "win-printer-using", "win-printer-pick",
// "net-ip", "net-port", "net-save", "lan-discover", "lan-host-<host>", "lan-use-<host>",
// "lan-check-<host>", "print-relay", "relay-send", "relay-station", "relay-name",
// "relay-rename", "density-card", "density-subtitle", "density-<level>", "tile-doc-printer",
// "tile-label-printer", "paired-count", "paired-reload", "paired-busy", "devices-empty",
// "devices-empty-title", "devices-empty-hint", "devices-empty-reload", "device-<i>",
// "device-<i>-name", "device-<i>-main", "device-<i>-kitchen", "device-<i>-both"; the protocol
// sheet's rows "proto-escpos" and "proto-puqu"; the system printer dialog's rows
// "win-option" and "win-default"; the relay name dialog's "relay-name-field",
// "relay-name-save" and "relay-name-cancel"; the test prints "test-print", "test-qr",
// "win-printer-test", "net-test", "density-test", the QR report dialog "qr-report-dialog"
// with "qr-report-text" and "qr-report-close". The PUQU pickers: puqu_pickers.h.

#include "ui/kit/pages/page_registry.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ui {

struct PrintingServices;

class PrinterPermissions;
class PrinterSettingsModel;
class PuquPickers;

class PrinterSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    // `permissions` null: the platform's.
    explicit PrinterSettingsScreen(const PrintingServices &services, QWidget *parent = nullptr,
            PrinterPermissions *permissions = nullptr);

    PrinterSettingsModel *model() const { return _model; }
    // The pull-down refresh: a printer load, or nothing while one is under way.
    QCoro::Task<> refreshGesture();

private:
    struct DeviceCard
    {
        QPushButton *main = nullptr;
        QPushButton *kitchen = nullptr;
        QWidget *both = nullptr;
    };

    QWidget *buildStatusCard(QWidget *parent);
    QWidget *buildOtherMethods(QWidget *parent);
    QWidget *buildRelayCard(QWidget *parent);
    QWidget *buildDensityCard(QWidget *parent);
    QWidget *buildTile(QWidget *parent, const QString &key, const QString &icon, const QString &title,
            const QString &subtitle, PageId<ShopArgs> page);
    void reload();
    void refresh();
    void fillFields();
    void rebuildDevices();
    void rebuildHosts();
    QCoro::Task<> pickProto();
    QCoro::Task<> pickWinPrinter();
    QCoro::Task<> renameRelay();
    void showQrReport(const QString &report);
    void showPrintFailed(const QString &error);

    PrinterSettingsModel *_model;

    QToolButton *_reload = nullptr;
    QLabel *_netBox = nullptr;
    QLabel *_btLine = nullptr;
    QLabel *_mainValue = nullptr;
    QPushButton *_proto = nullptr;
    QLabel *_mainMark = nullptr;
    PuquPickers *_puqu = nullptr;
    QPushButton *_testPrint = nullptr;
    QPushButton *_testQr = nullptr;
    QPushButton *_netTest = nullptr;
    QLabel *_kitchenValue = nullptr;
    QLabel *_kitchenMark = nullptr;
    QLabel *_winCheck = nullptr;
    QLabel *_netCheck = nullptr;

    QPushButton *_otherHeader = nullptr;
    QLabel *_otherSubtitle = nullptr;
    QWidget *_otherBody = nullptr;
    bool _otherOpened = false;
    QLabel *_winUsing = nullptr;
    QLineEdit *_ip = nullptr;
    QLineEdit *_port = nullptr;
    QPushButton *_discover = nullptr;
    QVBoxLayout *_hosts = nullptr;
    QStringList _shownHosts;
    QString _shownHostsFor;

    QCheckBox *_relaySend = nullptr;
    QCheckBox *_relayStation = nullptr;
    QLabel *_relayName = nullptr;

    QWidget *_densityCard = nullptr;
    QLabel *_densitySubtitle = nullptr;
    QWidget *_densityBody = nullptr;
    bool _densityOpened = false;
    QList<QPushButton *> _densityChips;

    QLabel *_pairedCount = nullptr;
    QPushButton *_pairedReload = nullptr;
    QProgressBar *_pairedBusy = nullptr;
    QVBoxLayout *_deviceColumn = nullptr;
    QWidget *_devicesWidget = nullptr;
    QList<DeviceCard> _deviceCards;
    QList<QString> _shownAddresses;
    bool _shownEmpty = false;
    bool _shownBusyEmpty = false;
    bool _shownDenied = false;
    bool _everBuilt = false;
};

} // namespace ui
