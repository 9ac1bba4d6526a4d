#pragma once

// The link to a paired Bluetooth printer: the devices this computer has paired, the printer
// it is connected to (one for the whole process) and writes of raw bytes, each completing
// when the link has taken them and throwing when it has not. The composition root makes the
// platform's link and hands it down; without an adapter nothing is paired, nothing is
// connected and every write fails. Event-loop thread.

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace core {

struct PairedPrinter
{
    QString name;
    QString address;
    bool operator==(const PairedPrinter &) const = default;
};

class BluetoothLink
{
public:
    virtual ~BluetoothLink() = default;

    virtual QCoro::Task<QList<PairedPrinter>> pairedDevices() = 0;
    // Connects to `address` (the link keeps `name` as the connected printer's); throws when
    // the printer cannot be reached.
    virtual QCoro::Task<> connectTo(QString address, QString name) = 0;
    virtual bool isConnected() const = 0;
    // The connected printer's address and name; empty when none.
    virtual QString connectedAddress() const = 0;
    virtual QString connectedName() const = 0;
    // One write of `bytes`; completes when they were taken.
    virtual QCoro::Task<> write(QByteArray bytes) = 0;

    // The plain text the receipt-printer test uses, as ESC/POS: a line of text at a size
    // (0 normal, 1 bold, 2 bold at double width and height) and an alignment (0 left,
    // 1 centre, 2 right), a line feed, and the paper cut.
    QCoro::Task<> printText(QString text, int size = 0, int align = 0);
    QCoro::Task<> newLine();
    QCoro::Task<> cut();

    // A link with no adapter: nothing is paired and every connection fails.
    static std::unique_ptr<BluetoothLink> makeAbsent();
};

} // namespace core
