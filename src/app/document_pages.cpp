/*
 * Registers the document pages and the live-selling home, and builds the outputs of the store QR
 * page. Sharing goes through a PageShare that is made a child of the page, so raw pointers to its
 * `share` last as long as the page does. A bill becomes a document in two steps: the type sheet
 * reports the pick, then openBillDocument() builds a host over the shop's repository, converts the
 * order and pushes an editor. Factories whose arguments lack a store, document, API or shop throw
 * base::Error before building a widget.
 */
#include "app/document_pages.h"

#include "app/page_share.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "core/print/pages/doc_printer.h"
#include "core/print/transport/system_printing.h"
#include "data/images/file_share.h"
#include "data/runtime/legacy_runtime.h"
#include "docs/doc_bridge.h"
#include "ui/documents/doc_editor_screen.h"
#include "ui/documents/doc_type_sheet.h"
#include "ui/documents/documents_screen.h"
#include "ui/images/file_dialog_image_picker.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/kit/pages/doc_pages.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/pages/shop_id_notifier.h"
#include "ui/printing/printing_services.h"
#include "ui/storefront/store_qr_screen.h"
#include "ui/storefront/live_control_screen.h"
#include "ui/storefront/live_home_screen.h"
#include "ui/kit/pages/live_pages.h"
#include "data/storefront/live_api.h"
#include "data/store/pos_repository.h"

#include <QDir>
#include <QPointer>

#include <memory>

namespace app {

namespace {

// The saves, shares and printing of a document page; `holder` is to become the page's child.
// The printing set is read when a page is printed, not when the page opens.
ui::documents::DocPreviewServices docPageOutputs(PageShare *&holder, const ui::PrintingServices &printing)
{
    ui::documents::DocPreviewServices outputs;
    outputs.tempDir = QDir::tempPath();
    // `holder` has no parent yet and `outputs.share` points into it, so the caller must give it to
    // the page once that exists.
    holder = new PageShare(outputs.tempDir);
    outputs.share = &holder->share;
    outputs.print = [&printing](core::PageDocument doc, QString jobName, core::PageFormat format) {
        return core::printDocumentPdf(std::move(doc), std::move(jobName), printing.system(), format);
    };
    return outputs;
}

// A new editor page of `doc` over `host`, which hands the document back through `done`.
QWidget *makeDocEditorPage(const ui::PrintingServices &printing, const ui::DocEditorArgs &args,
        ui::PageDone<ui::DocEditorResult> done)
{
    if (!args.host.store || !args.doc)
        throw base::Error(QStringLiteral("ບໍ່ມີເອກະສານ"), QStringLiteral("document editor without a document"));
    // docPageOutputs() fills `outputs` while the constructor's arguments are evaluated, so it is
    // set by the time it is given its parent.
    PageShare *outputs = nullptr;
    auto *screen = new ui::documents::DocEditorScreen(args.host, args.doc, docPageOutputs(outputs, printing));
    outputs->setParent(screen);
    // With an empty `done`, as openBillDocument() passes, nothing is connected, so the lambda
    // needs no test of its own.
    if (done)
        QObject::connect(screen, &ui::documents::DocEditorScreen::closed, screen,
                [done = std::move(done)](std::shared_ptr<core::InvoiceDoc> doc) { done(doc); });
    return screen;
}

// The editor of the bill made into a document of `type`, over the shop's repository, on `nav`
// (the navigator of the sheet the type was picked on).
void openBillDocument(data::LegacyRuntime &runtime, ui::Navigator *nav, const ui::PrintingServices &printing, const QString &shopId,
        const core::Order &order,
        QList<core::Product> products, core::DocType type)
{
    if (!nav)
        return;
    docs::DocHostSources sources;
    sources.repo = &runtime.repoFor(shopId);
    sources.prefs = &runtime.prefs();
    sources.clock = printing.clock;
    // The source keeps its own list and returns a copy on each call, so it does not depend on the
    // sheet that supplied the products.
    sources.products = [products = std::move(products)] { return products; };
    sources.server = runtime.serverAccess();
    ui::DocEditorArgs editor;
    editor.host = docs::buildDocHost(std::move(sources));
    editor.doc = std::make_shared<core::InvoiceDoc>(docs::docFromOrder(editor.host, order, type));
    // The lambda borrows the local `editor`, so it can only be run while this function is still on
    // the stack.
    nav->push([&] { return makeDocEditorPage(printing, editor, {}); });
}

} // namespace

ui::StoreQrOutputs storeQrOutputs(QWidget *page, const ui::PrintingServices &printing)
{
    auto *holder = new PageShare;
    holder->setParent(page);
    // PageShare is itself a widget, and a child not explicitly hidden would appear when the page
    // is shown.
    holder->hide();
    ui::StoreQrOutputs out;
    out.print = [&printing](core::PageDocument doc) { return core::printPdf(std::move(doc), printing.system()); };
    data::FileShare *share = &holder->share;
    // This lambda is no coroutine; it calls a captureless one that takes everything as parameters.
    // These live in the coroutine's frame, so a share still in progress does not depend on this
    // closure, though it does need the page, whose child holds `share`.
    out.share = [share](QByteArray bytes, QString name, QString text) -> QCoro::Task<> {
        return [](data::FileShare *files, QByteArray b, QString n, QString t) -> QCoro::Task<> {
            auto save = files->saveAndShareBytes(std::move(b), std::move(n), std::move(t));
            co_await save;
        }(share, std::move(bytes), std::move(name), std::move(text));
    };
    return out;
}

void registerDocumentPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime, const ui::PrintingServices &printing, const ui::ShopIdNotifier &shop)
{
    pages.add(ui::pages::liveHome, [&printing](const ui::LiveHomeArgs &args) -> QWidget * {
        if (!args.repo || !args.api)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("live selling without a shop"));
        // Shared by the home and the control pages it opens, whichever goes last.
        auto live = std::make_shared<data::LiveApi>(*args.api);
        data::PosRepository *repo = args.repo;
        auto *screen = new ui::LiveHomeScreen(
                [repo, currency = printing.currency()] { return repo->catalogue().loadProducts(currency); }, *live,
                printing.currency());
        // The empty lambda does nothing but hold a reference to the API until the screen is
        // destroyed, because the screen itself was given only `*live`.
        QObject::connect(screen, &QObject::destroyed, [live] {});
        // A chosen live opens its control page; the home reads again when that page closes.
        core::UrlOpener *urls = printing.urls;
        base::Clock *clock = printing.clock;
        QObject::connect(screen, &ui::LiveHomeScreen::liveChosen, screen,
                [screen, live, repo, urls, clock, currency = printing.currency()](const QString &key) {
            ui::Navigator *nav = ui::Navigator::of(screen);
            if (!nav)
                return;
            auto *outputs = new PageShare;
            ui::LiveControlOutputs out;
            out.products = [repo, currency] { return repo->catalogue().loadProducts(currency); };
            data::FileShare *share = &outputs->share;
            out.shareText = [share](const QString &text) {
                base::spawn(share->shareText(text), QStringLiteral("live control: share"));
            };
            out.urls = urls;
            auto *control = new ui::LiveControlScreen(
                    *live, *clock, key, std::move(out), screen->currency());
            outputs->setParent(control);
            QPointer<ui::LiveHomeScreen> home(screen);
            // The control page takes its own share, so `live` outlasts the home if the home is
            // destroyed first.
            QObject::connect(control, &QObject::destroyed, [live] {});
            // `screen` as context ends this connection with the home, and the QPointer reads null
            // once the home is gone, so no reload starts on a destroyed page.
            QObject::connect(control, &QObject::destroyed, screen, [home] {
                if (home)
                    base::spawn(home->load(), QStringLiteral("live home: reload"));
            });
            nav->push(control);
        });
        return screen;
    });
    pages.add(ui::pages::documentEditor,
            [&printing](const ui::DocEditorArgs &args, ui::PageDone<ui::DocEditorResult> done) {
                return makeDocEditorPage(printing, args, std::move(done));
            });
    pages.add(ui::pages::docs, [&printing](const ui::DocumentsArgs &args) -> QWidget * {
        if (!args.host.store)
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("documents without a store"));
        PageShare *outputs = nullptr;
        auto *screen = new ui::documents::DocumentsScreen(args.host, docPageOutputs(outputs, printing),
                [](QWidget *page) { return std::make_unique<ui::FileDialogImagePicker>(page); });
        outputs->setParent(screen);
        return screen;
    });
    pages.add(ui::pages::orderDocument, [&runtime, &printing, &shop](const ui::OrderDocumentArgs &args) -> QWidget * {
        // Fixed when the sheet opens: if the current shop changes before the pick, the document is
        // still made from the shop the sheet was opened in.
        const QString shopId = shop.value();
        if (shopId.isEmpty())
            throw base::Error(QStringLiteral("ບໍ່ມີຮ້ານ"), QStringLiteral("a bill's document without a shop"));
        // The sheet, once made, for the pick to find its window by.
        auto sheet = std::make_shared<QPointer<QWidget>>();
        // The callback must be passed to the constructor before the sheet's address is known, so
        // it shares a QPointer that is filled in just after.
        auto *made = new ui::documents::DocTypeSheet(docs::orderDocTypes(),
                [&runtime, &printing, sheet, shopId, order = args.order, products = args.products](core::DocType type) {
                    QWidget *from = *sheet;
                    // A failure to reach the repository, convert the order or build the editor
                    // ends here in the log and a dialog, and the sheet's callback returns
                    // normally.
                    try {
                        openBillDocument(runtime, ui::Navigator::of(from), printing, shopId, order, products, type);
                    } catch (const std::exception &e) {
                        base::logLine(QStringLiteral("bill document not opened: %1").arg(QString::fromUtf8(e.what())));
                        ui::showErrorDialog(from, QStringLiteral("ເປີດເອກະສານບໍ່ໄດ້"), e);
                    }
                });
        *sheet = made;
        return made;
    });
}

} // namespace app
