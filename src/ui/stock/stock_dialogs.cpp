/*
 * Builds the dialogs that change one product's stock or print its labels, and passes what was
 * entered to a StockDesk made for that change. Most of them read their fields on confirm, close,
 * and then save through runStockSave, which reports on the screen behind. The receiving sheet
 * instead stays open, saves at each scan and rebuilds its list from the store. Handlers that save
 * hold a shared pointer to StockDialogs, which must therefore be owned by one, and a guarded
 * pointer to the screen, which may be gone by then.
 */
#include "ui/stock/stock_dialogs.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/money.h"
#include "core/catalogue/variants/color_names.h"
#include "core/catalogue/device_unit.h"
#include "core/common/num_input.h"
#include "core/money/shop_finance.h"
#include "core/money/thousands_formatter.h"
#include "core/stock/stock_breakdown.h"
#include "data/stock/stock_desk.h"
#include "data/store/pos_repository.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/dialogs/styled_dialog.h"
#include "ui/services/barcode_scan_field.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The validator is a child of the field and is deleted with it. The decimals mode decides what the
// field accepts while typing; handlers still parse the text themselves, since it may be empty or
// half typed.
QLineEdit *numberField(const QString &name, const QString &text, core::ThousandsFormatter::Decimals decimals,
        QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setValidator(new core::ThousandsFormatter(decimals, edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

// The button is made without a parent; the callers hand it to styledDialog, which places it.
QPushButton *dialogButton(const QString &name, const QString &text, kit::ButtonKind kind)
{
    QPushButton *b = kit::makeButton(kind, text, nullptr);
    b->setObjectName(name);
    return b;
}

// Runs a save after its dialog closed: its failure shows the error dialog while the screen is
// still shown; success runs `done` then.
void runStockSave(QWidget *screen, const QString &failTitle, const std::function<void()> &save,
        const std::function<void()> &done = {})
{
    // The save runs whether or not the screen still exists; just the messages depend on it. The
    // pointer is therefore tested after the save, on both the failing and the successful path.
    QPointer<QWidget> alive(screen);
    try {
        save();
    } catch (const std::exception &e) {
        if (alive && isMounted(alive))
            showErrorDialog(alive, failTitle, e);
        return;
    }
    if (done && alive && isMounted(alive))
        done();
}

// No pack means that the count is in single pieces. An index of -1, which a combo box gives when
// nothing is selected and PackedCount passes when there is no combo box, ends up here as nullopt.
std::optional<data::StockDesk::Pack> packAt(const core::Product &p, int index)
{
    if (index < 0 || index >= p.units.size())
        return std::nullopt;
    return data::StockDesk::Pack{p.units[index].name, p.units[index].qty};
}

// Items are added in the order of p.units, so the combo box index is also the index packAt looks
// up; sorting or filtering the items would pick the wrong pack. The first pack is preselected. A
// pack "Box" of 12 reads "Box (= 12 …)", with the caller's word for a piece at the end.
QComboBox *packCombo(const QString &name, const core::Product &p, const QString &pieceWord, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const core::ProductUnit &u : p.units)
        combo->addItem(QStringLiteral("%1 (= %2 %3)").arg(u.name).arg(u.qty).arg(pieceWord));
    return combo;
}

// The figures come from the product as it was passed in, so the line does not follow stock changes
// while the dialog is open.
QLabel *currentStockLine(const core::Product &p, QWidget *parent)
{
    return roleLabel(QStringLiteral("ສະຕັອກປັດຈຸບັນ: ") + core::quantityText(p.stock) + QLatin1Char(' ')
                    + core::stockBreakdown(p),
            "hint", parent);
}

// A count dialog's figures: the pack chosen (none without packs), the count typed, the pieces
// they make; the preview and the confirm button follow every change.
struct PackedCount
{
    // Held by value, because the handlers that copy this struct run after the function that built
    // the dialog has returned.
    core::Product product;
    QLineEdit *qty;
    QComboBox *pack;

    std::optional<data::StockDesk::Pack> unit() const { return packAt(product, pack ? pack->currentIndex() : -1); }
    qint64 count() const { return core::typedCountOrZero(qty->text()); }
    // Converts the typed count to pieces: 3 with a pack of 12 gives 36, and 3 without a pack stays
    // 3. The desk is given the count and the pack separately; this product serves the preview, the
    // confirm button and the success message.
    qint64 pieces() const
    {
        const auto u = unit();
        return u ? count() * u->qty : count();
    }
    void follow(QObject *context, QLabel *preview, QPushButton *confirm,
            std::function<QString(double stock, qint64 pieces)> text) const
    {
        // The lambda copies the whole struct, since the caller's PackedCount is a local that is
        // gone when the signals fire. The copied widget pointers still refer to the same field and
        // combo box.
        auto update = [*this, preview, confirm, text] {
            const qint64 n = pieces();
            preview->setText(text(product.stock, n));
            // Zero pieces, whether from the count or from the pack size, keeps confirm disabled,
            // so a click cannot send an empty movement.
            confirm->setEnabled(n > 0);
        };
        QObject::connect(qty, &QLineEdit::textChanged, context, update);
        if (pack)
            QObject::connect(pack, &QComboBox::currentIndexChanged, context, update);
        // Fills the preview and sets the button for the opening values, before any signal has
        // fired.
        update();
    }
};

// What one stocked device cost, as money in the shop's currency; a stored figure no money can be
// shows as its number, so the list still opens.
QString serialUnitCostText(const core::ShopFinance &finance, double storedFigure)
{
    try {
        return finance.money(storedFigure).format();
    } catch (const base::MoneyOverflow &) {
        return base::formatWhole(storedFigure);
    }
}

} // namespace

StockDialogs::StockDialogs(data::PosRepository &repo, const base::Clock &clock, const core::ShopFinance &finance,
        QString shopId, LabelPrintFn print)
    : _repo(repo)
    , _clock(clock)
    , _finance(finance)
    , _shopId(std::move(shopId))
    , _print(std::move(print))
{ }

data::StockDesk StockDialogs::desk() const
{
    // The shop's currency as it is at each change.
    return data::StockDesk(_repo, _clock, _finance.code());
}

// Each action copies the shared pointer, so the dialogs object lives at least as long as the
// actions do. This ownership is also what the shared_from_this calls in the methods need.
void StockDialogs::install(const std::shared_ptr<StockDialogs> &dialogs, StockManagementScreen::Actions &actions)
{
    actions.stockOut = [dialogs](QWidget *s, const core::Product &p) { dialogs->stockOut(s, p); };
    actions.restock = [dialogs](QWidget *s, const core::Product &p) { dialogs->restock(s, p); };
    actions.receiveUnits = [dialogs](QWidget *s, const core::Product &p) { dialogs->receiveUnits(s, p); };
    actions.variants = [dialogs](QWidget *s, const core::Product &p) { dialogs->variants(s, p); };
    actions.printLabels = [dialogs](QWidget *s, const core::Product &p) { dialogs->printLabelsForOne(s, p); };
}

// Takes pieces out of stock for a chosen reason. With 2 typed and a pack of 6, the desk is given
// the count 2 and the pack, while the preview and the closing message speak of 12 pieces.
void StockDialogs::stockOut(QWidget *screen, const core::Product &product)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("stock-out-dialog"));
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(currentStockLine(product, content));
    layout->addWidget(roleLabel(QStringLiteral("ເຫດຜົນ:"), "fieldLabel", content));
    auto *reason = new QComboBox(content);
    reason->setObjectName(QStringLiteral("stock-out-reason"));
    reason->addItems(data::StockDesk::outReasons());
    layout->addWidget(reason);
    // Stays null for a product without packs, which PackedCount reads as counting in single
    // pieces.
    QComboBox *pack = nullptr;
    if (!product.units.isEmpty()) {
        layout->addWidget(roleLabel(QStringLiteral("ຕັດອອກເປັນໜ່ວຍ:"), "fieldLabel", content));
        pack = packCombo(QStringLiteral("stock-out-unit"), product, QStringLiteral("ອັນ"), content);
        layout->addWidget(pack);
    }
    layout->addWidget(roleLabel(QStringLiteral("ຈຳນວນທີ່ຕັດອອກ"), "fieldLabel", content));
    QLineEdit *qty = numberField(QStringLiteral("stock-out-qty"), QStringLiteral("1"),
            core::ThousandsFormatter::Decimals::Allowed, content);
    layout->addWidget(qty);
    auto *preview = roleLabel(QString(), "dangerPreview", content);
    preview->setObjectName(QStringLiteral("stock-out-preview"));
    layout->addWidget(preview);

    QPushButton *confirm = dialogButton(QStringLiteral("stock-out-confirm"), QStringLiteral("ຕັດອອກ"), kit::ButtonKind::Danger);
    QPushButton *cancel = dialogButton(QStringLiteral("stock-out-cancel"), QStringLiteral("ຍົກເລີກ"), kit::ButtonKind::Text);
    StyledDialog *dialog = styledDialog(content, QStringLiteral("remove_circle"), confirm,
            QStringLiteral("ຕັດອອກ: ") + product.name, cancel);
    dialog->setInitialFocus(qty);

    const PackedCount figures{product, qty, pack};
    figures.follow(dialog, preview, confirm, core::stockOutPreview);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    auto self = shared_from_this();
    QPointer<QWidget> alive(screen);
    // Capturing by value copies the product itself, although the parameter is a reference, so the
    // handler does not depend on the caller's object still being there.
    QObject::connect(confirm, &QPushButton::clicked, dialog, [=] {
        // Everything is read from the widgets before done closes the dialog; from then on just
        // these copies are used.
        const qint64 count = figures.count();
        const auto unit = figures.unit();
        const QString why = reason->currentText();
        const qint64 n = figures.pieces();
        dialog->done(true);
        // The save lambda may capture by reference because runStockSave calls it before returning.
        // The second lambda runs only if the save did not throw.
        runStockSave(alive, QStringLiteral("ເກີດຂໍ້ຜິດພາດ"),
                [&] { self->desk().stockOut(product.id, count, unit, why); },
                [n, alive] { showMessageBar(alive, QStringLiteral("✅ ຕັດອອກ −%1 ສຳເລັດ").arg(n), MessageKind::Error); });
    });
    dialog->open(screen);
}

// Adds pieces to stock, with an optional unit cost and supplier. It works as stockOut does: the
// preview follows the fields, and the confirm handler reads them, closes the dialog and then
// saves.
void StockDialogs::restock(QWidget *screen, const core::Product &product)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("restock-dialog"));
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(currentStockLine(product, content));
    QComboBox *pack = nullptr;
    if (!product.units.isEmpty()) {
        layout->addWidget(roleLabel(QStringLiteral("ຮັບເຂົ້າເປັນໜ່ວຍ:"), "fieldLabel", content));
        pack = packCombo(QStringLiteral("restock-unit"), product, QStringLiteral("ໜ່ວຍຖານ"), content);
        layout->addWidget(pack);
    }
    layout->addWidget(roleLabel(QStringLiteral("ຈຳນວນທີ່ຮັບເຂົ້າ"), "fieldLabel", content));
    QLineEdit *qty = numberField(QStringLiteral("restock-qty"), QStringLiteral("1"),
            core::ThousandsFormatter::Decimals::Allowed, content);
    layout->addWidget(qty);
    layout->addWidget(roleLabel(QStringLiteral("ຕົ້ນທຶນ/ໜ່ວຍ (ລາຄາຊື້) — ບໍ່ບັງຄັບ"), "fieldLabel", content));
    // Kept so that the confirm handler can tell an untouched cost field from an edited one by
    // comparing texts. An edited text is parsed with typedCost, and so is an untouched one when
    // the product's cost is not positive.
    const QString openingCost = core::restockCostText(product.cost);
    QLineEdit *cost = numberField(QStringLiteral("restock-cost"), openingCost,
            core::ThousandsFormatter::Decimals::Allowed, content);
    layout->addWidget(cost);
    layout->addWidget(roleLabel(QStringLiteral("ຜູ້ຂາຍ/ຮ້ານທີ່ຊື້ — ບໍ່ບັງຄັບ"), "fieldLabel", content));
    auto *supplier = new QLineEdit(content);
    supplier->setObjectName(QStringLiteral("restock-supplier"));
    layout->addWidget(supplier);
    auto *preview = roleLabel(QString(), "successPreview", content);
    preview->setObjectName(QStringLiteral("restock-preview"));
    layout->addWidget(preview);

    QPushButton *confirm = dialogButton(QStringLiteral("restock-confirm"), QStringLiteral("ຮັບເຂົ້າ"), kit::ButtonKind::Primary);
    StyledDialog *dialog = styledDialog(content, QStringLiteral("inventory"), confirm,
            QStringLiteral("ຮັບເຂົ້າ: ") + product.name);
    dialog->setInitialFocus(qty);
    dialog->setDefaultButton(confirm); // Enter in a field receives, as the button does
    const PackedCount figures{product, qty, pack};
    figures.follow(dialog, preview, confirm, core::restockPreview);
    auto self = shared_from_this();
    QPointer<QWidget> alive(screen);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [=] {
        const qint64 count = figures.count();
        const auto unit = figures.unit();
        // A field left as it opened stands for the product's own cost, to the last decimal.
        const core::UnitCost unitCost = cost->text() == openingCost && product.cost.isPositive()
                ? product.cost
                : core::typedCost(cost->text());
        // Passed on as typed; an empty supplier field does not hold back the confirm button, which
        // depends on the pieces alone.
        const QString from = supplier->text();
        const qint64 n = figures.pieces();
        dialog->done(true);
        runStockSave(alive, QStringLiteral("ເກີດຂໍ້ຜິດພາດ"),
                [&] { self->desk().restock(product.id, count, unit, unitCost, from); },
                [n, alive] { showMessageBar(alive, QStringLiteral("✅ ຮັບເຂົ້າ +%1 ສຳເລັດ!").arg(n), MessageKind::Success); });
    });
    dialog->open(screen);
}

// A sheet for taking in devices one by one. Each scan saves a unit at once with the cost, model
// and warranty then in the fields, and those fields are not cleared afterwards, so a batch of
// equal devices needs them filled in once. The done button has nothing left to save and just
// closes.
void StockDialogs::receiveUnits(QWidget *screen, const core::Product &product)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("serial-sheet"));
    auto *layout = new QVBoxLayout(content);
    auto *fields = new QHBoxLayout;
    QLineEdit *cost = numberField(QStringLiteral("serial-cost"), core::groupThousands(QString::number(qint64(product.cost.perUnit()))),
            core::ThousandsFormatter::Decimals::Allowed, content);
    QLineEdit *warranty = numberField(QStringLiteral("serial-warranty"), QString::number(product.warrantyMonths),
            core::ThousandsFormatter::Decimals::Whole, content);
    fields->addWidget(labelledField(QStringLiteral("ຕົ້ນທຶນ/ເຄື່ອງ"), cost, content), 2);
    fields->addWidget(labelledField(QStringLiteral("ປະກັນ(ດ.)"), warranty, content), 1);
    layout->addLayout(fields);
    auto *model = new QLineEdit(content);
    layout->addWidget(labelledField(QStringLiteral("ສີ/ຮຸ່ນ (ເຊັ່ນ ດຳ/ສົ້ມ — ໃສ່ຫຼືບໍ່ໃສ່ກໍໄດ້)"), model, content));
    model->setObjectName(QStringLiteral("serial-model"));
    auto *imei = new BarcodeScanField(content);
    imei->setObjectName(QStringLiteral("serial-imei"));
    layout->addWidget(labelledField(QStringLiteral("ສະແກນ / ພິມ IMEI ແລ້ວກົດ Enter"), imei, content));
    imei->setObjectName(QStringLiteral("serial-imei"));
    layout->addWidget(roleLabel(QStringLiteral("ເຄື່ອງໃນສະຕັອກ (ແຕະ 🗑 ເພື່ອລຶບ):"), "hint", content));
    auto *list = new QWidget(content);
    list->setObjectName(QStringLiteral("serial-units"));
    auto *rows = new QVBoxLayout(list);
    list->setMinimumHeight(260);
    layout->addWidget(list);

    QPushButton *done = dialogButton(QStringLiteral("serial-done"), QStringLiteral("ສຳເລັດ"), kit::ButtonKind::Primary);
    StyledDialog *dialog = styledDialog(content, QStringLiteral("smartphone"), done,
            QStringLiteral("📱 ຮັບເຄື່ອງເຂົ້າສະຕັອກ — ") + product.name);
    dialog->setMaxCardWidth(460);
    dialog->setInitialFocus(imei);
    QObject::connect(done, &QPushButton::clicked, dialog, [dialog] { dialog->done(true); });

    auto self = shared_from_this();
    QPointer<QWidget> alive(screen);
    // The list's rebuild function lives in a shared holder because the delete buttons it creates
    // must call it again. It captures that holder weakly: a strong pointer inside the function
    // would keep the holder alive forever. The scan handler further down owns the strong copy that
    // lasts while the sheet is open.
    auto refresh = std::make_shared<std::function<void()>>();
    *refresh = [=, weak = std::weak_ptr<std::function<void()>>(refresh)] {
        // takeAt hands over the layout item, which is deleted here, while the widget goes through
        // deleteLater. The rebuild can be running inside the click of a delete button in one of
        // these rows, and destroying that button at once would pull it away under its own signal.
        while (QLayoutItem *item = rows->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        // The rows come from the store's unit documents for this product, not from what was
        // scanned in this sheet, so units received earlier appear as well.
        const QList<core::StockedUnit> units = core::stockedUnits(
                self->_repo.documents().docs(QStringLiteral("units")), product.id);
        if (units.isEmpty()) {
            auto *none = roleLabel(QStringLiteral("ຍັງບໍ່ມີເຄື່ອງ"), "muted", list);
            none->setObjectName(QStringLiteral("serial-none"));
            rows->addWidget(none);
        }
        for (const core::StockedUnit &u : units) {
            auto *row = new QWidget(list);
            row->setObjectName(QStringLiteral("serial-unit-") + u.id);
            auto *h = new QHBoxLayout(row);
            auto *texts = new QVBoxLayout;
            texts->addWidget(roleLabel(QStringLiteral("📱 ") + u.unit.imei, "rowTitle", row));
            // The separator belongs to the variant label, so a unit without one starts directly
            // with its cost instead of a stray dot.
            QString sub = u.unit.variantLabel.isEmpty() ? QString() : u.unit.variantLabel + QStringLiteral(" · ");
            sub += QStringLiteral("ຕົ້ນທຶນ ") + serialUnitCostText(self->_finance, u.unit.cost.perUnit())
                    + QStringLiteral(" · ຮັບປະກັນ ")
                    + QString::number(u.unit.warrantyMonths) + QStringLiteral(" ດ.");
            texts->addWidget(roleLabel(sub, "hint", row));
            h->addLayout(texts, 1);
            auto *remove = new QToolButton(row);
            remove->setObjectName(QStringLiteral("serial-delete-") + u.id);
            remove->setText(QStringLiteral("🗑"));
            remove->setAccessibleName(QStringLiteral("ລຶບ"));
            // Copied out so that the click handler carries just the id; the units list is local to
            // this run of the rebuild.
            const QString id = u.id;
            QObject::connect(remove, &QToolButton::clicked, list, [=] {
                // A failed removal shows its error, and the list is rebuilt in either case, so it
                // ends up showing what the store holds.
                runStockSave(alive, QStringLiteral("ລຶບບໍ່ໄດ້"),
                        [&] { self->desk().removeUnit(id); });
                if (auto again = weak.lock())
                    (*again)();
            });
            h->addWidget(remove);
            rows->addWidget(row);
        }
    };
    (*refresh)();
    // Live: a unit sold here or on another device leaves the list as soon as the store hears it.
    self->_repo.documents().changes(
            list,
            [weak = std::weak_ptr<std::function<void()>>(refresh)](const QString &) {
                // The subscription does not keep the rebuild function alive: once the sheet's own
                // copy is gone, a late change finds nothing to lock and does nothing.
                if (auto again = weak.lock())
                    (*again)();
            },
            QStringLiteral("units"));
    QObject::connect(imei, &BarcodeScanField::scanned, list, [=](const QString &code) {
        // A blank scan, or Enter in an empty field, neither saves nor rebuilds.
        if (code.trimmed().isEmpty())
            return;
        // Starts as Added because a save that throws never assigns it. The failure then shows just
        // its error dialog, without a duplicate warning on top.
        data::StockDesk::UnitOutcome outcome = data::StockDesk::UnitOutcome::Added;
        runStockSave(alive, QStringLiteral("ເພີ່ມບໍ່ໄດ້"), [&] {
            // The code is handed over untrimmed. A warranty text that is no whole number counts as
            // 0 months and does not stop the unit from being received.
            outcome = self->desk()
                              .receiveUnit(product.id, code, model->text(), core::typedCost(cost->text()),
                                      core::typedWholeCount(warranty->text()).value_or(0));
        });
        // A duplicate IMEI comes back as a result rather than an exception, so it gets a warning
        // bar and the sheet stays open for the next scan.
        if (outcome == data::StockDesk::UnitOutcome::Duplicate)
            showMessageBar(alive, QStringLiteral("IMEI ຊ້ຳ (ມີໃນສະຕັອກແລ້ວ): ") + code.trimmed(), MessageKind::Warning);
        (*refresh)();
    });
    dialog->open(screen);
}

// Asks for one whole number and passes it to the callback after the dialog has closed. Cancel
// closes without calling back, so the callback runs for a confirmed answer alone, which may still
// be 0.
void StockDialogs::askNumber(QWidget *context, std::function<void(qint64)> done)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("lot-dialog"));
    auto *layout = new QVBoxLayout(content);
    QLineEdit *count = numberField(QStringLiteral("lot-count"), QString(), core::ThousandsFormatter::Decimals::Whole, content);
    layout->addWidget(labelledField(QStringLiteral("ຈຳນວນ"), count, content));
    count->setObjectName(QStringLiteral("lot-count"));
    QPushButton *ok = dialogButton(QStringLiteral("lot-ok"), QStringLiteral("ຕົກລົງ"), kit::ButtonKind::Primary);
    QPushButton *cancel = dialogButton(QStringLiteral("lot-cancel"), QStringLiteral("ຍົກເລີກ"), kit::ButtonKind::Text);
    StyledDialog *dialog = styledDialog(content, QStringLiteral("add_box"), ok, QStringLiteral("ຮັບເຂົ້າທຸກໄຊ/ສີ +ເທົ່າໃດ?"), cancel);
    dialog->setInitialFocus(count);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, count, done] {
        const qint64 n = core::typedCountOrZero(count->text());
        dialog->done(true);
        done(n);
    });
    dialog->open(context);
}

// Edits the stock of the product's variants as absolute counts. The buttons, the lot entry and
// typing change just the text fields; nothing reaches the store until save sends the whole set.
void StockDialogs::variants(QWidget *screen, const core::Product &product)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("variant-dialog"));
    content->setMinimumWidth(340);
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(roleLabel(QStringLiteral("ກົດ − / + ຫຼືພິມຈຳນວນ ແລ້ວບັນທຶກ"), "hint", content));
    QPushButton *lot = variantButton(QStringLiteral("ເພີ່ມທຸກໂຕ (ຮັບລັອດ)"), "secondary", content);
    lot->setObjectName(QStringLiteral("variant-lot"));
    layout->addWidget(lot);
    auto *total = roleLabel(QString(), "rowTitle", content);
    total->setObjectName(QStringLiteral("variant-total"));
    total->setAlignment(Qt::AlignRight);
    // A shared list, because updateTotal is created before the count fields exist and must see
    // those appended later. The field at index i belongs to variant i, which save relies on, so
    // the loop below has to append exactly one field per variant, in order.
    auto countsHolder = std::make_shared<QList<QLineEdit *>>();
    auto updateTotal = [countsHolder, total] {
        qint64 sum = 0;
        for (QLineEdit *e : *countsHolder)
            sum += core::typedCountOrZero(e->text());
        total->setText(QStringLiteral("ລວມ %1 ອັນ").arg(sum));
    };
    for (int i = 0; i < product.variants.size(); ++i) {
        const core::ProductVariant &v = product.variants[i];
        auto *row = new QWidget(content);
        row->setObjectName(QStringLiteral("variant-row-%1").arg(i));
        auto *h = new QHBoxLayout(row);
        // The dot appears only for a colour name that can be turned into a colour; other variants
        // get a row that begins with their label.
        if (const std::optional<QRgb> rgb = core::colorFromName(v.color)) {
            auto *dot = roleLabel(QStringLiteral("●"), "colorDot", row);
            dot->setObjectName(QStringLiteral("variant-dot-%1").arg(i));
            dot->setProperty("dotColor", QColor(*rgb).name(QColor::HexRgb));
            // The variant's own colour, from its data.
            QPalette palette = dot->palette();
            palette.setColor(QPalette::WindowText, QColor(*rgb));
            dot->setPalette(palette);
            h->addWidget(dot);
        }
        h->addWidget(roleLabel(v.label(), "rowTitle", row), 1);
        auto *minus = new QToolButton(row);
        minus->setObjectName(QStringLiteral("variant-minus-%1").arg(i));
        minus->setText(QStringLiteral("−"));
        QLineEdit *count = numberField(QStringLiteral("variant-count-%1").arg(i), core::quantityText(v.stock),
                core::ThousandsFormatter::Decimals::Allowed, row);
        count->setAlignment(Qt::AlignCenter);
        count->setMaximumWidth(90);
        auto *plus = new QToolButton(row);
        plus->setObjectName(QStringLiteral("variant-plus-%1").arg(i));
        plus->setText(QStringLiteral("+"));
        // The lower bound keeps a count from going below zero: at 0 the step gives max(0, -1),
        // which is 0. Setting the text emits textChanged, so the total follows without a call
        // here.
        QObject::connect(minus, &QToolButton::clicked, row, [count] {
            count->setText(QString::number(std::max<qint64>(0, core::typedCountOrZero(count->text()) - 1)));
        });
        QObject::connect(plus, &QToolButton::clicked, row,
                [count] { count->setText(QString::number(core::typedCountOrZero(count->text()) + 1)); });
        // textChanged fires for setText as well as for typing, so the step buttons and the lot
        // entry update the total too; textEdited would miss them.
        QObject::connect(count, &QLineEdit::textChanged, row, updateTotal);
        h->addWidget(minus);
        h->addWidget(count);
        h->addWidget(plus);
        layout->addWidget(row);
        countsHolder->append(count);
    }
    layout->addWidget(total);
    // Shows the opening total, as no field has changed yet.
    updateTotal();

    QPushButton *save = dialogButton(QStringLiteral("variant-save"), QStringLiteral("ບັນທຶກ"), kit::ButtonKind::Primary);
    QPushButton *cancel = dialogButton(QStringLiteral("variant-cancel"), QStringLiteral("ຍົກເລີກ"), kit::ButtonKind::Text);
    StyledDialog *dialog = styledDialog(content, QStringLiteral("checkroom"),
            save, QStringLiteral("👕 ") + product.name + QStringLiteral(" — ໄຊ/ສີ"), cancel);
    QPushButton *labels = variantButton(QStringLiteral("ປ້າຍບາໂຄດ"), "text", content, QStringLiteral("qr_code"));
    labels->setObjectName(QStringLiteral("variant-labels"));
    layout->addWidget(labels);
    auto self = shared_from_this();
    QPointer<QWidget> alive(screen);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    // Leaves the dialog without saving. The labels are made from the product as it was when the
    // dialog opened, so counts typed here do not affect them.
    QObject::connect(labels, &QPushButton::clicked, dialog, [=] {
        dialog->done(false);
        if (alive)
            self->printLabelsForOne(alive, product);
    });
    QObject::connect(lot, &QPushButton::clicked, dialog, [=] {
        askNumber(dialog, [countsHolder](qint64 n) {
            // Returning on 0 leaves the fields exactly as typed. Otherwise the number is added to
            // each one: 2, 0 and 5 with 10 become 12, 10 and 15, still unsaved until save is
            // pressed.
            if (n == 0)
                return;
            for (QLineEdit *e : *countsHolder)
                e->setText(QString::number(core::typedCountOrZero(e->text()) + n));
        });
    });
    QObject::connect(save, &QPushButton::clicked, dialog, [=] {
        // The count stays optional, so the desk can tell a text that is no whole number from a
        // typed 0. The total above makes no such difference and adds zero for text it cannot read.
        QList<std::pair<QString, std::optional<qint64>>> wanted;
        // Variants are sent by label, paired with the field at the same index, and are collected
        // before done closes the dialog.
        for (int i = 0; i < product.variants.size(); ++i)
            wanted.append({product.variants[i].label(), core::typedWholeCount((*countsHolder)[i]->text())});
        dialog->done(true);
        runStockSave(alive, QStringLiteral("ເກີດຂໍ້ຜິດພາດ"),
                [&] { self->desk().setVariantCounts(product.id, wanted); },
                [alive] { showMessageBar(alive, QStringLiteral("✅ ບັນທຶກສະຕັອກ ໄຊ/ສີ ສຳເລັດ!"), MessageKind::Success); });
    });
    dialog->open(screen);
}

// Asks how many copies of each label to print and passes the answer on after closing; cancel makes
// no callback.
void StockDialogs::askCopies(QWidget *context, std::function<void(core::LabelCopies)> done)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("copies-dialog"));
    auto *layout = new QVBoxLayout(content);
    auto *group = new QButtonGroup(content);
    auto *one = new QRadioButton(QStringLiteral("1 ໃບ ຕໍ່ສິນຄ້າ/ໄຊ-ສີ"), content);
    one->setObjectName(QStringLiteral("copies-mode-0"));
    one->setChecked(true);
    auto *byStock = new QRadioButton(QStringLiteral("ຕາມຈຳນວນສະຕັອກ"), content);
    byStock->setObjectName(QStringLiteral("copies-mode-2"));
    auto *fixed = new QRadioButton(QStringLiteral("ກຳນົດເອງ "), content);
    fixed->setObjectName(QStringLiteral("copies-mode-1"));
    // The ids tell labelCopiesOf which mode was chosen, so they must agree with it. They are not
    // the order on screen, where the by-stock choice, id 2, stands above the fixed count, id 1.
    group->addButton(one, 0);
    group->addButton(fixed, 1);
    group->addButton(byStock, 2);
    layout->addWidget(one);
    layout->addWidget(byStock);
    layout->addWidget(roleLabel(QStringLiteral("ເຊັ່ນ ມີ 25 ໂຕ → 25 ປ້າຍ"), "hint", content));
    auto *fixedRow = new QHBoxLayout;
    QLineEdit *count = numberField(QStringLiteral("copies-count"), QStringLiteral("10"),
            core::ThousandsFormatter::Decimals::Whole, content);
    count->setAlignment(Qt::AlignCenter);
    count->setMaximumWidth(80);
    fixedRow->addWidget(fixed);
    fixedRow->addWidget(count);
    fixedRow->addWidget(new QLabel(QStringLiteral(" ໃບ/ໂຕ"), content));
    fixedRow->addStretch(1);
    layout->addLayout(fixedRow);
    // Typing a number selects the fixed-count mode, so the entry is not ignored in favour of
    // another choice. textEdited reacts to the user's typing alone, so the initial 10 leaves the
    // first mode selected.
    QObject::connect(count, &QLineEdit::textEdited, fixed, [fixed] { fixed->setChecked(true); });

    QPushButton *print = dialogButton(QStringLiteral("copies-print"), QStringLiteral("ພິມ"), kit::ButtonKind::Primary);
    QPushButton *cancel = dialogButton(QStringLiteral("copies-cancel"), QStringLiteral("ຍົກເລີກ"), kit::ButtonKind::Text);
    StyledDialog *dialog = styledDialog(content, QStringLiteral("sell"), print, QStringLiteral("🏷️ ພິມຈັກໃບ?"), cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    QObject::connect(print, &QPushButton::clicked, dialog, [=] {
        // The count text is passed in every mode, along with the mode's id, and is read before the
        // dialog closes.
        const core::LabelCopies answer = core::labelCopiesOf(group->checkedId(), count->text());
        dialog->done(true);
        done(answer);
    });
    dialog->open(context);
}

// Used both by the stock screen's action and by the variant dialog. The copies question comes
// first, and printing starts from its answer.
void StockDialogs::printLabelsForOne(QWidget *screen, const core::Product &product)
{
    auto self = shared_from_this();
    QPointer<QWidget> alive(screen);
    askCopies(screen, [=](core::LabelCopies copies) {
        // The screen may have closed while the copies dialog was open; printing needs it as its
        // context, so the request is then dropped.
        if (!alive || !isMounted(alive))
            return;
        // The print function is optional; an empty std::function would throw when called, so a
        // warning is shown instead.
        if (!self->_print) {
            showMessageBar(alive, QStringLiteral("ພິມປ້າຍຍັງບໍ່ພ້ອມໃນເຄື່ອງນີ້"), MessageKind::Warning);
            return;
        }
        // The print function takes a list of products, here with one entry. Its coroutine is
        // spawned, so this callback does not wait for the printing to end.
        base::spawn(self->_print(alive, self->_shopId, {product}, copies), QStringLiteral("label copies"));
    });
}

} // namespace ui
