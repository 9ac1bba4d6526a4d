// The stock room's tabs, cards, filters and rights on real widgets over a SQLite store.

#include "data/image_fixtures.h"
#include "support/money_values.h"
#include "ui/stock/stock_room_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Checks how the stock room presents its products: summary cards, category chips, row tones, tabs,
// movement list and low-stock list. Products, shop settings and rights are put in place before
// openStock(), and some tests then change stock or rights to see the open screen follow. The
// helpers read text, visibility and the tone and outlined properties from named widgets, so object
// names are part of what is tested. Tests that open the screen repeatedly pop it each time, so
// lookups by name do not find an earlier one.
core::Product tracked(const QString &id, const QString &name, double stock, qint64 threshold = 5)
{
    core::Product p(id, name, testmoney::kip(1000), u"Drink"_s, {});
    p.trackStock = true;
    p.stock = stock;
    p.lowStockThreshold = threshold;
    return p;
}

// Takes local wall-clock time, since the day filters are tested against local days, and returns
// milliseconds as the test clock expects.
qint64 localAt(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min)).toMSecsSinceEpoch();
}

class StockScreen : public uitest::StockRoomTest
{
protected:
    // isVisibleTo(root) tells whether a row would show if the root were shown, so hidden rows and
    // rows on other tabs are skipped without needing a window on screen.
    int rowCount(const QString &prefix) const
    {
        int n = 0;
        for (QWidget *w : root->findChildren<QWidget *>())
            if (w->objectName().startsWith(prefix) && w->isVisibleTo(root.get()))
                ++n;
        return n;
    }
    // A card's button text holds its title on the first line and the value below. section('\n', 1)
    // drops the title and returns the rest.
    QString cardText(const QString &key) const
    {
        auto *card = root->findChild<QPushButton *>(u"stock-card-"_s + key);
        return card ? card->text().section(u'\n', 1) : u"<none>"_s;
    }
    bool outlined(const QString &key) const
    {
        auto *card = root->findChild<QPushButton *>(u"stock-card-"_s + key);
        return card && card->property("outlined").toBool();
    }
    QString toneOf(const QString &row) const
    {
        auto *r = root->findChild<QWidget *>(row);
        auto *label = r ? r->findChild<QLabel *>(u"stock-row-stock"_s) : nullptr;
        return label ? label->property("tone").toString() : u"<none>"_s;
    }
};

} // namespace

TEST_F(StockScreen, EmptyShopShowsZeroCardsBuiltInChipsAndNothingFound)
{
    // A shop name made of spaces counts as no name, so the model is expected to use its built-in
    // one.
    prefs.setValue(u"shop_name"_s, Json("   "));
    auto *screen = openStock();
    for (const char *key : {"products", "low", "out", "expiry"})
        EXPECT_EQ(cardText(QString::fromLatin1(key)), u"0"_s) << key;
    EXPECT_EQ(cardText(u"value"_s), u"0 ₭"_s);
    EXPECT_TRUE(shown(u"stock-empty"_s));
    for (const char *value : {"All", "Drink", "Food", "YumTum", "Dessert", "Topping"})
        EXPECT_TRUE(shown(u"stock-chip-"_s + QLatin1String(value))) << value;
    EXPECT_EQ(screen->model().shopName(), u"Vexlo Plondi"_s);
    // The chosen chip shows as chosen, also when tapped again.
    auto *all = root->findChild<QPushButton *>(u"stock-chip-All"_s);
    EXPECT_TRUE(all->isChecked());
    // A checkable button would normally switch itself off on a second click. The chosen chip has
    // to stay on until another chip is chosen.
    click(u"stock-chip-All"_s);
    EXPECT_TRUE(all->isChecked());
    click(u"stock-chip-Food"_s);
    EXPECT_FALSE(all->isChecked());
    EXPECT_TRUE(root->findChild<QPushButton *>(u"stock-chip-Food"_s)->isChecked());
}

TEST_F(StockScreen, ShopCategoriesReplaceBuiltInOnlyWhenUsable)
{
    struct Case
    {
        Json categories;
        bool replaced;
    };
    // The unusable cases are no field, an empty list, and a list whose entries are plain text or
    // lack a value and label. Each keeps the built-in chips; one usable entry replaces them.
    for (const Case &c : {Case{Json(), false}, Case{Json::array(), false},
                 Case{Json::array({Json("text"), Json{{"icon", "box"}}}), false},
                 Case{Json::array({Json{{"value", "Tools"}, {"label", "ເຄື່ອງມື"}}}), true}}) {
        Json shopDoc = Json{{"shopName", "x"}};
        // A null case leaves the field out of the document altogether, which is different from
        // storing an empty list.
        if (!c.categories.is_null())
            shopDoc["categories"] = c.categories;
        testsupport::run(firestore.collection(u"shops"_s).doc(u"s1"_s).set(shopDoc));
        openStock();
        EXPECT_EQ(shown(u"stock-chip-Tools"_s), c.replaced) << c.categories.dump();
        EXPECT_EQ(shown(u"stock-chip-YumTum"_s), !c.replaced) << c.categories.dump();
        ui::Navigator::of(root.get())->pop();
        settle();
    }
}

TEST_F(StockScreen, CardsFilterTheListAndFollowStockWrittenElsewhere)
{
    // The shirt does not track stock itself but has a size with 2 left, so it shows how untracked
    // products with variants are counted.
    core::Product shirt(u"shirt"_s, u"Shirt"_s, testmoney::kip(1000), u"Drink"_s, {});
    core::ProductVariant v;
    v.size = u"M"_s;
    v.stock = 2;
    shirt.variants = {v};
    core::Product expired(u"milk"_s, u"Milk"_s, testmoney::kip(1000), u"Food"_s, {});
    // Forty days before the test clock's date, so the milk has expired whatever day the fixture's
    // clock stands on.
    expired.expiryDate = QDateTime::fromMSecsSinceEpoch(clock.nowMs()).date().addDays(-40).toString(Qt::ISODate);
    saveProduct(tracked(u"zero"_s, u"Zero"_s, 0));
    saveProduct(tracked(u"edge"_s, u"Edge"_s, 5));
    saveProduct(tracked(u"plenty"_s, u"Plenty"_s, 50));
    saveProduct(shirt);
    saveProduct(expired);
    openStock();

    EXPECT_EQ(cardText(u"products"_s), u"5"_s);
    // Edge sits exactly on its threshold of 5 and counts as low. Zero counts as out and not as
    // low, so the shirt makes up the second.
    EXPECT_EQ(cardText(u"low"_s), u"2"_s); // the untracked variant product counts
    EXPECT_EQ(cardText(u"out"_s), u"1"_s);
    EXPECT_EQ(cardText(u"expiry"_s), u"1"_s);
    EXPECT_EQ(toneOf(u"stock-row-zero"_s), u"out"_s);
    EXPECT_EQ(toneOf(u"stock-row-edge"_s), u"low"_s);
    EXPECT_EQ(toneOf(u"stock-row-plenty"_s), u"ok"_s);

    click(u"stock-card-low"_s);
    EXPECT_TRUE(outlined(u"low"_s));
    EXPECT_TRUE(shown(u"stock-row-edge"_s));
    // The filtered list is narrower than the card's count: the shirt is part of the 2 but is not
    // listed.
    EXPECT_FALSE(shown(u"stock-row-shirt"_s));
    click(u"stock-card-low"_s);
    EXPECT_FALSE(outlined(u"low"_s));
    EXPECT_TRUE(shown(u"stock-row-shirt"_s));
    click(u"stock-card-expiry"_s);
    EXPECT_TRUE(shown(u"stock-row-milk"_s));
    EXPECT_FALSE(shown(u"stock-row-zero"_s));
    // The products card clears whichever filter is on instead of becoming one, so it gets no
    // outline and Zero is listed again.
    click(u"stock-card-products"_s);
    EXPECT_FALSE(outlined(u"products"_s));
    EXPECT_TRUE(shown(u"stock-row-zero"_s));

    // Untracked products come after every tracked one.
    auto *list = root->findChild<QWidget *>(u"stock-list"_s);
    ASSERT_TRUE(list);
    EXPECT_LT(root->findChild<QWidget *>(u"stock-row-plenty"_s)->y(), root->findChild<QWidget *>(u"stock-row-milk"_s)->y());

    // Changes the stock through the repository and not the screen. Going from 0 to 3 turns the row
    // from out to low, as 3 is within the threshold of 5, and empties the out card.
    shop->stock().adjustStock(u"zero"_s, 3);
    settle();
    EXPECT_EQ(toneOf(u"stock-row-zero"_s), u"low"_s);
    EXPECT_EQ(cardText(u"out"_s), u"0"_s);
}

TEST_F(StockScreen, RightsDecideTabsBannerAndButtons)
{
    saveProduct(tracked(u"p"_s, u"Plain"_s, 10));
    struct Case
    {
        std::initializer_list<const char *> keys;
        int tabs;
        bool banner, value, export_, reconcile, stockButtons, add, edit;
    };
    // Viewing alone gives three tabs and the banner. The profit right adds the ledger tab, the
    // value card and export. Managing includes those, drops the banner and adds the stock buttons,
    // while adding and editing products need their own rights.
    const Case cases[] = {
            {{"stock.view"}, 3, true, false, false, false, false, false, false},
            {{"stock.view", "report.profit"}, 4, true, true, true, false, false, false, false},
            {{"stock.manage"}, 4, false, true, true, true, true, false, false},
            {{"stock.manage", "product.add", "product.edit"}, 4, false, true, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        // Rights are set before the screen opens, so each round tests how it is first built;
        // changing them on an open screen is tested separately below.
        grant(c.keys);
        openStock();
        const std::string what = std::to_string(c.tabs) + (c.banner ? " banner" : "") + (c.add ? " add" : "");
        EXPECT_EQ(root->findChild<QTabWidget *>(u"stock-tabs"_s)->count(), c.tabs) << what;
        EXPECT_EQ(shown(u"stock-view-only"_s), c.banner) << what;
        EXPECT_EQ(shown(u"stock-card-value"_s), c.value) << what;
        EXPECT_EQ(shown(u"stock-action-export"_s), c.export_) << what;
        EXPECT_EQ(shown(u"stock-action-reconcile"_s), c.reconcile) << what;
        // Import follows the same right as reconcile, so both are compared with one column of the
        // table.
        EXPECT_EQ(shown(u"stock-action-import"_s), c.reconcile) << what;
        // Finding, labels and variant sales are open in each of the four cases, including view
        // only.
        EXPECT_TRUE(shown(u"stock-action-find"_s) && shown(u"stock-action-labels"_s)
                && shown(u"stock-action-variant-sales"_s));
        EXPECT_EQ(shown(u"stock-restock-p"_s), c.stockButtons) << what;
        EXPECT_EQ(shown(u"stock-out-p"_s), c.stockButtons) << what;
        EXPECT_TRUE(shown(u"stock-label-p"_s));
        EXPECT_EQ(shown(u"stock-edit-p"_s), c.edit) << what;
        EXPECT_EQ(shown(u"stock-add-product"_s), c.add) << what;
        ui::Navigator::of(root.get())->pop();
        settle();
    }
}

TEST_F(StockScreen, APinSwitchRedrawsWhatTheRightsShowAtOnce)
{
    saveProduct(tracked(u"p"_s, u"Plain"_s, 10));
    grant({"stock.view"});
    openStock();
    // The pointer is kept across both switches, so tabs have to be added to and removed from this
    // same widget. Replacing the widget would leave the pointer dangling.
    auto *tabs = root->findChild<QTabWidget *>(u"stock-tabs"_s);
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_TRUE(shown(u"stock-view-only"_s));
    EXPECT_FALSE(shown(u"stock-add-product"_s));
    EXPECT_FALSE(shown(u"stock-action-reconcile"_s));

    // The owner takes the till: the switch names the cashier, then sets the rights.
    staff.cashier.set(u"owner"_s, u"Noy"_s, u"Admin"_s);
    grant({"stock.manage", "product.add"});
    settle();
    EXPECT_EQ(tabs->count(), 4) << "the ledger tab";
    EXPECT_FALSE(shown(u"stock-view-only"_s));
    EXPECT_TRUE(shown(u"stock-add-product"_s));
    EXPECT_TRUE(shown(u"stock-action-reconcile"_s));
    EXPECT_TRUE(shown(u"stock-restock-p"_s));

    staff.cashier.set(u"c1"_s, u"Kham"_s, u"Cashier"_s);
    // Going back to fewer rights must take away what the owner's turn had added, not just stop
    // adding more.
    grant({"stock.view"});
    settle();
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_TRUE(shown(u"stock-view-only"_s));
    EXPECT_FALSE(shown(u"stock-add-product"_s));
    EXPECT_FALSE(shown(u"stock-action-export"_s));
}

TEST_F(StockScreen, MovementsListTheNewest300AndNarrowByDay)
{
    // One minute past midnight, so "today" holds very little and movements from an hour earlier
    // already belong to yesterday.
    clock.setNowMs(localAt(2026, 3, 10, 0, 1));
    for (int i = 0; i < 301; ++i) {
        Json m = {{"productId", "p"}, {"productName", "Tea"}, {"quantityChange", i == 0 ? 0 : -1},
                {"newStock", 4}, {"reason", "ຂາຍອອກ (Sale)"}, {"userId", "ຄັງ"}};
        // the first two today, the rest the days before
        const qint64 ms = i < 2 ? localAt(2026, 3, 10, 0, 0) + i * 1000 : localAt(2026, 3, 9, 23, 0) - i * 60000;
        m["date"] = core::DateTime::fromMs(ms).toIso().toStdString();
        shop->documents().addDoc(u"stock_movements"_s, m);
    }
    Json restock = {{"productId", "p"}, {"productName", "Coffee"}, {"quantityChange", 5}, {"cost", 12500},
            {"newStock", 9}, {"reason", "ຮັບເຂົ້າ (Restock)"}, {"userId", "ຄັງ"}};
    // At 23:59 the restock is yesterday's newest movement, which keeps it within the newest 300
    // although it is stored last.
    restock["date"] = core::DateTime::fromMs(localAt(2026, 3, 9, 23, 59)).toIso().toStdString();
    shop->documents().addDoc(u"stock_movements"_s, restock);

    grant({"stock.manage"});
    auto *screen = openStock();
    root->findChild<QTabWidget *>(u"stock-tabs"_s)->setCurrentIndex(2);
    settle();
    // There are 302 movements in the store, 301 from the loop and the restock, so the two oldest
    // are left out.
    EXPECT_EQ(rowCount(u"stock-move-row-"_s), 300);
    click(u"stock-move-day-1"_s);
    EXPECT_EQ(rowCount(u"stock-move-row-"_s), 2);
    // Rows are numbered from the newest, so today's second row is the one written at midnight with
    // change 0. It takes the "out" tone and shows no sign.
    auto *zero = root->findChild<QWidget *>(u"stock-move-row-1"_s); // the oldest of today: change 0
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->property("tone").toString(), u"out"_s);
    EXPECT_EQ(zero->findChild<QLabel *>(u"stock-move-change"_s)->text(), u"0"_s);

    click(u"stock-move-day-0"_s);
    // The spaces and the small c show that the search trims its text and ignores case. The day
    // filter was lifted just before, because the restock is from yesterday.
    root->findChild<QLineEdit *>(u"stock-move-search"_s)->setText(u" coffee "_s);
    settle();
    ASSERT_EQ(rowCount(u"stock-move-row-"_s), 1);
    EXPECT_EQ(root->findChild<QLabel *>(u"stock-move-cost"_s)->text(), u"ຕົ້ນທຶນ/ໜ່ວຍ: 12,500"_s);
    EXPECT_EQ(root->findChild<QLabel *>(u"stock-move-change"_s)->text(), u"+5"_s);

    grant({"stock.view"});
    // Sets the movement window again after the rights have changed, so the list is read under the
    // view right, where the unit cost must not appear.
    screen->model().setMovementWindow(0);
    settle();
    EXPECT_FALSE(root->findChild<QLabel *>(u"stock-move-cost"_s));
}

TEST_F(StockScreen, LowStockReceiveOpensWhatTheProductRowWould)
{
    core::Product sized = tracked(u"sized"_s, u"Sized"_s, 0);
    core::ProductVariant v;
    v.size = u"M"_s;
    v.stock = 9;
    sized.variants = {v};
    core::Product serial = tracked(u"phone"_s, u"Phone"_s, 1);
    serial.serialized = true;
    saveProduct(tracked(u"zero"_s, u"Zero"_s, 0));
    saveProduct(tracked(u"fine"_s, u"Fine"_s, 20));
    saveProduct(sized);
    saveProduct(serial);

    QStringList opened;
    ui::StockManagementScreen::Actions actions;
    // The callbacks record their name with the product id instead of opening a dialog, so the test
    // sees which action was chosen. They hold the list by reference, which is why it is declared
    // before them.
    actions.variants = [&](QWidget *, const core::Product &p) { opened << u"variants:"_s + p.id; };
    actions.receiveUnits = [&](QWidget *, const core::Product &p) { opened << u"serial:"_s + p.id; };
    actions.restock = [&](QWidget *, const core::Product &p) { opened << u"restock:"_s + p.id; };
    openStock(std::move(actions));
    root->findChild<QTabWidget *>(u"stock-tabs"_s)->setCurrentIndex(1);
    settle();

    // The three are Zero at 0, Phone at 1 and Sized, whose own stock is 0 although its size M has
    // 9. Fine, at 20, is above the threshold.
    EXPECT_EQ(labelText("stock-low-band"), u"⚠️ 3 ລາຍການຕ້ອງສັ່ງຊື້ (ສະຕ໊ອກໜ້ອຍ)"_s);
    EXPECT_FALSE(shown(u"stock-low-row-fine"_s));
    EXPECT_EQ(root->findChild<QWidget *>(u"stock-low-row-zero"_s)->property("tone").toString(), u"out"_s);
    click(u"stock-low-receive-sized"_s);
    click(u"stock-low-receive-phone"_s);
    click(u"stock-low-receive-zero"_s);
    // Having variants leads to the variants dialog, being serialized to receiving units, and a
    // plain product to restock. The order is that of the three clicks.
    EXPECT_EQ(opened, (QStringList{u"variants:sized"_s, u"serial:phone"_s, u"restock:zero"_s}));
}

TEST_F(StockScreen, RowsShowTheProductPictureOrTheBrokenMark)
{
    const QByteArray png = testimages::encoded(testimages::solid(8, 8, Qt::red));
    core::Product pictured = tracked(u"pic"_s, u"Pictured"_s, 3);
    // The picture is embedded in the product as a data URL, so the row can decode it without a
    // file or a download.
    pictured.image = u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
    saveProduct(pictured);
    saveProduct(tracked(u"bare"_s, u"Bare"_s, 3));
    openStock();
    EXPECT_FALSE(root->findChild<QWidget *>(u"stock-row-pic"_s)->findChild<QWidget *>(u"stock-row-broken-image"_s));
    // A product without an image gets the mark too, so the mark stands for a missing picture and
    // not just an unreadable one.
    EXPECT_TRUE(root->findChild<QWidget *>(u"stock-row-bare"_s)->findChild<QWidget *>(u"stock-row-broken-image"_s));
}
