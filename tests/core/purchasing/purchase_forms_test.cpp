// The rules of the purchasing forms: simple form checks, what a purchase may name, the quick
// purchase's and the purchase order's bodies, and the cost update.

#include "core/purchasing/purchase_forms.h"

#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using namespace core::purchasing;

using testmoney::lak;

TEST(PurchaseForms, FormChecksRequiredFieldsFirstThenWholeNumbers)
{
    // In order: the fields, their starting texts, the fields that must be whole numbers, and the
    // fields that may be left blank. "extra" is in both of the last two lists, which makes the
    // last case below possible.
    const FormSpec spec{{"name", "qty", "note", "extra"}, {{"qty", "0"}}, {"qty", "extra"}, {"note", "extra"}};
    EXPECT_EQ(initialText(spec, "name"), QString());
    EXPECT_EQ(initialText(spec, "qty"), QStringLiteral("0"));
    struct Case
    {
        const char *name, *qty, *extra;
        const char *error; // nullptr: accepted
    };
    // A thousands comma is accepted in a number. Being optional spares a field the blank check but
    // not the number check, so an empty "extra" is still refused as not a whole number.
    const Case cases[] = {
            {"  ", "1.5", "1", "ກະລຸນາໃສ່ຂໍ້ມູນ"}, // blanks first, before the bad number
            {"Rice", "1,250", "3", nullptr},
            {"Rice", "1.5", "3", "ໃສ່ຈຳນວນເຕັມ"},
            {"Rice", "abc", "3", "ໃສ່ຈຳນວນເຕັມ"},
            {"Rice", "2", "", "ໃສ່ຈຳນວນເຕັມ"}, // an optional number left empty
    };
    for (const Case &c : cases) {
        // "note" is not passed in at all. It is optional, so the form is accepted and the result
        // still holds it as an empty text.
        const auto result = checkForm(spec, {{"name", c.name}, {"qty", c.qty}, {"extra", c.extra}});
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<QString>(result)) << c.qty;
            EXPECT_EQ(std::get<QString>(result), QString::fromUtf8(c.error)) << c.name << "|" << c.qty;
        } else {
            ASSERT_FALSE(std::holds_alternative<QString>(result));
            const auto &values = std::get<std::map<QString, QString>>(result);
            EXPECT_EQ(values.at("name"), QStringLiteral("Rice"));
            EXPECT_EQ(values.at("note"), QString());
        }
    }
    // The search text may match in the middle of a name, and case does not count.
    EXPECT_TRUE(nameMatches(QStringLiteral("Sticky Rice"), QStringLiteral("RICE")));
}

// A product with no variants, recipe or serial numbers, which counts as purchasable while track is
// true. The tests change one property at a time from there.
core::Product product(const char *id, const char *name, bool track = true)
{
    core::Product p(QString::fromLatin1(id), QString::fromLatin1(name), testmoney::kip(1000), QString(), QString());
    p.trackStock = track;
    return p;
}

TEST(PurchaseForms, OnlyActiveSuppliersAndPlainCountedProductsAreOffered)
{
    // s3 has no "active" field and is left out just like s1, so a supplier has to be marked active
    // to be offered.
    const Records records({Json{{"id", "s1"}, {"kind", "supplier"}, {"active", false}},
                           Json{{"id", "s2"}, {"kind", "supplier"}, {"active", true}},
                           Json{{"id", "s3"}, {"kind", "supplier"}}});
    const std::vector<Record> suppliers = activeSuppliers(records);
    ASSERT_EQ(suppliers.size(), 1u);
    // s1 is no longer in the list, so the first supplier offered takes its place.
    EXPECT_EQ(preselectedSupplier(suppliers, "s1"), QStringLiteral("s2"));
    EXPECT_EQ(preselectedSupplier(suppliers, "s2"), QStringLiteral("s2"));

    // Serial numbers, variants, a recipe or untracked stock each keep a product off the list.
    // Being an ingredient does not.
    core::Product serial = product("serial", "Phone");
    serial.serialized = true;
    core::Product variant = product("variant", "Shirt");
    variant.variants.append(core::ProductVariant{});
    core::Product recipe = product("recipe", "Latte");
    recipe.recipe.append(core::RecipeLine{});
    core::Product ingredient = product("milk", "milk");
    ingredient.isIngredient = true;
    const std::vector<core::Product> offered = byName(purchasableProducts(
            {product("b", "Beans"), serial, variant, recipe, product("u", "Untracked", false), ingredient, product("a", "Apple")}));
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[0].name, QStringLiteral("Apple"));
    EXPECT_EQ(offered[1].name, QStringLiteral("Beans"));
    EXPECT_EQ(offered[2].name, QStringLiteral("milk")); // code-unit order: capitals first
}

// The body, or fails the test with the form's error.
Json bodyOf(const std::variant<QString, Json> &result)
{
    if (const QString *error = std::get_if<QString>(&result)) {
        // ADD_FAILURE records the failure without leaving the test, so a value has to be returned
        // after it.
        ADD_FAILURE() << "refused: " << error->toStdString();
        return Json();
    }
    return std::get<Json>(result);
}

QString errorOf(const std::variant<QString, Json> &result)
{
    const QString *error = std::get_if<QString>(&result);
    // The marker makes an unexpected acceptance show up as a readable mismatch instead of a crash
    // on a null pointer.
    return error ? *error : QStringLiteral("<accepted>");
}

TEST(PurchaseForms, QuickPurchaseLinesAndBody)
{
    const qint64 now = 1735689600000;
    QuickPurchase q;
    q.supplierId = "s1";
    // With no lines the purchase is refused before anything else in it is looked at.
    EXPECT_EQ(errorOf(quickPurchaseBody(q, {}, now, lak)), QStringLiteral("ເພີ່ມລາຍການກ່ອນ"));
    for (const char *bad : {"0", "", "1.5"})
        EXPECT_EQ(addLine(q.lines, "p1", bad, "100", kQuickBadNumbers, kQuickDuplicate), kQuickBadNumbers) << bad;
    // An empty result means the line was added. "1,200" is stored as the number 1200.
    EXPECT_FALSE(addLine(q.lines, "p1", "1,200", "100", kQuickBadNumbers, kQuickDuplicate));
    EXPECT_EQ(q.lines[0].quantity, 1200);
    // The same product again is refused and not merged, so the first line keeps its quantity of
    // 1,200.
    EXPECT_EQ(addLine(q.lines, "p1", "1", "5", kQuickBadNumbers, kQuickDuplicate), kQuickDuplicate);
    EXPECT_EQ(q.lines.size(), 1u);

    q.daysText = "x"; // not looked at when all is paid
    q.number = "   ";
    q.reference = " T-1 ";
    Json full = bodyOf(quickPurchaseBody(q, {}, now, lak));
    // The default mode pays the whole total, 1,200 × 100 = 120,000, so nothing is owed and the due
    // date is 0.
    EXPECT_EQ(full["payAmount"], 120000);
    EXPECT_EQ(full["dueMs"], 0);
    // A blank number leaves the key out of the body instead of sending an empty text, while the
    // reference is sent with its outer spaces removed.
    EXPECT_FALSE(full.contains("number"));
    EXPECT_EQ(full["reference"], "T-1");
    EXPECT_FALSE(full.contains("warehouseId"));
    // The keys are compared in the order they are stored, so moving a field in the body breaks
    // this check even if the values are the same.
    std::vector<std::string> keys;
    for (auto it = full.begin(); it != full.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"supplierId", "lines", "payAmount", "dueMs", "reference"}));

    q.mode = "credit";
    // The "x" that was ignored before now matters, because credit needs a due date.
    EXPECT_EQ(errorOf(quickPurchaseBody(q, {}, now, lak)), QStringLiteral("ໃສ່ຈຳນວນມື້ 0–365"));
    q.daysText = "0";
    Json credit = bodyOf(quickPurchaseBody(q, {}, now, lak));
    EXPECT_EQ(credit["payAmount"], 0);
    // Zero days is a valid term and falls due at the current time, which is not the same as a
    // dueMs of 0, meaning no due date.
    EXPECT_EQ(credit["dueMs"], now);
    // q still holds its reference, but nothing is paid on credit, so it is not sent.
    EXPECT_FALSE(credit.contains("reference"));

    q.mode = "part";
    // One over the total is refused, while the total itself is accepted below.
    q.paidText = "120,001";
    EXPECT_EQ(errorOf(quickPurchaseBody(q, {}, now, lak)),
            QStringLiteral("ຍອດຈ່າຍຕ້ອງຢູ່ລະຫວ່າງ 0 ຫາ 120,000 ₭"));
    q.paidText = "120000";
    // A part payment equal to the total leaves nothing owed, so the due date is 0 although
    // daysText still says 0 days, which gave now on credit.
    EXPECT_EQ(bodyOf(quickPurchaseBody(q, {}, now, lak))["dueMs"], 0);

    QuickPurchase free = q;
    free.mode = "credit";
    free.daysText = "";
    free.lines = {{"p1", 3, 0, std::nullopt}};
    EXPECT_EQ(bodyOf(quickPurchaseBody(free, {}, now, lak))["dueMs"], 0); // total 0 asks no days

    // The set passed to the calls below names the products already kept in the branch warehouse.
    // "lot" is in it and p1 is not, so the two cannot share a purchase, even with a warehouse
    // chosen.
    q.mode = "full";
    q.lines.push_back({"lot", 1, 10, std::nullopt});
    q.warehouseId = "w1";
    EXPECT_EQ(errorOf(quickPurchaseBody(q, {"lot"}, now, lak)),
            QStringLiteral("ສິນຄ້າທີ່ເຂົ້າຄັງສາຂາແລ້ວ ແລະຍັງບໍ່ເຂົ້າ ປົນກັນ — ແຍກເປັນ 2 ບິນ"));
    // With p1 gone the lines no longer conflict, but goods for the warehouse still need one to be
    // chosen.
    q.lines.erase(q.lines.begin());
    q.warehouseId.reset();
    EXPECT_EQ(errorOf(quickPurchaseBody(q, {"lot"}, now, lak)), QStringLiteral("ເລືອກຄັງຮັບສິນຄ້າ"));
    q.warehouseId = "w1";
    EXPECT_EQ(bodyOf(quickPurchaseBody(q, {"lot"}, now, lak))["warehouseId"], "w1");
}

TEST(PurchaseForms, OrderBodyKeepsLoadedLinesWithTheirNames)
{
    // The second line has no name on purpose, to tell a loaded line without a name from a line
    // added in the form.
    const Record order{{"id", "po1"}, {"revision", 4}, {"kind", "po"},
                       {"lines", Json::array({Json{{"productId", "p1"}, {"quantity", 2}, {"unitCost", 50}, {"name", "Rice"}},
                                              Json{{"productId", "p2"}, {"quantity", 1}, {"unitCost", 5}}})}};
    std::vector<PurchaseLine> lines = orderLines(order);
    // Loaded lines count in the duplicate check, so a product already on the order cannot be added
    // again.
    EXPECT_EQ(addLine(lines, "p1", "1", "0", kOrderBadNumbers, kOrderDuplicate), kOrderDuplicate);
    EXPECT_EQ(addLine(lines, "p3", "0", "0", kOrderBadNumbers, kOrderDuplicate), kOrderBadNumbers);
    EXPECT_FALSE(addLine(lines, "p3", "3", "0", kOrderBadNumbers, kOrderDuplicate)); // cost 0 is fine
    const Json body = std::get<Json>(purchaseOrderBody("s2", lines, "  ", order));
    EXPECT_EQ(body["lines"][0]["name"], "Rice");
    // The body keeps three cases apart: a loaded name is sent, a loaded line without one sends
    // null, and a new line has no name key.
    EXPECT_TRUE(body["lines"][1]["name"].is_null()); // kept, loaded without a name
    EXPECT_FALSE(body["lines"][2].contains("name")); // added in the form
    // A blank note is sent as an empty text here, unlike the blank fields of the quick purchase,
    // which are left out.
    EXPECT_EQ(body["note"], "");
    // The id and revision come from the loaded order, so the body refers to that order in the
    // state in which it was read.
    EXPECT_EQ(body["id"], "po1");
    EXPECT_EQ(body["revision"], 4);
    EXPECT_EQ(std::get<QString>(purchaseOrderBody("s2", {}, "", std::nullopt)), kAddLinesFirst);
}

TEST(PurchaseForms, CostsMoveToTheWeightedAverageOnlyWhenTheActionRuns)
{
    // Stands in for the product storage. The two callbacks below read and write it by reference,
    // so it must outlive the returned function.
    std::map<QString, core::Product> store;
    auto put = [&](const char *id, qint64 stock, double cost) {
        core::Product p = product(id, id);
        p.stock = stock;
        p.cost = core::UnitCost(cost);
        store[p.id] = p;
    };
    put("avg", 10, 100);
    put("empty", 0, 100);
    put("nocost", 5, 0);
    put("small", 10, 100);
    put("round", 10, 100);
    put("twice", 10, 100);
    // Priced in a foreign currency with its own foreign cost. The entry at 999 must leave its cost
    // of 700 alone.
    core::Product baht = product("baht", "baht");
    baht.priceCurrency = "THB";
    baht.costForeign = core::UnitCost(20);
    baht.cost = core::UnitCost(700);
    store[baht.id] = baht;
    int saves = 0;
    auto find = [&](const QString &id) -> std::optional<core::Product> {
        const auto it = store.find(id);
        // Returns a copy or nothing. "gone" is not in the store, and its entry must be skipped
        // without stopping the others.
        return it == store.end() ? std::nullopt : std::optional(it->second);
    };
    // The entries run in order, and a later one for the same product builds on the earlier result.
    // The last entry, 0 units of "avg" at 500, must not change the average.
    const std::function<void()> write = costUpdater(
            {{"avg", 10, core::UnitCost(200)}, {"empty", 4, core::UnitCost(250)}, {"nocost", 2, core::UnitCost(90)},
                    {"small", 1, core::UnitCost(104)}, {"round", 1, core::UnitCost(106)},
                    {"twice", 10, core::UnitCost(200)}, {"twice", 20, core::UnitCost(300)},
                    {"baht", 5, core::UnitCost(999)}, {"gone", 1, core::UnitCost(1)}, {"avg", 0, core::UnitCost(500)}},
            find, [&](const core::Product &p) {
                ++saves;
                store[p.id] = p;
            });
    EXPECT_EQ(saves, 0); // nothing written before the command is accepted
    write();
    // (10 × 100 + 10 × 200) / 20 = 150.
    EXPECT_EQ(store["avg"].cost.perUnit(), 150);
    // With no stock there is nothing to average, so the new cost is taken as it is.
    EXPECT_EQ(store["empty"].cost.perUnit(), 250);
    // A cost of 0 counts as unknown. Averaging it in would give (5 × 0 + 2 × 90) / 7, about 26,
    // instead of 90.
    EXPECT_EQ(store["nocost"].cost.perUnit(), 90);
    EXPECT_EQ(store["small"].cost.perUnit(), 100); // 100.36 moves by less than 0.5
    EXPECT_EQ(store["round"].cost.perUnit(), 101); // 100.55 rounds to 101
    EXPECT_EQ(store["twice"].cost.perUnit(), 225); // 150 after the first entry, then (150 × 20 + 300 × 20) / 40
    EXPECT_EQ(store["baht"].cost.perUnit(), 700);
}

} // namespace
