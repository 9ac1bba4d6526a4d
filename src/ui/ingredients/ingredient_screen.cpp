/*
 * Shows the kitchen's ingredients as cards, with a warning box for those running low, and opens
 * the dialogs that add, edit, receive, count and write off stock. Data flows one way round:
 * rebuild reads the products through _book and makes the cards, a card opens a dialog with its own
 * copy of the product, the dialog's save step writes through _book, and the change notice for the
 * products collection calls rebuild again. No dialog refreshes the list itself. The report page is
 * pushed over this one and borrows the same _book.
 */
#include "ui/ingredients/ingredient_screen.h"

#include "base/error.h"
#include "base/log.h"
#include "base/money.h"
#include "base/prefs.h"
#include "core/catalogue/form/recipe_rules.h"
#include "core/catalogue/lists/ingredient_rules.h"
#include "core/common/num_input.h"
#include "core/counter/device_settings.h"
#include "core/money/shop_finance.h"
#include "data/stock/ingredient_book.h"
#include "data/store/pos_repository.h"
#include "ui/ingredients/ingredient_dialog.h"
#include "ui/ingredients/ingredient_report_screen.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/tap_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QString ingredientFigure(double value)
{
    return base::formatWhole(value);
}

// Blank or unreadable text counts as 0, which lets the optional cost fields stay empty. Callers
// that must refuse a zero check for it themselves.
double ingredientNumber(const QString &text)
{
    return core::tryParseDouble(text.trimmed()).value_or(0);
}

} // namespace

IngredientScreen::IngredientScreen(Services services, QString actingName, QWidget *parent)
    : QWidget(parent)
    , _s(services)
    , _book(std::make_unique<data::IngredientBook>(_s.repo, _s.finance, std::move(actingName)))
{
    setObjectName(QStringLiteral("ingredientScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const PageBar bar = makePageBar(this, QStringLiteral("ingredientBack"), QStringLiteral("🥩 ວັດຖຸດິບ (ຄັງຄົວ)"));
    QToolButton *report = kit::makeIconButton(
            QStringLiteral("ingredientReport"), QStringLiteral("bar_chart"), AppColors::textStrong(), bar.bar);
    report->setToolTip(QStringLiteral("ລາຍງານ"));
    connect(report, &QToolButton::clicked, this, &IngredientScreen::openReport);
    bar.row->addWidget(report);
    layout->addWidget(bar.bar);

    _bodyLayout = new QVBoxLayout;
    layout->addLayout(_bodyLayout, 1);

    auto *add = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ເພີ່ມວັດຖຸດິບ"), this);
    add->setObjectName(QStringLiteral("ingredientAdd"));
    add->setIcon(materialIcon(QStringLiteral("add"), AppColors::surface()));
    connect(add, &QPushButton::clicked, this, [this] { openEdit(); });
    auto *addRow = new QHBoxLayout;
    addRow->addStretch();
    addRow->addWidget(add);
    layout->addLayout(addRow);

    // This subscription is what refreshes the cards after a save, and it also picks up product
    // changes made elsewhere. It is set up after _bodyLayout exists, since rebuild puts its body
    // there.
    _s.repo.documents().changes(
            this, [this](const QString &) { rebuild(); }, QStringLiteral("products"));
    rebuild();
    maybeIntro();
}

// Defined in this file, where IngredientBook is a complete type, because the unique_ptr needs that
// to delete the book.
IngredientScreen::~IngredientScreen() = default;

void IngredientScreen::rebuild()
{
    // A card's own handler may still be running when the list is replaced, so the old body is left
    // for the event loop to delete. Until then it is still a child of the screen, hence the hide.
    if (_body) {
        _bodyLayout->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
    }
    QList<core::Product> products;
    // A failed read is logged and leaves the list empty, so the page goes on to the empty state
    // below. The next products change reads again.
    try {
        products = _book->products();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("ingredients: read failed: ") + base::errorText(e));
    }
    const QList<core::Product> ingredients = core::ingredientsOf(products);
    // Counted over all the products and not just the ingredients, because the recipes that use an
    // ingredient sit on the menus. An ingredient that has no entry is shown with 0 menus.
    const QHash<QString, int> uses = core::ingredientUses(products);
    if (ingredients.isEmpty()) {
        auto *empty = new QWidget(this);
        empty->setObjectName(QStringLiteral("ingredientEmpty"));
        auto *col = new QVBoxLayout(empty);
        col->addStretch();
        auto *icon = new QLabel(empty);
        icon->setPixmap(materialIcon(QStringLiteral("rice_bowl"), AppColors::textMuted()).pixmap(48, 48));
        icon->setAlignment(Qt::AlignCenter);
        col->addWidget(icon);
        QLabel *title = kit::namedLabel(QStringLiteral("ຍັງບໍ່ມີວັດຖຸດິບ"), "ingredientEmptyTitle", empty, "strong");
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        QLabel *hint = kit::namedLabel(QStringLiteral("ກົດປຸ່ມ 'ເພີ່ມວັດຖຸດິບ' ດ້ານລຸ່ມ ເພື່ອເພີ່ມຂອງໃນຄົວ\n(ເຊັ່ນ ປາດິບ · ນົມ · ແກ້ວ)"),
                "ingredientEmptyHint", empty, "muted");
        hint->setAlignment(Qt::AlignCenter);
        col->addWidget(hint);
        col->addStretch();
        _body = empty;
        _bodyLayout->addWidget(_body);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ingredientList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *col = new QVBoxLayout(page);
    // Low ingredients are gathered first so that the box can state their number in its title and
    // is left out when there are none. They still appear among the cards below, and the total
    // under the box includes them.
    QList<core::Product> low;
    for (const core::Product &p : ingredients)
        if (core::ingredientIsLow(p))
            low.append(p);
    if (!low.isEmpty()) {
        auto *box = new QFrame(page);
        box->setObjectName(QStringLiteral("ingredientLowBox"));
        kit::setRole(box, QStringLiteral("errorBox"));
        auto *boxCol = new QVBoxLayout(box);
        boxCol->addWidget(kit::namedLabel(QStringLiteral("⚠️ ວັດຖຸດິບໃກ້ໝົດ %1 ລາຍການ").arg(low.size()),
                "ingredientLowTitle", box, "errorText"));
        for (const core::Product &p : std::as_const(low))
            boxCol->addWidget(kit::namedLabel(QStringLiteral("• %1 ເຫຼືອ %2 %3 — ໃຊ້ໃນ %4 ເມນູ")
                                                      .arg(p.name)
                                                      .arg(core::ingredientShownStock(p))
                                                      .arg(p.unit)
                                                      .arg(uses.value(p.id)),
                    "ingredientLowLine", box, "errorText"));
        col->addWidget(box);
    }
    col->addWidget(kit::namedLabel(QStringLiteral("ທັງໝົດ %1 ວັດຖຸດິບ").arg(ingredients.size()), "ingredientCount",
            page, "muted"));
    for (const core::Product &p : ingredients)
        col->addWidget(makeCard(p, uses.value(p.id), core::ingredientIsLow(p), page));
    // The add button sits in its own row below the scroll area; this spacing is part of the
    // scrolled page.
    col->addSpacing(72); // room under the last card for the add button
    col->addStretch();
    scroll->setWidget(page);
    _body = scroll;
    _bodyLayout->addWidget(_body);
}

// Builds one card. Its handlers capture the product by value, because they run long after the
// caller's list is gone; the dialogs therefore start from the figures the card shows. A tap on the
// card opens the edit form, while the receive button and the menu have handlers of their own.
QWidget *IngredientScreen::makeCard(const core::Product &p, int uses, bool low, QWidget *parent)
{
    auto *card = new kit::TapFrame;
    card->setParent(parent);
    card->setObjectName(QStringLiteral("ingredientCard"));
    // Ties the widget to its product, since all cards share one object name.
    card->setProperty("productId", p.id);
    kit::setRole(card, QStringLiteral("tile"));
    card->onTap = [this, p] { openEdit(p); };
    auto *row = new QHBoxLayout(card);
    auto *avatar = new QLabel(card);
    avatar->setPixmap(materialIcon(QStringLiteral("rice_bowl"), low ? AppColors::errorRed() : AppColors::warningDark())
                              .pixmap(32, 32));
    row->addWidget(avatar);
    auto *text = new QVBoxLayout;
    text->addWidget(kit::namedLabel(p.name, "ingredientName", card, "strong"));
    text->addWidget(kit::namedLabel(QStringLiteral("ໃຊ້ໃນ %1 ເມນູ").arg(uses), "ingredientUses", card, "muted"));
    row->addLayout(text, 1);
    auto *right = new QVBoxLayout;
    QLabel *stock = kit::namedLabel(
            ingredientFigure(double(core::ingredientShownStock(p))) + QStringLiteral(" ") + p.unit, "ingredientStock",
            card, low ? "errorText" : "success");
    stock->setProperty("low", low);
    stock->setAlignment(Qt::AlignRight);
    right->addWidget(stock);
    if (low)
        right->addWidget(kit::namedLabel(QStringLiteral("ໃກ້ໝົດ!"), "ingredientLowTag", card, "errorText"));
    row->addLayout(right);
    QToolButton *receive = kit::makeIconButton(
            QStringLiteral("ingredientReceive"), QStringLiteral("add_box"), AppColors::brandOrange(), card);
    receive->setToolTip(QStringLiteral("ຮັບເຂົ້າ"));
    connect(receive, &QToolButton::clicked, this, [this, p] { openReceive(p); });
    row->addWidget(receive);
    auto *more = new QToolButton(card);
    more->setObjectName(QStringLiteral("ingredientMenu"));
    more->setIcon(materialIcon(QStringLiteral("more_vert"), AppColors::textMuted()));
    more->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the menu gets the button as its parent and goes away
    // with the card.
    auto *menu = new QMenu(more);
    QAction *count = menu->addAction(QStringLiteral("ນັບສະຕັອກຈິງ"));
    count->setObjectName(QStringLiteral("ingredientCountAction"));
    connect(count, &QAction::triggered, this, [this, p] { openCount(p); });
    QAction *waste = menu->addAction(QStringLiteral("ຕັດຂອງເສຍ"));
    waste->setObjectName(QStringLiteral("ingredientWasteAction"));
    connect(waste, &QAction::triggered, this, [this, p] { openWaste(p); });
    QAction *edit = menu->addAction(QStringLiteral("ແກ້ໄຂ"));
    edit->setObjectName(QStringLiteral("ingredientEditAction"));
    connect(edit, &QAction::triggered, this, [this, p] { openEdit(p); });
    more->setMenu(menu);
    row->addWidget(more);
    return card;
}

// One form serves both uses: without a product it adds an ingredient, with one it edits that
// product and starts from its values. Returns the open dialog, or null when it could not be
// opened. The dialog's fields are captured as raw pointers by the save step, which the same dialog
// holds.
IngredientDialog *IngredientScreen::openEdit(std::optional<core::Product> edited)
{
    auto *d = new IngredientDialog(QStringLiteral("ingredientEditDialog"),
            edited ? QStringLiteral("✏️ ແກ້ ") + edited->name : QStringLiteral("➕ ເພີ່ມວັດຖຸດິບ"));
    QLineEdit *name = d->addField(QStringLiteral("ingredientFormName"), QStringLiteral("ຊື່ວັດຖຸດິບ (ເຊັ່ນ ປາດິບ)"),
            edited ? edited->name : QString(), false);
    QLineEdit *unit = d->addField(QStringLiteral("ingredientFormUnit"), QStringLiteral("📏 ໜ່ວຍ (ໂຕ/ກຣາມ/ml/ຂວດ…)"),
            edited ? edited->unit : QString(), false);
    auto *chips = new QHBoxLayout;
    // The words are suggestions only: a chip replaces the text of the unit field, which still
    // takes any other unit. The field is the context of the connection, so the connection ends
    // with it.
    for (const char *word : {"ໂຕ", "ກຣາມ", "ກກ.", "ml", "ລິດ", "ຂວດ", "ຖົງ", "ອັນ", "ລູກ", "ແກ້ວ", "ຫຼອດ"}) {
        const QString w = QString::fromUtf8(word);
        QPushButton *chip = kit::makeChip(QStringLiteral("ingredientUnitChip"), w, d->card());
        connect(chip, &QPushButton::clicked, unit, [unit, w] { unit->setText(w); });
        chips->addWidget(chip);
    }
    d->body()->addLayout(chips);
    QLineEdit *stock = d->addField(QStringLiteral("ingredientFormStock"), QStringLiteral("ຈຳນວນໃນຄັງ"),
            edited ? core::groupThousands(QString::number(core::ingredientShownStock(*edited))) : QStringLiteral("0"), true);
    QLineEdit *low = d->addField(QStringLiteral("ingredientFormLow"), QStringLiteral("ເຕືອນເມື່ອເຫຼືອ"),
            edited ? core::groupThousands(QString::number(edited->lowStockThreshold)) : QStringLiteral("5"), true);
    // A cost that is not positive is shown as an empty field rather than 0, matching the label
    // that calls it optional. Saved empty, it goes back as a cost of 0.
    QLineEdit *cost = d->addField(QStringLiteral("ingredientFormCost"), QStringLiteral("ຕົ້ນທຶນຕໍ່ໜ່ວຍ (ບໍ່ໃສ່ກໍ່ໄດ້)"),
            edited && edited->cost.isPositive() ? core::groupThousands(core::fmtQty(edited->cost.perUnit())) : QString(), true);
    kit::setRole(d->addLine(QStringLiteral("ingredientFormCostHint"), QStringLiteral("ໃສ່ເພື່ອຄິດໄລ່ຕົ້ນທຶນຕໍ່ຈານ")),
            QStringLiteral("muted"));
    d->addButtons(QStringLiteral("ບັນທຶກ"), [this, edited, name, unit, stock, low, cost] {
        // A name of nothing but spaces keeps the form open without a message.
        if (name->text().trimmed().isEmpty())
            return false;
        data::IngredientBook::Form form;
        form.name = name->text();
        form.unit = unit->text();
        // Text that does not parse falls back to the values a new form starts with: 0 in stock and
        // a warning level of 5. The same fallbacks hold when editing, so a cleared warning level
        // is saved as 5, not as the earlier one.
        form.stock = core::tryParseInt(stock->text().trimmed()).value_or(0);
        form.lowStockThreshold = core::tryParseInt(low->text().trimmed()).value_or(5);
        form.cost = core::UnitCost(ingredientNumber(cost->text()));
        // The edit gets the product as it was when its card was built, together with the whole
        // form, while a new ingredient needs the form alone. If either call throws, the dialog
        // shows the error and keeps the typed values.
        if (edited)
            _book->edit(*edited, form);
        else
            _book->add(form);
        return true;
    });
    d->setInitialFocus(name);
    return d->open(this) ? d : nullptr;
}

// Books a purchase: a quantity, the units in each one bought, and optionally the total paid. The
// preview lines follow each keystroke, and both they and the save step get the number of units
// from the same lambda, so what is booked is worked out in the same way as what was shown.
IngredientDialog *IngredientScreen::openReceive(const core::Product &p)
{
    auto *d = new IngredientDialog(QStringLiteral("ingredientReceiveDialog"), QStringLiteral("📦 ຮັບ %1 ເຂົ້າຄັງ").arg(p.name));
    QLineEdit *quantity = d->addField(QStringLiteral("ingredientReceiveQty"), QStringLiteral("ຈຳນວນທີ່ຊື້"), QString(), true);
    QLineEdit *per = d->addField(QStringLiteral("ingredientReceivePer"), QStringLiteral("× ຕໍ່") + p.unit,
            QStringLiteral("1"), true);
    per->setPlaceholderText(QStringLiteral("1"));
    QLabel *received = d->addLine(QStringLiteral("ingredientReceiveSum"));
    kit::setRole(received, QStringLiteral("success"));
    const QString word = _s.finance.word();
    QLineEdit *paid = d->addField(QStringLiteral("ingredientReceivePaid"),
            QStringLiteral("ຕົ້ນທຶນລວມທີ່ຈ່າຍ (") + word + QStringLiteral(" · ບໍ່ໃສ່ກໍ່ໄດ້)"), QString(), true);
    QLabel *unitCost = d->addLine(QStringLiteral("ingredientReceiveUnitCost"));
    kit::setRole(unitCost, QStringLiteral("muted"));
    // The two fields fall back differently: an unreadable quantity is 0, which blocks saving,
    // while an empty second field means 1, as its placeholder says. A 0 typed there is a readable
    // number and stays 0.
    const auto units = [quantity, per] {
        const double q = ingredientNumber(quantity->text());
        const std::optional<double> m = core::tryParseDouble(per->text().trimmed());
        return core::receivedUnits(q, m.value_or(1));
    };
    // The captures are copies, including the product behind the reference p, because this lambda
    // is kept by the connections below after the method has returned.
    const auto refresh = [=, this] {
        const qint64 n = units();
        const base::Money paidMoney = _s.finance.money(ingredientNumber(paid->text()));
        received->setText(QStringLiteral("= ຮັບເຂົ້າ %1 %2").arg(ingredientFigure(double(n)), p.unit));
        // The line needs both a payment and units; the check on n also guards the division. With
        // 120,000 paid for 24 units it shows 5,000 a unit.
        unitCost->setVisible(paidMoney.isPositive() && n > 0);
        if (paidMoney.isPositive() && n > 0)
            unitCost->setText(QStringLiteral("≈ %1 %2/%3 · ຕົ້ນທຶນສະເລ່ຍປັບໃຫ້ອັດຕະໂນມັດ")
                                      .arg(ingredientFigure(paidMoney.toDouble() / double(n)), word, p.unit));
    };
    for (QLineEdit *e : {quantity, per, paid})
        connect(e, &QLineEdit::textChanged, d, refresh);
    // Fills the preview once before any typing; with the quantity still empty it hides the unit
    // cost line.
    refresh();
    d->addButtons(QStringLiteral("ຮັບເຂົ້າ"), [this, id = p.id, units, paid] {
        // Worked out again from the fields at the moment of saving. Nothing to receive leaves the
        // dialog open, while an empty payment is passed on as zero money.
        const qint64 n = units();
        if (n <= 0)
            return false;
        _book->receive(id, n, _s.finance.money(ingredientNumber(paid->text())));
        return true;
    });
    d->setInitialFocus(quantity);
    return d->open(this) ? d : nullptr;
}

// Records the stock as counted by hand. The field starts with the figure the system shows, so the
// user only corrects it, and the step passes on the counted total rather than the difference: with
// 12 shown and 10 typed, count gets 10.
IngredientDialog *IngredientScreen::openCount(const core::Product &p)
{
    const qint64 shown = core::ingredientShownStock(p);
    auto *d = new IngredientDialog(QStringLiteral("ingredientCountDialog"), QStringLiteral("📦 ນັບສະຕັອກຈິງ — %1").arg(p.name));
    kit::setRole(d->addLine(QStringLiteral("ingredientCountNow"),
                         QStringLiteral("ໃນລະບົບຕອນນີ້: %1 %2").arg(ingredientFigure(double(shown)), p.unit)),
            QStringLiteral("muted"));
    QLineEdit *counted = d->addField(QStringLiteral("ingredientCountValue"), QStringLiteral("ນັບໄດ້ຈິງ (%1)").arg(p.unit),
            core::groupThousands(QString::number(shown)), true);
    d->addButtons(QStringLiteral("ບັນທຶກ"), [this, id = p.id, shown, counted] {
        // Text that does not parse stands for the figure shown when the dialog opened, so a
        // cleared field records 12 where 12 was shown, not 0.
        _book->count(id, core::tryParseInt(counted->text().trimmed()).value_or(shown));
        return true;
    });
    d->setInitialFocus(counted);
    return d->open(this) ? d : nullptr;
}

// Takes spoiled stock out. The quantity is the amount lost, not what is left, and the button is
// red because the step removes stock.
IngredientDialog *IngredientScreen::openWaste(const core::Product &p)
{
    auto *d = new IngredientDialog(QStringLiteral("ingredientWasteDialog"), QStringLiteral("🗑️ ຕັດຂອງເສຍ — %1").arg(p.name));
    QLineEdit *quantity = d->addField(QStringLiteral("ingredientWasteQty"), QStringLiteral("ຈຳນວນທີ່ເສຍ (%1)").arg(p.unit),
            QString(), true);
    QLineEdit *why = d->addField(QStringLiteral("ingredientWasteWhy"), QStringLiteral("ເຫດຜົນ (ຫົກ/ໝົດອາຍຸ/ເສຍ)"), QString(),
            false);
    d->addButtons(QStringLiteral("ຕັດອອກ"),
            [this, id = p.id, quantity, why] {
                // Empty or unreadable text becomes 0, and anything below 1 keeps the dialog open
                // with nothing written. The reason is optional: it is passed on as typed, even
                // when empty.
                const qint64 n = core::tryParseInt(quantity->text().trimmed()).value_or(0);
                if (n <= 0)
                    return false;
                _book->waste(id, n, why->text());
                return true;
            },
            true);
    d->setInitialFocus(quantity);
    return d->open(this) ? d : nullptr;
}

// The report holds a reference to this screen's book, so this screen has to stay alive beneath it
// for as long as the report is open. Without a navigator around the screen the button does
// nothing.
void IngredientScreen::openReport()
{
    if (Navigator *nav = Navigator::of(this))
        nav->push(new IngredientReportScreen(*_book, _s.clock, _s.finance.code()));
}

// Shows the introduction to shared ingredients until it has been closed once on this device. The
// flag is written when the dialog finishes and not when it is scheduled, so leaving the screen
// during the delay does not use it up.
void IngredientScreen::maybeIntro()
{
    if (core::devicePrefs::ingredientIntroSeen.read(_s.prefs))
        return;
    _s.clock.callAfter(kIntroDelayMs, this, [this] {
        if (!isMounted(this))
            return; // closed meanwhile: the introduction waits for the next visit
        ActionDialogOptions options;
        options.closeLabel = QStringLiteral("ເຂົ້າໃຈແລ້ວ");
        QPointer<ModalDialog> dialog = showActionDialog(this, QStringLiteral("rice_bowl"),
                QStringLiteral("ໃຫ້ຫຼາຍເມນູຕັດສະຕັອກຈາກ 'ວັດຖຸດິບ' ກ້ອນດຽວກັນ\n\n"
                               "① ເພີ່ມວັດຖຸດິບ (ປາດິບ/ນົມ/ແກ້ວ) + ຈຳນວນ + ໜ່ວຍ\n"
                               "② ຜູກໃສ່ເມນູ (ແກ້ເມນູ → ສ່ວນ 'ສູດ')\n"
                               "③ ຂາຍ → ຕັດວັດຖຸດິບໃຫ້ເອງອັດຕະໂນມັດ"),
                QStringLiteral("🥩 ວັດຖຸດິບຮ່ວມ ຄືຫຍັງ?"), options);
        // No dialog was shown, so the flag stays unset and the introduction is tried again when
        // the screen is next opened.
        if (!dialog)
            return;
        dialog->setObjectName(QStringLiteral("ingredientIntro"));
        // The handler captures the preferences and not the screen, and hangs on the dialog itself,
        // so it does not reach through this screen when it runs. It ignores how the dialog ended:
        // each way of closing it counts as seen.
        base::Prefs &prefs = _s.prefs;
        connect(dialog, &ModalDialog::finished, dialog, [&prefs] { core::devicePrefs::ingredientIntroSeen.write(prefs, true); });
    });
}

} // namespace ui

#include "moc_ingredient_screen.cpp"
