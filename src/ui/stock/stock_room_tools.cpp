/*
 * Carries out the stock room's tools on the StockManagementScreen handed to each call, reading
 * products and categories from that screen's model. install() ties the screen's hooks to one
 * shared StockRoomTools; a scan ends in findByCode(), while the reconcile and the export run on as
 * spawned coroutines. A screen can go away during a wait, so callbacks and coroutines hold it by
 * QPointer and look again before drawing on it. They also hold the tools through
 * shared_from_this(), so the object must be owned by a shared_ptr.
 */
#include "ui/stock/stock_room_tools.h"

#include "base/async.h"
#include "base/error.h"
#include "data/stock/stock_reconcile_view.h"
#include "data/store/pos_repository.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/product_form_flow.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/services/barcode_scan_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

// The result's title, body line and rows, named for tests.
QWidget *reconcileResultBody(const data::StockReconcileResult &result, QWidget *parent)
{
    // The dialog and the page both draw from this view, so the two show a result alike.
    const data::StockReconcileView view = data::stockReconcileView(result);
    auto *body = new QWidget(parent);
    auto *layout = new QVBoxLayout(body);
    auto *title = roleLabel(view.title, "sectionTitle", body);
    title->setObjectName(QStringLiteral("reconcile-result-title"));
    layout->addWidget(title);
    // Without rows this line is the whole message and takes the body style; above rows it steps
    // back to a hint.
    auto *text = roleLabel(view.body, view.rows.isEmpty() ? "bodyText" : "hint", body);
    text->setObjectName(QStringLiteral("reconcile-result-body"));
    text->setWordWrap(true);
    layout->addWidget(text);
    int n = 0;
    for (const data::StockReconcileView::Row &row : view.rows) {
        auto *line = new QWidget(body);
        // Numbered from 0, so the first row is reconcile-row-0. The labels inside carry the same
        // names in each row and have to be looked up within their row.
        line->setObjectName(QStringLiteral("reconcile-row-%1").arg(n++));
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 2, 0, 2);
        auto *name = roleLabel(row.name, "bodyText", line);
        name->setObjectName(QStringLiteral("reconcile-row-name"));
        // A long name stays on one line beside its figures; the tooltip holds it in full.
        name->setWordWrap(false);
        name->setToolTip(row.name);
        h->addWidget(name, 1);
        auto *figures = roleLabel(row.figures, "rowTitle", line);
        figures->setObjectName(QStringLiteral("reconcile-row-figures"));
        h->addWidget(figures);
        layout->addWidget(line);
    }
    // Takes up spare height, so a short result stays at the top.
    layout->addStretch(1);
    return body;
}

} // namespace

ModalDialog *showStockReconcileResult(QWidget *context, const data::StockReconcileResult &result)
{
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("reconcile-result-dialog"));
    dialog->setMaxCardWidth(420);
    auto *layout = new QVBoxLayout(dialog->card());
    QWidget *body = reconcileResultBody(result, dialog->card());
    // The body alone scrolls and stretches; the button is added to the card's layout after it and
    // stays in view under a long list.
    layout->addWidget(dialog->setScrollBody(body, QStringLiteral("reconcile-result-scroll")), 1);
    QPushButton *ok = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຕົກລົງ"), dialog->card());
    ok->setObjectName(QStringLiteral("reconcile-result-ok"));
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->done(true); });
    layout->addWidget(ok);
    dialog->setDefaultButton(ok);
    dialog->open(context);
    return dialog;
}

// An empty `result` gives a muted line in place of the body, so the page can be opened before any
// reconcile has run.
StockReconcileResultPage::StockReconcileResultPage(
        const std::optional<data::StockReconcileResult> &result, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reconcile-result-page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makePageBar(this, QStringLiteral("reconcile-result-back"), QStringLiteral("ດຶງຍອດສະຕັອກ")).bar);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    if (result) {
        // Built without a parent, since QScrollArea::setWidget() takes ownership. The resizable
        // scroll area widens the body with the page up to 420.
        QWidget *body = reconcileResultBody(*result, nullptr);
        body->setMaximumWidth(420);
        scroll->setWidget(body);
    } else {
        scroll->setWidget(roleLabel(QStringLiteral("ຍັງບໍ່ໄດ້ດຶງຍອດສະຕັອກ"), "muted", nullptr));
    }
    layout->addWidget(scroll, 1);
}

// An empty `exportStock` is accepted here and only reported when an export is run.
StockRoomTools::StockRoomTools(
        data::PosRepository &repo, ProductForms &forms, const core::Perms &perms, ExportFn exportStock)
    : _repo(repo)
    , _export(std::move(exportStock))
    , _flow(std::make_unique<ProductFormFlow>(repo, forms, perms, [] { return QString(); },
              ProductFormFlow::stockRoomOptions()))
{ }

// Defined here because the header only forward declares ProductFormFlow, and unique_ptr needs the
// complete type to delete it.
StockRoomTools::~StockRoomTools() = default;

// Sets find, reconcile, exportStock, edit and add, and leaves the other hooks as they were. Each
// hook holds a copy of the shared_ptr, so the tools live at least as long as the actions they are
// installed in.
void StockRoomTools::install(const std::shared_ptr<StockRoomTools> &tools, StockManagementScreen::Actions &actions)
{
    // The hooks receive a plain QWidget. For null or another kind of widget the cast gives null
    // and the hook does nothing.
    auto screenOf = [](QWidget *w) { return qobject_cast<StockManagementScreen *>(w); };
    actions.find = [tools, screenOf](QWidget *s) {
        if (auto *screen = screenOf(s))
            tools->scanToFind(screen);
    };
    actions.reconcile = [tools, screenOf](QWidget *s) {
        if (auto *screen = screenOf(s))
            tools->reconcile(screen);
    };
    actions.exportStock = [tools, screenOf](QWidget *s) {
        if (auto *screen = screenOf(s))
            tools->exportStock(screen);
    };
    actions.edit = [tools, screenOf](QWidget *s, const core::Product &p) {
        if (auto *screen = screenOf(s))
            tools->editProduct(screen, p);
    };
    actions.add = [tools, screenOf](QWidget *s) {
        if (auto *screen = screenOf(s))
            tools->addProduct(screen);
    };
}

// Opens a bottom sheet with a scan field; the code read there goes on to findByCode().
void StockRoomTools::scanToFind(StockManagementScreen *screen)
{
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("stock-scan-sheet"));
    auto *layout = new QVBoxLayout(sheet->card());
    layout->addWidget(roleLabel(QStringLiteral("ສະແກນຫາສິນຄ້າໃນຄັງ"), "sectionTitle", sheet->card()));
    auto *field = new BarcodeScanField(sheet->card());
    field->setObjectName(QStringLiteral("stock-scan-field"));
    field->setPlaceholderText(QStringLiteral("ບາໂຄດ (ຍິງ/ພິມ ແລ້ວ Enter)"));
    field->setAccessibleName(QStringLiteral("ບາໂຄດ (ຍິງ/ພິມ ແລ້ວ Enter)"));
    layout->addWidget(field);
    sheet->setInitialFocus(field);
    auto self = shared_from_this();
    QPointer<StockManagementScreen> alive(screen);
    QObject::connect(field, &BarcodeScanField::scanned, sheet, [sheet, self, alive](const QString &code) {
        // Closed before the search, so that the search's message or dialog does not come up while
        // the sheet is still open.
        sheet->done(true);
        if (alive)
            self->findByCode(alive, code);
    });
    sheet->open(screen);
    // Again after the first frame, so a scanner typing at once lands in the field.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
}

// Looks the code up and either narrows the screen to the product or tells the user that the code
// is unknown. A null screen, or a code of nothing but spaces, does nothing.
void StockRoomTools::findByCode(StockManagementScreen *screen, const QString &code)
{
    const QString wanted = code.trimmed();
    if (wanted.isEmpty() || !screen)
        return;
    const std::optional<core::Product> found = core::findProductByCode(screen->model().allProducts(), wanted);
    if (!found) {
        ActionDialogOptions options;
        options.color = AppColors::warningDark();
        options.closeLabel = QStringLiteral("ຕົກລົງ");
        showActionDialog(screen, QStringLiteral("qr_code_scanner"),
                QStringLiteral("ບາໂຄດ ") + wanted
                        + QStringLiteral(" ຍັງບໍ່ມີໃນລາຍການ — ເພີ່ມສິນຄ້າໃໝ່ ຫຼື ໃສ່ບາໂຄດນີ້ໃນສິນຄ້າທີ່ມີຢູ່"),
                QStringLiteral("ບໍ່ພົບສິນຄ້າ"), options);
        return;
    }
    // The search field gets the product's name, not the scanned code, and the filters go back to
    // all, so an earlier filter does not hide the find.
    screen->showOnly(found->name);
    showMessageBar(screen, QStringLiteral("✅ ພບ: ") + found->name, MessageKind::Success);
}

// Only asks; the count starts in runReconcile() once the question is answered with yes.
void StockRoomTools::reconcile(StockManagementScreen *screen)
{
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ດຶງຍອດ");
    options.actionIcon = QStringLiteral("cloud_sync");
    options.closeLabel = QStringLiteral("ຍົກເລີກ");
    ActionDialog *ask = showActionDialog(screen, QStringLiteral("cloud_sync"),
            QStringLiteral("ໃຊ້ເມື່ອສະຕັອກໃນເຄື່ອງນີ້ບໍ່ກົງກັບເຄື່ອງອື່ນ ຫຼື ເວັບ (ເຊັ່ນ ຂຶ້ນ SOLD OUT ທັງທີ່ມີເຄື່ອງ).\n\n"
                           "ແອັບຈະນັບຍອດຄືນຈາກທຸກການເຄື່ອນໄຫວໃນເຊີເວີ ບວກການຂາຍໃນເຄື່ອງນີ້ທີ່ຍັງບໍ່ໄດ້ສົ່ງ — ບໍ່ມີການຂາຍໃດຫາຍ. ຕ້ອງມີເນັດ."),
            QStringLiteral("ດຶງຍອດສະຕັອກຈາກເຊີເວີ?"), options);
    // No dialog means nobody was asked, so nothing is run.
    if (!ask)
        return;
    auto self = shared_from_this();
    QPointer<StockManagementScreen> alive(screen);
    QObject::connect(ask, &ModalDialog::finished, ask, [self, alive](bool yes) {
        if (yes && alive)
            base::spawn(self->runReconcile(alive), QStringLiteral("stock reconcile"));
    });
}

// Shows a progress dialog while the repository counts, then the result. The QPointer is taken by
// value, so the coroutine keeps its own copy across the wait.
QCoro::Task<> StockRoomTools::runReconcile(QPointer<StockManagementScreen> screen)
{
    // Keeps the tools, and with them `_repo`, alive until the coroutine ends, even if the hooks
    // are dropped meanwhile.
    auto self = shared_from_this();
    // A QPointer, because the dialog may be deleted during the wait; it is tested again before
    // done().
    QPointer<ModalDialog> progress = new ModalDialog;
    progress->setObjectName(QStringLiteral("reconcile-progress"));
    progress->setDismissible(false);
    auto *layout = new QVBoxLayout(progress->card());
    auto *bar = new QProgressBar(progress->card());
    // An equal minimum and maximum of 0 makes the bar a busy indicator, as the share already
    // counted is not known.
    bar->setRange(0, 0);
    layout->addWidget(bar);
    layout->addWidget(roleLabel(QStringLiteral("ກຳລັງນັບສະຕັອກຈາກເຊີເວີ..."), "bodyText", progress->card()));
    progress->open(screen);
    auto task = _repo.reconcileStockFromServer();
    const data::StockReconcileResult result = co_await task;
    // Closed in every outcome, so a screen left meanwhile does not leave the window blocked.
    if (progress && !progress->isFinished())
        progress->done(true);
    // With the screen gone or no longer mounted, the result is not shown from here.
    if (screen && isMounted(screen))
        showStockReconcileResult(screen, result);
}

void StockRoomTools::exportStock(StockManagementScreen *screen)
{
    base::spawn(runExport(screen), QStringLiteral("stock export"));
}

// Hands the model's products to the export function and shows a dialog if that fails. Success adds
// no message here.
QCoro::Task<> StockRoomTools::runExport(QPointer<StockManagementScreen> screen)
{
    auto self = shared_from_this();
    if (!screen)
        co_return;
    showMessageBar(screen, QStringLiteral("📑 ກຳລັງສ້າງ Excel..."), MessageKind::Info, 4000);
    // Taken before the wait, so the workbook gets the list as it stood at the press, whatever the
    // live list does later.
    QList<core::Product> products = screen->model().allProducts();
    try {
        // Thrown inside the try, so a missing export function is reported by the same dialog as an
        // export that failed.
        if (!_export)
            throw base::Error(QStringLiteral("ສົ່ງອອກ Excel ຍັງບໍ່ພ້ອມ"), QStringLiteral("no workbook export"));
        auto task = _export(std::move(products));
        co_await task;
    } catch (const std::exception &e) {
        if (screen && isMounted(screen))
            showErrorDialog(screen, QStringLiteral("Export ບໍ່ໄດ້"), e);
    }
}

namespace {

// The shop's ingredient products, from the stock room's live list.
QList<core::Product> stockRoomIngredients(StockManagementScreen &screen)
{
    // Keeps the order of the model's list; empty when no product is marked as an ingredient.
    QList<core::Product> ingredients;
    for (const core::Product &p : screen.model().allProducts())
        if (p.isIngredient)
            ingredients.append(p);
    return ingredients;
}

} // namespace

// Starts the product flow with the screen's current categories and ingredients; a null screen does
// nothing.
void StockRoomTools::editProduct(StockManagementScreen *screen, const core::Product &product)
{
    if (!screen)
        return;
    base::spawn(_flow->editProduct(screen, product, screen->model().categories(), stockRoomIngredients(*screen)),
            QStringLiteral("stock product edit"));
}

void StockRoomTools::addProduct(StockManagementScreen *screen)
{
    if (!screen)
        return;
    const QList<core::CategoryDef> &categories = screen->model().categories();
    // A new product starts in the first category of the list, or in "Drink" while the shop has
    // none.
    const QString defaultCategory = categories.isEmpty() ? QStringLiteral("Drink") : categories.front().value();
    base::spawn(_flow->addProduct(screen, defaultCategory, categories, stockRoomIngredients(*screen)),
            QStringLiteral("stock product add"));
}

} // namespace ui

#include "moc_stock_room_tools.cpp"
