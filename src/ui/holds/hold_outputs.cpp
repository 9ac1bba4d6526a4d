#include "ui/holds/hold_outputs.h"

#include "base/async.h"
#include "base/error.h"
#include "base/prefs.h"
#include "core/common/image_png.h"
#include "core/holds/hold_share.h"
#include "core/print/pages/doc_printer.h"
#include "core/print/print_prefs.h"
#include "core/print/transport/print_compat_io.h"
#include "core/render/hold_a5.h"
#include "core/render/receipt_image.h"
#include "data/images/file_share.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

core::HoldTicketPrint printInfo(const core::HoldTicket &t)
{
    core::HoldTicketPrint p;
    p.kindTitle = t.kindInfo().title;
    p.numberLabel = t.label();
    p.customerName = t.customerName;
    p.phone = t.phone;
    p.note = t.note;
    p.dueMs = t.dueMs;
    p.deposit = t.deposit;
    p.depositMethod = t.depositMethod;
    return p;
}

// Writes the picture to be shared into `folder`; base::Error when it cannot.
QString writePicture(const QByteArray &png, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(data::FileShare::safeFileName(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        throw base::Error(u"ບັນທຶກຮູບບໍ່ໄດ້"_s, u"cannot write "_s + path);
    return path;
}

} // namespace

HoldOutputs::HoldOutputs(Services services)
    : _s(std::move(services))
{ }

QCoro::Task<> HoldOutputs::printHold(QPointer<QWidget> context, core::HoldTicket ticket)
{
    auto keep = shared_from_this();
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        const HoldOutputShop shop = _s.shop();
        core::BluetoothPrintService service(_s.printContext());
        co_await service.printHoldTicket(shop.logoPath,
                core::holdPseudoOrder(ticket, ticket.total.currency()), shop.paper,
                nonEmpty(shop.address), shop.name, nonEmpty(shop.phone), _s.statusUrl(ticket),
                printInfo(ticket));
    } catch (const std::exception &e) {
        failure = errorText(e);
        cancelled = core::isPrintCancelled(e);
    }
    if (failure)
        showPrinterProblem(context.data(), PrinterProblem{.error = failure, .what = u"ໃບຮັບງານ"_s, .cancelled = cancelled});
}

QCoro::Task<QByteArray> HoldOutputs::holdA5Png(core::HoldTicket ticket)
{
    auto keep = shared_from_this();
    const HoldOutputShop shop = _s.shop();
    const core::PrintContext ctx = _s.printContext();
    core::HoldA5Shop a5{shop.name, shop.address, shop.phone, shop.terms, std::nullopt,
            core::BluetoothPrintService::qrImage(_s.statusUrl(ticket))};
    if (shop.logoPath && !shop.logoPath->isEmpty() && ctx.loadImageBytes) {
        try {
            if (const std::optional<QByteArray> bytes = co_await ctx.loadImageBytes(*shop.logoPath))
                a5.logo = core::decodeUiImage(*bytes);
        } catch (const std::exception &) {
            // A logo that cannot be had is left out of the ticket.
        }
    }
    co_return core::buildHoldA5Png(
            core::holdA5Data(ticket, a5, ticket.total.currency()), shop.a5Style);
}

QCoro::Task<> HoldOutputs::printHoldA5(QPointer<QWidget> context, core::HoldTicket ticket)
{
    auto keep = shared_from_this();
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        const QByteArray png = co_await holdA5Png(ticket);
        const core::PrintContext ctx = _s.printContext();
        const QString paper = core::printPrefs::holdA5Paper.read(ctx.prefs);
        auto [doc, format] = core::a5SheetPdf(png, paper);
        co_await core::printDocumentPdf(std::move(doc), core::holdPrintJobName(ticket), ctx.system(),
                format);
    } catch (const std::exception &e) {
        failure = errorText(e);
        cancelled = core::isPrintCancelled(e);
    }
    if (failure)
        showPrinterProblem(context.data(), PrinterProblem{.error = failure, .what = u"ໃບຮັບງານ A5"_s, .cancelled = cancelled});
}

QCoro::Task<> HoldOutputs::shareHoldImage(QPointer<QWidget> context, core::HoldTicket ticket)
{
    auto keep = shared_from_this();
    std::optional<QString> failure;
    try {
        const QByteArray png = co_await holdA5Png(ticket);
        const QString folder = _s.tempFolder.isEmpty() ? QDir::tempPath() : _s.tempFolder;
        const QStringList paths(writePicture(png, folder, core::holdImageName(ticket)));
        const QString text = core::holdImageShareText(ticket, _s.statusUrl(ticket));
        data::FileShare share(_s.share, folder);
        co_await share.shareFiles(paths, text);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (failure)
        showErrorDialog(context.data(), u"ສົ່ງຮູບບໍ່ໄດ້"_s, *failure);
}

QCoro::Task<> HoldOutputs::shareHoldLink(core::HoldTicket ticket)
{
    auto keep = shared_from_this();
    const QString shopName = _s.shop().name;
    data::FileShare share(_s.share, _s.tempFolder);
    co_await share.shareText(core::holdLinkMessage(ticket, _s.statusUrl(ticket), shopName));
}

HoldActions HoldOutputs::actions()
{
    std::weak_ptr<HoldOutputs> weak = weak_from_this();
    HoldActions a;
    a.print = [weak](QWidget *context, const core::HoldTicket &t) {
        if (auto self = weak.lock())
            base::spawn(self->printHold(context, t), u"holds: print"_s);
    };
    a.printA5 = [weak](QWidget *context, const core::HoldTicket &t) {
        if (auto self = weak.lock())
            base::spawn(self->printHoldA5(context, t), u"holds: print A5"_s);
    };
    a.shareImage = [weak](QWidget *context, const core::HoldTicket &t) {
        if (auto self = weak.lock())
            base::spawn(self->shareHoldImage(context, t), u"holds: share picture"_s);
    };
    a.shareLink = [weak](QWidget *, const core::HoldTicket &t) {
        if (auto self = weak.lock())
            base::spawn(self->shareHoldLink(t), u"holds: share link"_s);
    };
    return a;
}

} // namespace ui
