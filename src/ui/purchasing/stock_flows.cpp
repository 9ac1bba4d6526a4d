/*
 * Runs the stock-side flows: adding a warehouse, booking a transfer, picking an order to receive
 * and bringing existing stock into lots. The short ones chain askChoice and stockField, stop at
 * the first missing answer and post one command through the model. quickReceive only settles which
 * order is meant and leaves the rest to receiveOrder. openLots builds its own dialog, whose
 * handlers share the expiry date and the finished body through shared pointers, and posts after
 * the dialog closes.
 */
#include "ui/purchasing/stock_flows.h"

#include "base/async.h"
#include "base/clock.h"
#include "core/common/num_input.h"
#include "core/purchasing/stock_home.h"
#include "data/store/pos_repository.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/pick_date.h"
#include "ui/purchasing/purchase_dialogs.h"
#include "ui/purchasing/purchasing_kit.h"
#include "ui/purchasing/purchasing_model.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace ui {

using base::Json;

namespace {

// Asks for one value through a form with a single field. It gives nullopt on cancel and also when
// the screen or the model has gone, so after a real answer the caller can go on to use f.model.
QCoro::Task<std::optional<QString>> stockField(PurchasingFlows f, QString title, QString key, QString label, bool number)
{
    core::purchasing::FormFields form;
    form.title = std::move(title);
    form.spec.keys << key;
    // Marks the field as numeric in the form's spec; the answer is still returned as text.
    if (number)
        form.spec.numbers.insert(key);
    form.labels[key] = label;
    auto asking = askForm(f.screen, std::move(form));
    const std::optional<core::purchasing::Values> values = co_await asking;
    if (!values || !f.alive())
        co_return std::nullopt;
    co_return values->at(key);
}

} // namespace

QCoro::Task<> createWarehouse(PurchasingFlows f)
{
    if (!f.alive())
        co_return;
    // Without a repository the choice is offered an empty list of branches.
    const std::vector<Json> branches =
            f.repo ? f.repo->documents().docs(QStringLiteral("branches")) : std::vector<Json>{};
    auto choosing = askChoice(f.screen, QStringLiteral("ເລືອກສາຂາ"), core::purchasing::branchChoices(branches));
    const std::optional<QString> branch = co_await choosing;
    if (!branch)
        co_return;
    // askChoice vouches only for the screen. The alive() test inside stockField is what covers
    // f.model for the post below.
    auto naming = stockField(f, QStringLiteral("ເພີ່ມຄັງສາຂາ"), QStringLiteral("name"), QStringLiteral("ຊື່ຄັງ"), false);
    const std::optional<QString> name = co_await naming;
    if (!name)
        co_return;
    // Spaces around the name are cut off here. toStdString encodes as UTF-8, so Lao text reaches
    // the JSON intact.
    auto posting = f.model->post(QStringLiteral("warehouse.create"), Json{{"name", name->trimmed().toStdString()}, {"branchId", branch->toStdString()}});
    co_await posting;
}

// The order of questions matters: the source warehouse is an input to both the destination choices
// and the lot choices, so it has to be known first.
QCoro::Task<> createTransfer(PurchasingFlows f)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    auto fromAsk = askChoice(f.screen, QStringLiteral("ຄັງຕົ້ນທາງ"), warehouseChoices(f.model->records()));
    const std::optional<QString> from = co_await fromAsk;
    if (!from)
        co_return;
    auto toAsk = askChoice(f.screen, QStringLiteral("ຄັງປາຍທາງ"), warehouseChoices(f.model->records(), *from));
    const std::optional<QString> to = co_await toAsk;
    if (!to)
        co_return;
    auto lotAsk = askChoice(f.screen, QStringLiteral("ເລືອກລັອດ"), transferLots(f.model->records(), *from));
    const std::optional<QString> lot = co_await lotAsk;
    if (!lot)
        co_return;
    auto quantityAsk = stockField(f, QStringLiteral("ຈອງສິນຄ້າໂອນ"), QStringLiteral("quantity"), QStringLiteral("ຈຳນວນ"), true);
    const std::optional<QString> quantity = co_await quantityAsk;
    if (!quantity)
        co_return;
    // The quantity is passed on as the text that was typed; turning it into the command's value is
    // left to transferCreateBody.
    auto posting = f.model->post(QStringLiteral("transfer.create"), transferCreateBody(*from, *to, *lot, *quantity));
    co_await posting;
}

QCoro::Task<> quickReceive(PurchasingFlows f)
{
    using namespace core::purchasing;
    if (!f.alive())
        co_return;
    // A local list, so the chosen id is looked up among exactly the orders that were offered. None
    // ends with a message, one skips the question, and several are chosen from.
    const std::vector<Record> orders = ordersToReceive(f.model->records());
    if (orders.empty()) {
        showMessageBar(f.screen, kNothingToReceive);
        co_return;
    }
    Json order = orders.front();
    if (orders.size() > 1) {
        auto choosing = askChoice(
                f.screen, QStringLiteral("ຮັບເຄື່ອງຈາກໃບສັ່ງຊື້ໃດ?"), orderChoices(orders, f.currency));
        const std::optional<QString> id = co_await choosing;
        if (!id)
            co_return;
        for (const Record &o : orders)
            if (text(o, "id") == *id)
                order = o;
    }
    // The model may have gone while the choice was open; receiveOrder tests alive() before using
    // it, and up to there only the local list is needed.
    auto receiving = receiveOrder(f, std::move(order));
    co_await receiving;
}

// Picks a product, then shows a dialog for warehouse, lot code and optional expiry. Confirming
// stores the command body and closes the dialog, and the post follows once the screen and the
// model are known to be there.
QCoro::Task<> openLots(PurchasingFlows f)
{
    using namespace core::purchasing;
    if (!f.alive() || !f.repo)
        co_return;
    const std::vector<core::Product> products = openableProducts(
            f.repo->catalogue().loadProducts(f.model->currency(), data::PosRepository::Ingredients::Include),
            f.model->records());
    if (products.empty()) {
        showMessageBar(f.screen, kNothingToOpen);
        co_return;
    }
    auto picking = purchasing::pickProduct(f.screen.data(), products);
    const std::optional<core::Product> picked = co_await picking;
    if (!picked || !f.alive())
        co_return;
    const core::Product product = *picked;
    // Stock below zero cannot be opened: at -3 the flow explains itself and ends here, while 0
    // passes this test.
    if (product.stock < 0) {
        showMessageBar(f.screen, negativeStockText(product));
        co_return;
    }
    // One copy serves the device's warehouse, the preselected one and the list in the combo box,
    // so all three come from the same state.
    const Records records = f.model->records();
    const std::optional<QString> device = records.deviceWarehouse(f.repo->stockDeviceId());
    const std::optional<QString> start = openingWarehouse(records, device);
    // The date comes from the given clock in local time, with the system date when there is none.
    // It feeds both the suggested lot code and the expiry range.
    const QDate today = f.clock ? QDateTime::fromMSecsSinceEpoch(f.clock->nowMs()).date() : QDate::currentDate();

    auto *dialog = new purchasing::PurchaseDialog(QStringLiteral("ນຳຍອດທີ່ມີຢູ່ເຂົ້າຄັງ"));
    dialog->setObjectName(QStringLiteral("openLotsDialog"));
    dialog->setMaxCardWidth(520);
    QVBoxLayout *c = dialog->content();
    auto *top = new QWidget;
    auto *topRow = new QHBoxLayout(top);
    topRow->addWidget(new kit::LaoLabel(product.name, kit::Tone::Strong), 1);
    auto *stockCol = new QVBoxLayout;
    auto *stock = new kit::LaoLabel(core::groupThousands(core::quantityText(product.stock)) + QLatin1Char(' ') + unitWord(product),
                                    kit::Tone::Title);
    stock->setObjectName(QStringLiteral("openStock"));
    stockCol->addWidget(stock, 0, Qt::AlignRight);
    stockCol->addWidget(new kit::LaoLabel(QStringLiteral("ສະຕັອກໃນລະບົບ"), kit::Tone::Caption), 0, Qt::AlignRight);
    topRow->addLayout(stockCol);
    c->addWidget(purchasing::panel(top, 12));
    c->addWidget(new kit::LaoLabel(QStringLiteral("ເຂົ້າຄັງ"), kit::Tone::Caption));
    auto *warehouse = new QComboBox;
    warehouse->setObjectName(QStringLiteral("openWarehouse"));
    const std::vector<Json> branches = f.repo->documents().docs(QStringLiteral("branches"));
    for (const Record &w : records.of(QStringLiteral("warehouse"))) {
        const QString id = text(w, "id");
        // The id travels as item data and is what gets sent. The text is for display, but redraw
        // cuts it at the first " · " to get the warehouse name back, so "Main · Centre" yields
        // "Main". Changing the separator here means changing it there.
        warehouse->addItem(text(w, "name") + QStringLiteral(" · ") + branchName(text(w, "branchId"), branches)
                                   + (device && *device == id ? QStringLiteral(" (ເຄື່ອງນີ້)") : QString()),
                           id);
    }
    // findData returns -1 for an id that is not in the list, and setting -1 would clear the
    // selection; max turns it into 0, the first warehouse. Without a start the combo box keeps its
    // first item.
    if (start)
        warehouse->setCurrentIndex(std::max(0, warehouse->findData(*start)));
    c->addWidget(warehouse);
    auto *info = new kit::LaoLabel(kit::Tone::Body);
    info->setObjectName(QStringLiteral("openInfo"));
    c->addWidget(info);
    QFrame *warning = purchasing::banner(openingWarning(product), QStringLiteral("warning"), Tone::Amber);
    warning->setObjectName(QStringLiteral("openWarning"));
    c->addWidget(warning);
    c->addWidget(new kit::LaoLabel(QStringLiteral("ລະຫັດລັອດ (ໃສ່ໃຫ້ແລ້ວ · ປ່ຽນໄດ້)"), kit::Tone::Caption));
    auto *code = new QLineEdit(openingLotCode(today));
    code->setObjectName(QStringLiteral("openLotCode"));
    c->addWidget(code);
    auto *expiryRow = new QHBoxLayout;
    auto *expiryText = new kit::LaoLabel(kit::Tone::Body);
    expiryText->setObjectName(QStringLiteral("openExpiry"));
    expiryRow->addWidget(expiryText, 1);
    auto *clear = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ລຶບ"), nullptr);
    clear->setObjectName(QStringLiteral("openExpiryClear"));
    expiryRow->addWidget(clear);
    auto *pick = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເລືອກວັນ"), nullptr);
    pick->setObjectName(QStringLiteral("openExpiryPick"));
    expiryRow->addWidget(pick);
    c->addLayout(expiryRow);
    dialog->error()->setObjectName(QStringLiteral("openError"));

    // Shared because the handlers below outlive single calls and must all see the same date. The
    // pointer is always set; an empty optional inside it means no expiry.
    auto expiry = std::make_shared<std::optional<QDate>>();
    // Captures by value, so each connection holds its own copies of the widget pointers and of the
    // shared pointer, not references to locals.
    auto redraw = [=] {
        info->setWrappedText(openingInfo(product, warehouse->currentText().section(QStringLiteral(" · "), 0, 0)));
        expiryText->setWrappedText(*expiry ? QStringLiteral("ວັນໝົດອາຍຸ: ") + expiry->value().toString(QStringLiteral("dd/MM/yyyy"))
                                           : QStringLiteral("ວັນໝົດອາຍຸ: ບໍ່ມີ / ບໍ່ຮູ້"));
        clear->setVisible(expiry->has_value());
    };
    // The preselection above happened before the signal was connected, so the texts and the clear
    // button need this first call.
    redraw();
    // With the dialog as context object the connection ends when the dialog is destroyed, so the
    // handler does not run on deleted widgets.
    QObject::connect(warehouse, &QComboBox::currentIndexChanged, dialog, redraw);
    QObject::connect(clear, &QPushButton::clicked, dialog, [expiry, redraw] {
        expiry->reset();
        redraw();
    });
    // The dialog can be closed while the date picker is awaited; this pointer lets the coroutine
    // notice.
    QPointer<purchasing::PurchaseDialog> guard(dialog);
    QObject::connect(pick, &QPushButton::clicked, dialog, [guard, expiry, redraw, today] {
        // Takes everything as parameters and captures nothing on purpose of lifetime: parameters
        // are copied into the coroutine frame, whereas captures would live in this lambda object,
        // which is gone once the click handler returns.
        auto asking = [](QPointer<purchasing::PurchaseDialog> d, std::shared_ptr<std::optional<QDate>> value,
                         std::function<void()> again, QDate now) -> QCoro::Task<> {
            const auto [first, last] = expiryRange(now);
            // Opens on the date already chosen, or on today if there is none.
            auto picking = kit::pickDate(d.data(), QStringLiteral("ວັນໝົດອາຍຸ"), QStringLiteral("openExpiry"),
                                         value->value_or(now), first, last);
            const std::optional<QDate> chosen = co_await picking;
            // Cancelling the picker keeps the earlier date; only the clear button removes it.
            if (chosen && d) {
                *value = chosen;
                again();
            }
        };
        // A click handler cannot await, so the picker runs as a separate task and the handler
        // returns at once.
        base::spawn(asking(guard, expiry, redraw, today), QStringLiteral("purchasing: expiry"));
    });
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    cancel->setObjectName(QStringLiteral("purchaseCancel"));
    auto *confirm = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ຢືນຢັນຈັດເຂົ້າຄັງ"), dialog->card());
    confirm->setObjectName(QStringLiteral("openConfirm"));
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    // Carries the body from the confirm handler to the result callback; it must be filled before
    // done(true).
    auto body = std::make_shared<Json>();
    QObject::connect(confirm, &QPushButton::clicked, dialog, [=] {
        // A problem is shown in the dialog, which stays open with the entries kept, and no body is
        // built.
        if (const std::optional<QString> problem = openingProblem(product, code->text())) {
            dialog->setError(problem);
            return;
        }
        *body = inventoryOpenBody(product, warehouse->currentData().toString(), code->text(), *expiry);
        dialog->done(true);
    });
    // Cancelling reports false and gives nullopt, so the body is read only after a confirm has
    // filled it.
    auto shown = dialogValue<Json>(dialog, f.screen.data(), [body](const purchasing::PurchaseDialog &, bool ok) {
        return ok ? std::optional<Json>(*body) : std::nullopt;
    });
    const std::optional<Json> sent = co_await shown;
    if (!sent || !f.alive())
        co_return;
    auto posting = f.model->post(QStringLiteral("inventory.open"), *sent);
    co_await posting;
}

} // namespace ui
