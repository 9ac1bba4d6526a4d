#pragma once

// A Bluetooth link with a list of paired printers that keeps or refuses what is written, and a permission service whose answer
// can be held back, for the printer settings page.

#include "base/async/shared_outcome.h"
#include "base/error.h"
#include "core/print/transport/bluetooth_link.h"
#include "core/print/relay/print_relay.h"
#include "ui/printing/settings/printer_settings_model.h"

#include <QCoro/QCoroSignal>

#include <QObject>

namespace uitest {

// Two paired printers the settings tests choose between.
inline const core::PairedPrinter kXp{QStringLiteral("XP-58"), QStringLiteral("AA:01")};
inline const core::PairedPrinter kTq{QStringLiteral("TQ-123456"), QStringLiteral("BB:02")};

class FakeBluetooth final : public core::BluetoothLink
{
public:
    QCoro::Task<QList<core::PairedPrinter>> pairedDevices() override
    {
        if (fails)
            throw base::Error(QStringLiteral("no adapter"));
        co_return QList<core::PairedPrinter>(paired); // a copy: co_return moves from a member
    }
    QCoro::Task<> connectTo(QString, QString) override { co_return; }
    bool isConnected() const override { return connected; }
    QString connectedAddress() const override { return {}; }
    QString connectedName() const override { return {}; }
    QCoro::Task<> write(QByteArray bytes) override
    {
        if (!writable)
            throw base::Error(QStringLiteral("not connected"));
        written.append(bytes);
        co_return;
    }

    QList<core::PairedPrinter> paired;
    bool writable = false; // writes are kept in `written`, else refused
    QList<QByteArray> written;
    bool fails = false;
    bool connected = false;
};

// A print-job writer on `relay` for the writer's lifetime, as the sale screen registers one:
// with it and `print_relay_send`, printing over that relay relays.
struct RelayWriter
{
    explicit RelayWriter(core::PrintRelay &on)
        : relay(on)
        , token(relay.setWriter([](QString, base::Json) -> QCoro::Task<> { co_return; }))
    { }
    ~RelayWriter() { relay.clearWriter(token); }
    core::PrintRelay &relay;
    quint64 token;
};

// Answers with `answers`; while `held`, only once the gate's name changes.
class FakePermissions final : public ui::PrinterPermissions
{
public:
    QCoro::Task<QList<ui::PrinterPermissions::Status>> request() override
    {
        ++requests;
        if (held) {
            // Through a slot of no arguments: a coroutine awaiting the signal itself would bind
            // a reference to its private tag, which Qt passes as null (UBSan reports it).
            base::SharedOutcome<> next;
            const auto c = QObject::connect(&gate, &QObject::objectNameChanged, [next]() mutable { next.complete(); });
            co_await next;
            QObject::disconnect(c);
        }
        co_return QList<ui::PrinterPermissions::Status>(answers);
    }
    QList<ui::PrinterPermissions::Status> answers = QList<ui::PrinterPermissions::Status>(4, ui::PrinterPermissions::Status::Granted);
    bool held = false;
    int requests = 0;
    QObject gate;
};

} // namespace uitest
