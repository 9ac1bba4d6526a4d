#pragma once

// How a held bill reaches its customer: the receipt ticket with its status QR, the A5 job
// ticket on paper (`hold_a5_paper`: "a5", "a4", else two per A4 landscape sheet) or as a
// picture, and the status message. Each output reports its own failure in a dialog (the
// printer problem naming "ໃບຮັບງານ" or "ໃບຮັບງານ A5", the error "ສົ່ງຮູບບໍ່ໄດ້") and never
// changes the ticket. Shop values and printing are read afresh at every output. Owned by the
// counter through a shared pointer, which a running output keeps alive after the counter
// closed; event-loop thread.

#include "core/holds/hold_ticket.h"
#include "core/print/bluetooth_print_service.h"
#include "ui/holds/hold_list_context.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace data {
class ShareUi;
}

namespace ui {

// The shop's values on a ticket.
struct HoldOutputShop
{
    QString name;
    QString address;
    QString phone;
    std::optional<QString> logoPath;
    QString paper = QStringLiteral("80mm"); // the receipt printer's
    QString a5Style = QStringLiteral("classic");
    QString terms;
};

class HoldOutputs : public std::enable_shared_from_this<HoldOutputs>
{
public:
    struct Services
    {
        std::function<HoldOutputShop()> shop;
        std::function<QString(const core::HoldTicket &)> statusUrl;
        std::function<core::PrintContext()> printContext;
        data::ShareUi *share = nullptr; // borrowed; outlives the outputs
        QString tempFolder; // where a shared picture is written
    };

    explicit HoldOutputs(Services services);
    const Services &services() const { return _s; }

    QCoro::Task<> printHold(QPointer<QWidget> context, core::HoldTicket ticket);
    QCoro::Task<> printHoldA5(QPointer<QWidget> context, core::HoldTicket ticket);
    QCoro::Task<> shareHoldImage(QPointer<QWidget> context, core::HoldTicket ticket);
    QCoro::Task<> shareHoldLink(core::HoldTicket ticket);

    // The A5 job ticket as PNG bytes; a logo that cannot be had is left out.
    QCoro::Task<QByteArray> holdA5Png(core::HoldTicket ticket);

    // The four outputs as started from a button (held alive while they run).
    HoldActions actions();

private:
    Services _s;
};

} // namespace ui
