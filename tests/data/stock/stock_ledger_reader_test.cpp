// The stock ledger read from the store's rows against the same ledger read through the
// document facade's queries, over a month of awkward movements and products.

#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "support/money_values.h"
#include "core/stock/stock_ledger_view.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/orders/booking_fixture.h"
#include "data/stock/stock_ledger_reader.h"

#include <algorithm>

namespace {

using base::Json;

// The store's backend behind a face of its own, so the reader takes the facade's queries.
class LedgerFacadeOnly : public core::FsBackend
{
public:
    explicit LedgerFacadeOnly(std::shared_ptr<core::FsBackend> inner)
        : _inner(std::move(inner))
    { }
    std::optional<core::FsDoc> get(const QStringList &p) override { return _inner->get(p); }
    void set(const QStringList &p, const Json &d, core::FsSetMode m) override { _inner->set(p, d, m); }
    void update(const QStringList &p, const Json &d) override { _inner->update(p, d); }
    void remove(const QStringList &p) override { _inner->remove(p); }
    std::vector<core::FsDoc> list(const QStringList &p, const std::vector<core::FsFilter> &f,
            const std::optional<core::FsPlan> &plan) override
    {
        return _inner->list(p, f, plan);
    }
    QString newId(const QStringList &p, const std::optional<Json> &d) override { return _inner->newId(p, d); }
    std::unique_ptr<core::FsChangeFeed> changes(const QStringList &p) override { return _inner->changes(p); }
    void commit(const std::vector<core::FsWrite> &w) override { _inner->commit(w); }

private:
    std::shared_ptr<core::FsBackend> _inner;
};

class StockLedgerRead : public bookingtest::BookingTest
{
protected:
    void SetUp() override
    {
        BookingTest::SetUp();
        auto backend = std::make_shared<data::RepoFsBackend>(*device, finance);
        straight.useBackend(backend);
        facadeOnly.useBackend(std::make_shared<LedgerFacadeOnly>(backend));
    }
    void TearDown() override
    {
        straight.useBackend(nullptr);
        facadeOnly.useBackend(nullptr);
    }

    // A movement body stored as it is, as another version or a damaged sync may have left it.
    void storeBody(const QString &id, const std::string &body)
    {
        base::Statement st(store().database().handle(),
                "INSERT INTO docs (shop_id, col, id, json, updated_ms, deleted)"
                " VALUES ('s1', 'stock_movements', ?, ?, 0, 0)");
        st.bindAll(id, body);
        st.run();
    }
    void move(const QString &id, const char *productId, qint64 change, const Json &date,
            const char *note)
    {
        Json m{{"productId", productId}, {"productName", std::string("moved ") + productId},
                {"quantityChange", change}, {"reason", "ຂາຍອອກ (Sale)"}, {"userId", note}};
        if (!date.is_discarded())
            m["date"] = date;
        shop->documents().setDoc(QStringLiteral("stock_movements"), id, m);
    }

    // Everything a ledger shows and keeps, as text.
    static QStringList textOf(const core::StockLedgerResult &r)
    {
        QStringList out;
        out << QStringLiteral("truncated %1").arg(r.truncated);
        QStringList ids(r.movementIds.cbegin(), r.movementIds.cend());
        std::sort(ids.begin(), ids.end());
        out << ids.join(u',');
        for (const core::StockLedgerRow &row : r.rows) {
            out << QStringLiteral("%1|%2|%3|%4|%5|o%6 r%7 s%8 a%9 w%10 c%11 est%12")
                            .arg(row.name, row.category, row.unit)
                            .arg(row.cost.perUnit())
                            .arg(row.isIngredient)
                            .arg(row.opening)
                            .arg(row.receive)
                            .arg(row.sale)
                            .arg(row.adjust)
                            .arg(row.waste)
                            .arg(row.closing ? QString::number(*row.closing) : QStringLiteral("-"))
                            .arg(row.openingEstimated);
            for (const core::StockMoveEntry &m : row.moves)
                out << QStringLiteral("  %1 %2 %3 %4 %5 %6")
                                .arg(m.date.toIso(), m.productId, m.productName, m.userId, m.supplier)
                                .arg(m.quantityChange);
        }
        return out;
    }
    QStringList ledgerText(core::FirebaseFirestore &docs, bool includeIngredients)
    {
        const core::StockLedgerRange march = core::pickedLedgerRange(QDate(2025, 3, 1), QDate(2025, 3, 31));
        return textOf(testsupport::run(
                data::StockLedgerReader(docs, finance).load(QStringLiteral("s1"), march, includeIngredients)));
    }

    core::ShopFinance finance; // kip
    core::FirebaseFirestore straight;
    core::FirebaseFirestore facadeOnly;
};

TEST_F(StockLedgerRead, StoreRowsGiveTheFacadesLedger)
{
    core::Product zed = tracked("zed", "Zed", 9);
    zed.cost = core::UnitCost(1250.5);
    shop->catalogue().saveProduct(zed);
    shop->catalogue().saveProduct(tracked("apple", "Apple", 20));
    shop->catalogue().saveProduct(tracked("Apple2", "Apple", 7)); // same name: list order decides
    shop->catalogue().saveProduct(ingredient("milk", "ນົມ", 40));
    core::Product shirt(QStringLiteral("shirt"), QStringLiteral("ເສື້ອ"), testmoney::kip(90000), QStringLiteral("ເຄື່ອງນຸ່ງ"), {});
    shirt.variants = {
            core::ProductVariant(QStringLiteral("M"), QStringLiteral("ແດງ"), 3, {}, {}, {}),
            core::ProductVariant(QStringLiteral("L"), QStringLiteral("ດຳ"), 4, {}, {}, {})};
    shop->catalogue().saveProduct(shirt);
    shop->catalogue().saveProduct(core::Product(QStringLiteral("free"), QStringLiteral("Untracked"), testmoney::kip(5000),
            QStringLiteral("Drink"), {}));
    shop->catalogue().saveProduct(tracked("gone", "Gone", 5));

    const Json none = Json::value_t::discarded;
    // Vientiane month edges, one microsecond apart.
    move(QStringLiteral("e1"), "apple", 1, "2025-02-28T23:59:59.999999", "before March");
    move(QStringLiteral("e2"), "apple", 2, "2025-03-01T00:00:00.000000", "March's first moment");
    move(QStringLiteral("e3"), "apple", -1, "2025-03-31T23:59:59.999999", "March's last moment");
    move(QStringLiteral("e4"), "apple", 5, "2025-04-01T00:00:00", "after March");
    // One moment for several movements, with ids that sort apart in bytes and in UTF-16.
    for (const char *id : {"t\xee\x80\x80", "t\xf0\x9f\x98\x80", "tB", "ta"})
        move(QString::fromUtf8(id), "zed", -1, "2025-03-15T12:00:00.000", id);
    // Other shapes of date: other kinds never meet the month's text bounds.
    move(QStringLiteral("d1"), "zed", 1, "2025-03-10", "bare day");
    move(QStringLiteral("d2"), "zed", 1, "2025-03-10 08:30:00,5", "space and comma");
    move(QStringLiteral("d3"), "zed", 1, "2025-03-10T08:30:00+07:00", "zoned");
    move(QStringLiteral("d4"), "zed", 1, Json{{"__ts", 1741564800000}}, "a time");
    move(QStringLiteral("d5"), "zed", 1, 20250310, "a number");
    move(QStringLiteral("d6"), "zed", 1, none, "no date");
    move(QStringLiteral("d7"), "zed", 1, "2025-03-\xe0\xba\xa1", "Lao past every digit");
    move(QStringLiteral("d8"), "zed", 1, "2025-03-1\xee\x80\x80", "U+E000");
    move(QStringLiteral("d9"), "zed", 1, "2025-03-15T25:00:00", "no such hour");
    // Movements of an ingredient, of an untracked product, of one deleted since, and of
    // variants; a stored time inside a field and an escaped character.
    move(QStringLiteral("m1"), "milk", -3, "2025-03-05T09:00:00.000", "milk");
    move(QStringLiteral("m2"), "free", 4, "2025-03-05T09:00:01.000", "untracked");
    move(QStringLiteral("m3"), "gone", -2, "2025-03-06T10:00:00.000", "deleted since");
    move(QStringLiteral("m4"), "shirt", -1, "2025-03-07T11:00:00.000", "variant");
    storeBody(QStringLiteral("m5"),
            R"({"productId":"shirt","quantityChange":2,"newStock":9,"supplier":{"__ts":5},)"
            R"("userId":"\u0e84\u0eb1\u0e87","date":"2025-03-08T10:00:00.000"})");
    shop->catalogue().deleteProduct(QStringLiteral("gone"));
    // Unreadable movements: a body that is no JSON, one nested past the reader's depth, one
    // without a product.
    storeBody(QStringLiteral("u1"), "{\"date\":\"2025-03-09T10:00:00\",");
    storeBody(QStringLiteral("u2"),
            std::string(R"({"productId":"zed","date":"2025-03-09T10:00:00","deep":)") + std::string(70, '[')
                    + std::string(70, ']') + "}");
    storeBody(QStringLiteral("u3"), R"({"date":"2025-03-09T10:00:00","quantityChange":1})");

    for (const bool ingredients : {true, false}) {
        SCOPED_TRACE(ingredients ? "with ingredients" : "without ingredients");
        const QStringList fromRows = ledgerText(straight, ingredients);
        EXPECT_EQ(fromRows, ledgerText(facadeOnly, ingredients));
        EXPECT_TRUE(fromRows.contains(QStringLiteral("truncated 0")));
    }
    // The edges as the month holds them: its first and last moments in, the moments beside
    // them out; the deleted product's row named from its movement.
    const QStringList shown = ledgerText(straight, true);
    const auto holds = [&shown](const char *note) {
        return std::any_of(shown.begin(), shown.end(),
                [note](const QString &line) { return line.contains(QString::fromUtf8(note)); });
    };
    EXPECT_TRUE(holds("March's first moment"));
    EXPECT_TRUE(holds("March's last moment"));
    EXPECT_FALSE(holds("before March"));
    EXPECT_FALSE(holds("after March"));
    EXPECT_TRUE(holds("moved gone||"));
}

TEST_F(StockLedgerRead, AMonthPastTheLimitIsCutWhereTheFacadeCutsIt)
{
    shop->catalogue().saveProduct(tracked("apple", "Apple", 20));
    const int limit = data::StockLedgerReader::movementLimit;
    // The limit falls inside the last moment, after the third of its ids in UTF-16 order,
    // where the bytes' order keeps another.
    exec("BEGIN");
    for (int i = 0; i < limit - 3; ++i)
        storeBody(QStringLiteral("f%1").arg(i, 5, 10, QLatin1Char('0')),
                Json{{"productId", "apple"}, {"quantityChange", 1}, {"userId", "filler"},
                        {"date", QStringLiteral("2025-03-%1T10:00:00.000")
                                         .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                         .toStdString()}}
                        .dump());
    exec("COMMIT");
    for (const char *id : {"z\xee\x80\x80", "z\xf0\x9f\x98\x80", "zB", "za"})
        move(QString::fromUtf8(id), "apple", -1, "2025-03-30T12:00:00.000", id);
    const QStringList fromRows = ledgerText(straight, true);
    EXPECT_EQ(fromRows, ledgerText(facadeOnly, true));
    EXPECT_TRUE(fromRows.contains(QStringLiteral("truncated 1")));
}

} // namespace
