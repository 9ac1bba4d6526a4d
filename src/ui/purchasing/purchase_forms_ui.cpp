/*
 * Runs the two purchasing forms, one for goods already received and one for a purchase order, from
 * reading the records to posting the result. Both share an editor that holds the supplier, the
 * product inputs and the list of lines, and that list is the state the visible rows are rebuilt
 * from. On save the inputs go to a body builder of core::purchasing, which gives either a refusal
 * shown in the open dialog or the Json to send. Once the dialog closes, the coroutine checks that
 * the model and screen still exist and posts through the model. The quick purchase also hands over
 * a function that updates product costs.
 */
#include "ui/purchasing/purchase_forms_ui.h"

#include "base/clock.h"
#include "base/money.h"
#include "core/common/num_input.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "core/purchasing/purchase_forms.h"
#include "data/store/pos_repository.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/purchasing/purchase_dialogs.h"
#include "ui/purchasing/purchasing_model.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace ui {

namespace {

using base::Json;
using core::Product;

// The text goes in before the formatter is attached, so callers pass it already grouped, as
// costText and creditDaysText do. The field is the validator's parent because QLineEdit does not
// take ownership of it.
QLineEdit *purchaseNumberField(const QString &name, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, edit));
    return edit;
}

QComboBox *purchaseCombo(const QString &name)
{
    auto *combo = new QComboBox;
    combo->setObjectName(name);
    return combo;
}

kit::LaoLabel *purchaseCaption(const QString &text)
{
    return new kit::LaoLabel(text, kit::Tone::Caption);
}

// The supplier, product, quantity and unit cost inputs and the lines both forms share.
struct LinesEditor
{
    // The widget pointers stay null until buildLinesEditor has run, and the methods below use them
    // unchecked. The editor deletes none of these inputs; they belong to the dialog once they are
    // in its layouts.
    QComboBox *supplier = nullptr;
    QComboBox *product = nullptr;
    QLineEdit *quantity = nullptr;
    QLineEdit *unitCost = nullptr;
    QWidget *linesBox = nullptr;
    kit::LaoLabel *total = nullptr;
    purchasing::PurchaseDialog *dialog = nullptr;
    // The rows on screen are only a picture of this list. Whoever changes it calls redrawLines
    // afterwards, or the rows and the total stay as they were.
    std::vector<core::purchasing::PurchaseLine> lines;
    // Must be filled before buildLinesEditor and keep its order from then on, because the product
    // combo lists the same entries and quickPurchase uses the combo's index to look up the product
    // here.
    std::vector<Product> products;
    QString currency; // the shop's base currency, of the costs

    // The name stored with the line comes first, then that of the loaded product with the same id,
    // and last the id itself. A line of an existing order can thus be shown even when its product
    // is not among the loaded ones.
    QString productName(const core::purchasing::PurchaseLine &l) const
    {
        if (l.name && l.name->is_string())
            return QString::fromStdString(l.name->get<std::string>());
        for (const Product &p : products)
            if (p.id == l.productId)
                return p.name;
        return l.productId;
    }
    void setError(const std::optional<QString> &text) { dialog->setError(text); }
    // Saving before any line was added takes what the line fields hold, as "ເພີ່ມລາຍການ"
    // would: whoever filled in one product and saved meant that product. Fields that make no
    // line leave the list empty for the save's own refusal.
    void takeFilledLine()
    {
        // Lines that were already added win: with one or more in the list, whatever stands in the
        // fields is not taken. The two message texts are empty because the returned problem is
        // dropped here.
        if (lines.empty())
            core::purchasing::addLine(lines, productId(), quantity->text(), unitCost->text(), QString(), QString());
    }
    // Throws away the rows and builds them again from `lines`, then sets the total. `totalPrefix`
    // stands before the amount and also decides whether a total is shown for an empty list.
    void redrawLines(const QString &totalPrefix)
    {
        // The cast relies on buildLinesEditor having given linesBox a QVBoxLayout.
        auto *layout = static_cast<QVBoxLayout *>(linesBox->layout());
        // takeAt passes the layout item to the caller, and deleting the item does not delete its
        // widget, so both are deleted. Without this each redraw would add its rows below the old
        // ones.
        while (QLayoutItem *item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            const core::purchasing::PurchaseLine &l = lines[i];
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("purchaseLine_") + l.productId);
            auto *h = new QHBoxLayout(row);
            auto *text = new QVBoxLayout;
            text->addWidget(new kit::LaoLabel(productName(l), kit::Tone::Body));
            text->addWidget(new kit::LaoLabel(QString::number(l.quantity) + QStringLiteral(" × ")
                            + core::purchasing::moneyText(l.unitCost, currency),
                    kit::Tone::Caption));
            h->addLayout(text, 1);
            // The line's amount is quantity times unit cost: 3 units at 5000 give 15000.
            h->addWidget(new kit::LaoLabel(
                    core::purchasing::moneyText(l.quantity * l.unitCost, currency),
                    kit::Tone::Strong));
            auto *remove = new QToolButton;
            remove->setObjectName(QStringLiteral("purchaseRemove_") + l.productId);
            remove->setText(QStringLiteral("✕"));
            remove->setToolTip(QStringLiteral("ລຶບ"));
            h->addWidget(remove);
            const QString id = l.productId;
            QObject::connect(remove, &QToolButton::clicked, row, [this, id, totalPrefix] {
                std::erase_if(lines, [&](const core::purchasing::PurchaseLine &x) { return x.productId == id; });
                redrawLines(totalPrefix);
            });
            layout->addWidget(row);
        }
        linesBox->setVisible(!lines.empty());
        total->setWrappedText(totalPrefix
                + core::purchasing::moneyText(core::purchasing::linesTotal(lines), currency));
        // With an empty prefix, as in the quick purchase where a caption stands above the amount,
        // the total shows even at zero. With a prefix, as in the order form, it stays hidden until
        // there is a line.
        total->setVisible(!lines.empty() || totalPrefix.isEmpty());
    }
    QString productId() const { return product->currentData().toString(); }
};

// Expects `e.products` and `e.currency` to be set. It places the supplier, product, quantity and
// cost inputs in the content, but only creates linesBox and total: the caller adds those two to
// the content itself, below its own add button, and then makes the first redrawLines call.
void buildLinesEditor(LinesEditor &e, purchasing::PurchaseDialog *dialog, const std::vector<core::purchasing::Record> &suppliers,
                      const QString &supplierId, const QString &supplierLabel, const QString &productLabel,
                      const QString &unitCostText)
{
    QVBoxLayout *c = dialog->content();
    c->addWidget(purchaseCaption(supplierLabel));
    e.supplier = purchaseCombo(QStringLiteral("purchaseSupplier"));
    for (const core::purchasing::Record &s : suppliers)
        e.supplier->addItem(core::purchasing::text(s, "name"), core::purchasing::text(s, "id"));
    // findData gives -1 for an id that is not listed, and the max turns that into 0, so the first
    // supplier is selected instead of none.
    e.supplier->setCurrentIndex(std::max(0, e.supplier->findData(supplierId)));
    c->addWidget(e.supplier);
    c->addWidget(purchaseCaption(productLabel));
    e.product = purchaseCombo(QStringLiteral("purchaseProduct"));
    // Entries go in by the order of `e.products`, so an index in the combo is an index in that
    // vector.
    for (const Product &p : e.products)
        e.product->addItem(p.name, p.id);
    c->addWidget(e.product);
    auto *row = new QHBoxLayout;
    auto *q = new QVBoxLayout;
    q->addWidget(purchaseCaption(QStringLiteral("ຈຳນວນ")));
    e.quantity = purchaseNumberField(QStringLiteral("purchaseQuantity"), QStringLiteral("1"));
    q->addWidget(e.quantity);
    auto *u = new QVBoxLayout;
    u->addWidget(purchaseCaption(
            QStringLiteral("ລາຄາຊື້ຕໍ່ໜ່ວຍ (") + core::ccyWord(e.currency) + QLatin1Char(')')));
    e.unitCost = purchaseNumberField(QStringLiteral("purchaseUnitCost"), unitCostText);
    u->addWidget(e.unitCost);
    row->addLayout(q, 1);
    row->addLayout(u, 2);
    c->addLayout(row);
    e.linesBox = new QWidget;
    e.linesBox->setObjectName(QStringLiteral("purchaseLines"));
    // The constructor installs the layout on linesBox, where redrawLines finds it again.
    new QVBoxLayout(e.linesBox);
    e.total = new kit::LaoLabel(kit::Tone::Strong);
    e.total->setObjectName(QStringLiteral("purchaseTotal"));
    e.dialog = dialog;
    dialog->error()->setObjectName(QStringLiteral("purchaseError"));
}

// The product's cost as the unit cost text: rounded half away from zero, grouped.
QString costText(const Product &p)
{
    // A cost of 1250.5 is rounded to 1251 before it is grouped. The field accepts whole numbers
    // only, so the fraction has to go here.
    return core::groupThousands(QString::number(qint64(base::roundHalfAway(p.cost.perUnit()))));
}

// Prefills the days field of the quick purchase, first for the preselected supplier and again on
// each change of supplier. An id that is not in the list gives "0".
QString creditDaysText(const std::vector<core::purchasing::Record> &suppliers, const QString &id)
{
    for (const core::purchasing::Record &s : suppliers)
        if (core::purchasing::text(s, "id") == id)
            return core::groupThousands(QString::number(core::purchasing::whole(s, "creditDays")));
    return QStringLiteral("0");
}

} // namespace

// Suspends twice, for the dialog and for the post. Screen and model are QPointers because either
// may be destroyed during the wait. `repo` and `clock` are plain pointers: the clock is read on
// save and the repository is captured for the cost update, so both have to outlive the form.
QCoro::Task<> quickPurchase(QPointer<QWidget> screen, QPointer<PurchasingModel> model, data::PosRepository *repo,
                            const base::Clock *clock, std::optional<QString> supplierId)
{
    using namespace core::purchasing;
    if (!model || !screen)
        co_return;
    const std::vector<Record> suppliers = activeSuppliers(model->records());
    auto e = std::make_shared<LinesEditor>();
    e->currency = model->currency();
    // The order settled here is also the combo's. Its first entry is the one selected at the
    // start, which is why the unit cost below is prefilled from the front product.
    e->products = byName(purchasableProducts(
            repo->catalogue().loadProducts(model->currency(), data::PosRepository::Ingredients::Include)));
    // Besides telling the user what is missing, this return guarantees that front() below has a
    // product and that the supplier combo has an entry.
    if (suppliers.empty() || e->products.empty()) {
        showMessageBar(screen, QStringLiteral("ຕ້ອງມີຜູ້ສະໜອງ ແລະສິນຄ້າທີ່ນັບສະຕັອກກ່ອນ"));
        co_return;
    }
    // The lotted products, the device's warehouse and the warehouse list are taken once, before
    // the dialog opens; records that change while it is open do not alter the form.
    const QSet<QString> lotted = lottedProducts(model->records());
    const std::optional<QString> deviceWarehouse = model->records().deviceWarehouse(repo->stockDeviceId());
    const std::vector<Record> warehouses = model->records().of(QStringLiteral("warehouse"));

    auto *dialog = new purchasing::PurchaseDialog(QStringLiteral("ຊື້ເຄື່ອງເຂົ້າຮ້ານ (ໄດ້ຂອງແລ້ວ)"));
    dialog->setObjectName(QStringLiteral("quickPurchaseDialog"));
    const QString chosenSupplier = preselectedSupplier(suppliers, supplierId.value_or(QString()));
    buildLinesEditor(*e, dialog, suppliers, chosenSupplier, QStringLiteral("ຊື້ຈາກ"), QStringLiteral("ສິນຄ້າ"),
                     costText(e->products.front()));
    QVBoxLayout *c = dialog->content();
    auto *add = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເພີ່ມລາຍການ"), nullptr);
    add->setObjectName(QStringLiteral("purchaseAddLine"));
    c->addWidget(add);
    c->addWidget(e->linesBox);
    c->addWidget(purchaseCaption(QStringLiteral("ລວມທັງໝົດ")));
    c->addWidget(e->total);
    c->addWidget(new kit::LaoLabel(QStringLiteral("ຈ່າຍເງິນ"), kit::Tone::Strong));
    auto *modes = new QHBoxLayout;
    // The key of the selected payment tile. It is shared so that the tile handlers, redraw and the
    // save handler all see the current choice, starting with payment in full.
    auto mode = std::make_shared<QString>(QStringLiteral("full"));
    std::vector<std::pair<QString, QPushButton *>> tiles;
    for (const auto &[key, label] : {std::pair{"full", "ຈ່າຍຄົບແລ້ວ"}, std::pair{"credit", "ຕິດໜີ້"}, std::pair{"part", "ຈ່າຍບາງສ່ວນ"}}) {
        auto *tile = kit::makeButton(kit::ButtonKind::Secondary, QString::fromUtf8(label), nullptr);
        tile->setObjectName(QStringLiteral("quickMode_") + QLatin1String(key));
        modes->addWidget(tile, 1);
        tiles.emplace_back(QLatin1String(key), tile);
    }
    c->addLayout(modes);
    auto *paidCaption = purchaseCaption(
            QStringLiteral("ຈ່າຍແລ້ວ (") + core::ccyWord(e->currency) + QLatin1Char(')'));
    auto *paid = purchaseNumberField(QStringLiteral("quickPaid"), QString());
    auto *daysCaption = purchaseCaption(QStringLiteral("ສ່ວນທີ່ເຫຼືອ ຈ່າຍພາຍໃນ (ມື້)"));
    auto *days = purchaseNumberField(QStringLiteral("quickDays"), creditDaysText(suppliers, chosenSupplier));
    auto *referenceCaption = purchaseCaption(QStringLiteral("ເລກອ້າງອີງການໂອນ (ຖ້າມີ)"));
    auto *reference = new QLineEdit;
    reference->setObjectName(QStringLiteral("quickReference"));
    auto *number = new QLineEdit;
    number->setObjectName(QStringLiteral("quickNumber"));
    auto *warehouseCaption = purchaseCaption(QStringLiteral("ຮັບເຂົ້າຄັງ"));
    auto *warehouse = purchaseCombo(QStringLiteral("quickWarehouse"));
    for (const Record &w : warehouses)
        warehouse->addItem(text(w, "name"), text(w, "id"));
    // The device's own warehouse is preselected when it is in the list; otherwise the combo stays
    // on its first entry.
    if (deviceWarehouse && warehouse->findData(*deviceWarehouse) >= 0)
        warehouse->setCurrentIndex(warehouse->findData(*deviceWarehouse));
    for (QWidget *w : std::initializer_list<QWidget *>{paidCaption, paid, daysCaption, days, referenceCaption, reference})
        c->addWidget(w);
    c->addWidget(purchaseCaption(QStringLiteral("ເລກບິນຂອງຜູ້ສະໜອງ (ຖ້າມີ · ບໍ່ມີ = ອອກໃຫ້ເອງ)")));
    c->addWidget(number);
    c->addWidget(warehouseCaption);
    c->addWidget(warehouse);
    c->addWidget(new kit::LaoLabel(QStringLiteral("ສະຕັອກເພີ່ມທັນທີ · ການຈ່າຍເປັນການບັນທຶກ ບໍ່ໄດ້ຫັກເງິນຈາກກະ"),
                                   kit::Tone::Caption));

    // Brings everything that depends on the mode or the lines up to date. Full payment shows only
    // the reference, credit only the days, and part payment the paid amount, the days and the
    // reference. It runs once before the dialog is shown and again after a tile press or an
    // attempt to add a line.
    auto redraw = [e, mode, tiles, paidCaption, paid, daysCaption, days, referenceCaption, reference, warehouseCaption,
                   warehouse, lotted] {
        for (const auto &[key, tile] : tiles)
            kit::setState(tile, "selected", key == *mode);
        const bool part = *mode == QLatin1String("part");
        const bool credit = *mode == QLatin1String("credit");
        paidCaption->setVisible(part);
        paid->setVisible(part);
        daysCaption->setVisible(part || credit);
        days->setVisible(part || credit);
        referenceCaption->setVisible(!credit);
        reference->setVisible(!credit);
        // The warehouse is asked for only when at least one line in the list is of a lotted
        // product. The product merely selected in the combo does not count until it becomes a
        // line.
        bool anyLotted = false;
        for (const PurchaseLine &l : e->lines)
            anyLotted = anyLotted || lotted.contains(l.productId);
        warehouseCaption->setVisible(anyLotted);
        warehouse->setVisible(anyLotted);
        // No prefix, because the caption above the total already names it.
        e->redrawLines(QString());
    };
    for (const auto &[key, tile] : tiles)
        QObject::connect(tile, &QPushButton::clicked, dialog, [mode, redraw, key = key] {
            *mode = key;
            redraw();
        });
    // Choosing another supplier replaces the days, including any typed by hand, with that
    // supplier's credit days.
    QObject::connect(e->supplier, &QComboBox::currentIndexChanged, dialog, [e, days, suppliers] {
        days->setText(creditDaysText(suppliers, e->supplier->currentData().toString()));
    });
    // Selecting a product replaces the unit cost with that product's own. The bounds check covers
    // the -1 that a combo reports when nothing is selected.
    QObject::connect(e->product, &QComboBox::currentIndexChanged, dialog, [e](int index) {
        if (index >= 0 && size_t(index) < e->products.size())
            e->unitCost->setText(costText(e->products[size_t(index)]));
    });
    QObject::connect(add, &QPushButton::clicked, dialog, [e, redraw] {
        const std::optional<QString> problem =
                addLine(e->lines, e->productId(), e->quantity->text(), e->unitCost->text(), kQuickBadNumbers, kQuickDuplicate);
        // A line that was added gives no problem, so this also clears the refusal left by an
        // earlier try.
        e->setError(problem);
        // The quantity goes back to 1 only after success; after a refusal the typed number stays
        // to be corrected.
        if (!problem)
            e->quantity->setText(QStringLiteral("1"));
        // The full redraw, not just redrawLines, because a new line can make the warehouse choice
        // appear.
        redraw();
    });
    auto body = std::make_shared<Json>();
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    cancel->setObjectName(QStringLiteral("purchaseCancel"));
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກການຊື້"), dialog->card());
    save->setObjectName(QStringLiteral("purchaseSave"));
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(save);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QObject::connect(save, &QPushButton::clicked, dialog,
                     [dialog, e, mode, paid, days, reference, number, warehouse, lotted, clock, body, redraw] {
                         // Must come before q.lines is read, or the line taken from the fields
                         // would be missing from the purchase. The redraw makes that line visible
                         // in case the save is then refused, together with the warehouse choice if
                         // its product is lotted.
                         if (e->lines.empty()) {
                             e->takeFilledLine();
                             redraw();
                         }
                         QuickPurchase q;
                         q.supplierId = e->supplier->currentData().toString();
                         q.lines = e->lines;
                         q.mode = *mode;
                         // The texts are passed as typed, also from fields the current mode hides;
                         // the mode goes along with them.
                         q.paidText = paid->text();
                         q.daysText = days->text();
                         q.number = number->text();
                         q.reference = reference->text();
                         // An empty combo has no current data, so without warehouses the id keeps
                         // its default.
                         if (warehouse->count() > 0)
                             q.warehouseId = warehouse->currentData().toString();
                         // The clock is read at the press of save, so the time is that of saving
                         // and not of opening the form.
                         auto result = quickPurchaseBody(q, lotted, clock->nowMs(), e->currency);
                         // A refusal returns with the dialog still open and `body` unwritten, so
                         // the user can correct the inputs and press save again.
                         if (const QString *problem = std::get_if<QString>(&result)) {
                             e->setError(*problem);
                             return;
                         }
                         *body = std::get<Json>(result);
                         dialog->done(true);
                     });
    // The fields were all added visible, so this first pass hides those that full payment does not
    // use and draws the empty list.
    redraw();
    auto shown = dialogValue<Json>(dialog, screen.data(), [body](const purchasing::PurchaseDialog &, bool ok) {
        return ok ? std::optional<Json>(*body) : std::nullopt;
    });
    const std::optional<Json> sent = co_await shown;
    // Nothing is posted after a cancel, nor when the model or the screen went away while the
    // dialog was open.
    if (!sent || !model || !screen)
        co_return;
    // Built from the accepted body rather than from the editor's lines, so the costs written are
    // the ones that were sent.
    std::vector<CostEntry> entries;
    for (const Json &l : (*sent)["lines"])
        entries.push_back({text(l, "productId"), double(whole(l, "quantity")),
                core::UnitCost(double(whole(l, "unitCost")))});
    // The updater gets one function to load a product by id and one to save it. Loading from the
    // repository again avoids saving the copies read before the dialog opened, which may be out of
    // date by now.
    std::function<void()> writeCosts = costUpdater(
            entries,
            [repo, currency = e->currency](const QString &id) { return repo->catalogue().productById(id, currency); },
            [repo](const Product &p) { repo->catalogue().saveProduct(p); });
    // The cost update is handed to the model together with the purchase; this function does not
    // call it itself.
    auto posting = model->post(QStringLiteral("purchase.quick"), *sent, std::move(writeCosts));
    co_await posting;
}

// The same editor as in quickPurchase, but without payment, warehouse or cost update: the result
// is a draft order. `editId` opens an existing order and `supplierId` suggests a supplier for the
// form.
QCoro::Task<> purchaseOrderForm(QPointer<QWidget> screen, QPointer<PurchasingModel> model, data::PosRepository *repo,
                                std::optional<QString> editId, std::optional<QString> supplierId)
{
    using namespace core::purchasing;
    if (!model || !screen)
        co_return;
    const std::vector<Record> suppliers = activeSuppliers(model->records());
    auto e = std::make_shared<LinesEditor>();
    e->currency = model->currency();
    e->products = purchasableProducts(
            repo->catalogue().loadProducts(model->currency(), data::PosRepository::Ingredients::Include));
    if (suppliers.empty() || e->products.empty()) {
        showMessageBar(screen, QStringLiteral("ຕ້ອງມີຜູ້ສະໜອງ ແລະ ສິນຄ້ານັບສະຕັອກທົ່ວໄປທີ່ຊິງແລ້ວ"));
        co_return;
    }
    // Holds a copy of the order, so the form does not depend on the model's records while it is
    // open. If no order has the given id it stays empty, and the form then behaves as for a new
    // order, down to the kind that is posted.
    std::optional<Record> editing;
    if (editId)
        for (const Record &po : model->records().of(QStringLiteral("po")))
            if (text(po, "id") == *editId)
                editing = po;
    // The supplier of the edited order takes precedence over the one passed in, which is used only
    // for a new order or for an order whose supplier is empty.
    QString wanted = supplierId.value_or(QString());
    if (editing && !text(*editing, "supplierId").isEmpty())
        wanted = text(*editing, "supplierId");
    // Only the list is filled here. The rows appear with the redrawLines call further down, once
    // the widgets exist.
    if (editing)
        e->lines = orderLines(*editing);

    auto *dialog = new purchasing::PurchaseDialog(editing ? QStringLiteral("ແກ້ໄຂໃບສັ່ງຊື້") : QStringLiteral("ໃບສັ່ງຊື້ໃໝ່"));
    dialog->setObjectName(QStringLiteral("purchaseOrderDialog"));
    // The unit cost starts at "0" and does not follow the product combo in this form; it is typed
    // by the user.
    buildLinesEditor(*e, dialog, suppliers, preselectedSupplier(suppliers, wanted), QStringLiteral("ຜູ້ສະໜອງ"),
                     QStringLiteral("ສິນຄ້າ (ໜ່ວຍພື້ນຖານ)"), QStringLiteral("0"));
    QVBoxLayout *c = dialog->content();
    auto *add = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເພີ່ມລາຍການ"), nullptr);
    add->setObjectName(QStringLiteral("purchaseAddLine"));
    c->addWidget(add);
    c->addWidget(e->linesBox);
    c->addWidget(e->total);
    c->addWidget(purchaseCaption(QStringLiteral("ໝາຍເຫດ")));
    auto *note = new QLineEdit(editing ? text(*editing, "note") : QString());
    note->setObjectName(QStringLiteral("purchaseNote"));
    c->addWidget(note);
    const QString totalPrefix = QStringLiteral("ລວມ ");
    // setError gets the result of addLine directly: a problem is shown, and nothing clears the
    // previous one. Unlike in the quick purchase, the quantity is left as typed after a line was
    // added.
    QObject::connect(add, &QPushButton::clicked, dialog, [e, totalPrefix] {
        e->setError(addLine(e->lines, e->productId(), e->quantity->text(), e->unitCost->text(), kOrderBadNumbers,
                            kOrderDuplicate));
        e->redrawLines(totalPrefix);
    });
    auto body = std::make_shared<Json>();
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), dialog->card());
    cancel->setObjectName(QStringLiteral("purchaseCancel"));
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກຮ່າງ"), dialog->card());
    save->setObjectName(QStringLiteral("purchaseSave"));
    dialog->actions()->addWidget(cancel);
    dialog->actions()->addWidget(save);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, e, note, editing, body, totalPrefix] {
        // As in the quick purchase, the filled fields count as a line only when the list is empty,
        // and the list is redrawn so that a refusal leaves the line in view.
        if (e->lines.empty()) {
            e->takeFilledLine();
            e->redrawLines(totalPrefix);
        }
        // `editing` goes along so that the body can be built for the existing order; it is empty
        // for a new one.
        auto result = purchaseOrderBody(e->supplier->currentData().toString(), e->lines, note->text(), editing);
        if (const QString *problem = std::get_if<QString>(&result)) {
            e->setError(*problem);
            return;
        }
        *body = std::get<Json>(result);
        dialog->done(true);
    });
    // Shows the lines of an edited order at once. For a new order the list is empty, so both the
    // box and the prefixed total stay hidden.
    e->redrawLines(totalPrefix);
    auto shown = dialogValue<Json>(dialog, screen.data(), [body](const purchasing::PurchaseDialog &, bool ok) {
        return ok ? std::optional<Json>(*body) : std::nullopt;
    });
    const std::optional<Json> sent = co_await shown;
    if (!sent || !model || !screen)
        co_return;
    // The kind follows `editing`, the same value the body was built with, so the two agree on
    // whether this is an update or a new order.
    auto posting = model->post(editing ? QStringLiteral("po.update") : QStringLiteral("po.create"), *sent);
    co_await posting;
}

} // namespace ui
