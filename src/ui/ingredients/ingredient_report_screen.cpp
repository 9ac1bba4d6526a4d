/*
 * Lists what was used of each ingredient in a period and, below it, the cost and profit of one
 * portion of each menu with a recipe. The period is held twice: as days, for the heading, the
 * picker and whole-day queries, and as ISO instants, for the period the screen opens with. A
 * filled _toIso selects the instants, an empty one the days. The constructor and setDays both set
 * these fields first and then call rebuild, which reads the book, drops the old body and lays out
 * a new one.
 */
#include "ui/ingredients/ingredient_report_screen.h"

#include "base/clock.h"
#include "base/money.h"
#include "core/catalogue/lists/ingredient_rules.h"
#include "core/common/date_time.h"
#include "core/money/shop_currency.h"
#include "data/stock/ingredient_book.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/dialogs/date_range_picker.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/tap_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

IngredientReportScreen::IngredientReportScreen(
        data::IngredientBook &book, const base::Clock &clock, QString currency, QWidget *parent)
    : QWidget(parent)
    , _book(book)
    , _clock(clock)
    , _currency(std::move(currency))
{
    setObjectName(QStringLiteral("ingredientReportScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const PageBar bar = makePageBar(this, QStringLiteral("ingredientReportBack"), QStringLiteral("📊 ລາຍງານວັດຖຸດິບ"));
    QToolButton *pick = kit::makeIconButton(
            QStringLiteral("ingredientReportRange"), QStringLiteral("date_range"), AppColors::textStrong(), bar.bar);
    connect(pick, &QToolButton::clicked, this, &IngredientReportScreen::pickRange);
    bar.row->addWidget(pick);
    layout->addWidget(bar.bar);
    _bodyLayout = new QVBoxLayout;
    layout->addLayout(_bodyLayout, 1);

    const core::DateTime now = core::DateTime::now(_clock);
    // The end is fixed at the opening moment and later builds do not move it: opened at 14:30, the
    // period stays 00:00 to 14:30 of that day until other days are set.
    _fromDay = _toDay = now.date();
    _fromIso = core::DateTime::fromQDateTime(QDateTime(_fromDay, QTime(0, 0))).toIso();
    _toIso = now.toIso();
    rebuild();
}

void IngredientReportScreen::setDays(QDate from, QDate to)
{
    _fromDay = from;
    _toDay = to;
    _fromIso = core::DateTime::fromQDateTime(QDateTime(from, QTime(0, 0))).toIso();
    // Clearing the end is what switches rebuild to the whole-day query. Left filled, it would keep
    // the list ending at the moment the screen was opened.
    _toIso.clear();
    rebuild();
}

void IngredientReportScreen::pickRange()
{
    // Today is read from the clock again, since the screen may have stayed open past midnight. The
    // picker is given the current period, and cancelling it leaves both the period and the list as
    // they are.
    const QDate today = core::DateTime::now(_clock).date();
    auto *picker = new kit::DateRangePicker(QDate(2023, 1, 1), today.addDays(1), _fromDay, _toDay);
    connect(picker, &ModalDialog::finished, this, [this, picker](bool ok) {
        if (ok) {
            const auto [from, to] = picker->range();
            setDays(from, to);
        }
    });
    picker->open(this);
}

void IngredientReportScreen::rebuild()
{
    // The old body is hidden at once, because it stays a child of this widget until the event loop
    // deletes it and would otherwise still be painted outside the layout.
    if (_body) {
        _bodyLayout->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
    }
    QList<core::Product> products;
    std::vector<base::Json> moves;
    // Both reads share one try, so a failure of either drops the whole report instead of showing
    // half of it.
    try {
        products = _book.products();
        moves = _toIso.isEmpty() ? _book.movements(_fromDay, _toDay) : _book.movementsBetween(_fromIso, _toIso);
    } catch (const std::exception &) {
        // The old body is already due for deletion, so _body must point to a new widget even here,
        // or the next rebuild would touch a deleted one.
        _body = new QWidget(this); // a failed read shows nothing; the next build reads again
        _bodyLayout->addWidget(_body);
        return;
    }
    // Ingredients by id: the usage rows take their name and unit from here, and portionCost looks
    // up the parts of a recipe in it.
    QHash<QString, core::Product> ingredients;
    for (const core::Product &p : std::as_const(products))
        if (p.isIngredient)
            ingredients.insert(p.id, p);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ingredientReportList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *col = new QVBoxLayout(page);
    col->addWidget(kit::namedLabel(QStringLiteral("ຊ່ວງ: %1 – %2")
                                       .arg(_fromDay.toString(QStringLiteral("dd/MM/yy")),
                                               _toDay.toString(QStringLiteral("dd/MM/yy"))),
            "ingredientReportPeriod", page, "strong"));
    col->addWidget(kit::namedLabel(QStringLiteral("📉 ວັດຖຸດິບໃຊ້ໄປ"), "ingredientReportUsedTitle", page, "sectionHeader"));
    const QList<core::IngredientUse> used = core::ingredientUsage(products, moves);
    if (used.isEmpty())
        col->addWidget(kit::namedLabel(QStringLiteral("ຍັງບໍ່ມີການໃຊ້ວັດຖຸດິບໃນຊ່ວງນີ້"), "ingredientReportNoUse", page, "muted"));
    for (const core::IngredientUse &u : used) {
        const core::Product &p = ingredients[u.ingredientId];
        auto *row = new QWidget(page);
        row->setObjectName(QStringLiteral("ingredientReportUse"));
        row->setProperty("productId", u.ingredientId);
        auto *h = new QHBoxLayout(row);
        h->addWidget(kit::namedLabel(p.name, "ingredientReportUseName", row, "strong"), 1);
        h->addWidget(kit::namedLabel(base::formatWhole(u.used) + QStringLiteral(" ") + p.unit, "ingredientReportUseQty", row,
                "errorText"));
        col->addWidget(row);
    }
    // This part uses the products as they are now and no stock movements, so changing the period
    // does not change its costs or profits by itself.
    col->addWidget(kit::namedLabel(QStringLiteral("💰 ຕົ້ນທຶນວັດຖຸດິບຕໍ່ຈານ (ກຳໄລເບື້ອງຕົ້ນ)"), "ingredientReportCostTitle", page,
            "sectionHeader"));
    bool anyMenu = false;
    for (const core::Product &menu : std::as_const(products)) {
        // Products without a recipe have no ingredient cost to show, which also leaves out plain
        // goods.
        if (menu.recipe.isEmpty())
            continue;
        anyMenu = true;
        // A portion's cost and price as shown, and the profit between the two.
        const base::Money cost = core::portionCost(menu, ingredients).of(1, _currency);
        const base::Money price = core::shopMoney(menu.priceM.toDouble(), _currency);
        const base::Money profit = price - cost;
        auto *row = new QWidget(page);
        row->setObjectName(QStringLiteral("ingredientReportMenu"));
        row->setProperty("productId", menu.id);
        auto *h = new QHBoxLayout(row);
        auto *text = new QVBoxLayout;
        text->addWidget(kit::namedLabel(menu.name, "ingredientReportMenuName", row, "strong"));
        text->addWidget(kit::namedLabel(QStringLiteral("ຕົ້ນທຶນ %1 · ຂາຍ %2").arg(cost.format(), price.format()),
                "ingredientReportMenuCost", row, "muted"));
        h->addLayout(text, 1);
        auto *right = new QVBoxLayout;
        // Zero counts as no loss and gets the plus sign too. A price of 25,000 and a cost of
        // 18,000 give 7,000 with a plus in the success style; a cost of 26,000 gives a negative
        // 1,000, with no plus and in the error style.
        QLabel *gain = kit::namedLabel((profit.isNegative() ? QString() : QStringLiteral("+")) + profit.format(),
                "ingredientReportProfit", row, profit.isNegative() ? "errorText" : "success");
        gain->setProperty("loss", profit.isNegative());
        right->addWidget(gain);
        right->addWidget(kit::namedLabel(QStringLiteral("ກຳໄລ/ຈານ"), "ingredientReportProfitCaption", row, "muted"));
        h->addLayout(right);
        col->addWidget(row);
    }
    if (!anyMenu)
        col->addWidget(kit::namedLabel(QStringLiteral("ຍັງບໍ່ມີເມນູທີ່ຜູກສູດ"), "ingredientReportNoMenu", page, "muted"));
    col->addWidget(kit::namedLabel(
            QStringLiteral("💡 ຕົ້ນທຶນຕໍ່ຈານ = ຈຳນວນວັດຖຸດິບ × ຕົ້ນທຶນຕໍ່ໜ່ວຍ (ໃສ່ຕົ້ນທຶນວັດຖຸດິບກ່ອນ ຈຶ່ງຄິດໄລ່ໄດ້)"),
            "ingredientReportNote", page, "muted"));
    col->addStretch();
    scroll->setWidget(page);
    _body = scroll;
    _bodyLayout->addWidget(_body);
}

} // namespace ui

#include "moc_ingredient_report_screen.cpp"
