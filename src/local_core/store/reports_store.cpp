#include "local_core/store/reports_store.h"

#include "base/clock.h"
#include "base/sqlite.h"
#include "local_core/savepoint.h"
#include "local_core/sql_values.h"

namespace local_core {

namespace {

using base::Json;


// The cashier key of an order row, read from its raw JSON; an undecodable raw_json reads as
// an empty map (the order then counts under the empty name) instead of failing the report.
#define VX_RAW(path)                                                                               \
  "(CASE WHEN json_valid(o.raw_json) THEN json_extract(o.raw_json, '" path "') END)"
#define VX_CASHIER_KEY                                                                             \
  "(CASE WHEN COALESCE(" VX_RAW("$.cashierId") ", '') != '' THEN 'id:' || " VX_RAW(                \
          "$.cashierId") " ELSE 'name:' || COALESCE(" VX_RAW("$.cashierName") ", '') END)"

} // namespace

Json ReportsStore::summary(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    auto &st = _db->cached("SELECT COUNT(*) FILTER (WHERE status != 'voided'),"
                           " COALESCE(SUM(final_amount) FILTER (WHERE status != 'voided'), 0),"
                           " COALESCE(SUM(cost) FILTER (WHERE status != 'voided'), 0),"
                           " COUNT(*) FILTER (WHERE status = 'voided'),"
                           " COUNT(*) FILTER (WHERE synced = 0)"
                           " FROM orders WHERE shop_id = ? AND date_ms >= ? AND date_ms <= ?");
    ResetOnExit reset(st);
    st.bindAll(shopId, fromMs, toMs);
    st.step();
    const qint64 bills = st.int64(0);
    const double sales = st.real(1);
    const double cost = st.real(2);
    return Json{{"bills", bills}, {"sales", base::jReal(sales)}, {"cost", base::jReal(cost)},
            {"voided", st.int64(3)}, {"unsynced", st.int64(4)},
            {"profit", base::jReal(sales - cost)},
            {"avgBill", base::jReal(bills > 0 ? sales / double(bills) : 0.0)}};
}

std::vector<Json> ReportsStore::salesByCashier(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    auto &st =
            _db->cached("SELECT cashier,"
                        " COUNT(*) FILTER (WHERE status != 'voided'),"
                        " COALESCE(SUM(final_amount) FILTER (WHERE status != 'voided'), 0),"
                        " COALESCE(SUM(CAST(COALESCE(discount, 0) AS REAL)) FILTER (WHERE status "
                        "!= 'voided'), 0),"
                        " COUNT(*) FILTER (WHERE status = 'voided'),"
                        " COALESCE(SUM(final_amount) FILTER (WHERE status = 'voided'), 0)"
                        " FROM (SELECT " VX_CASHIER_KEY " AS cashier, o.status AS status,"
                        "       o.final_amount AS final_amount, " VX_RAW(
                                "$.discount") " AS discount"
                                              "       FROM orders o WHERE o.shop_id = ? AND "
                                              "o.date_ms >= ? AND o.date_ms <= ?"
                                              "       AND o.status NOT IN ('pending', 'awaiting'))"
                                              " GROUP BY cashier ORDER BY 3 DESC, 2 DESC");
    struct Group
    {
        QString cashier;
        qint64 bills;
        double sales, discount;
        qint64 voided;
        double voidedAmount;
    };
    std::vector<Group> groups;
    {
        ResetOnExit reset(st);
        st.bindAll(shopId, fromMs, toMs);
        while (st.step())
            groups.push_back(
                    {st.text(0), st.int64(1), st.real(2), st.real(3), st.int64(4), st.real(5)});
    }

    // The name shown is the one of the cashier's newest order in the whole shop, so a renamed
    // cashier shows the current name over old periods too. One walk down the shop's orders,
    // newest first, finds the names of all groups and stops as soon as it has them.
    std::map<QString, QString> names;
    for (const Group &g : groups)
        names.emplace(g.cashier, QString());
    size_t missing = names.size();
    if (missing > 0) {
        auto &walk = _db->cached("SELECT " VX_CASHIER_KEY ", COALESCE(" VX_RAW(
                "$.cashierName") ", '')"
                                 " FROM orders o WHERE o.shop_id = ? ORDER BY o.date_ms DESC");
        ResetOnExit reset(walk);
        walk.bind(1, shopId);
        std::set<QString> found;
        while (missing > 0 && walk.step()) {
            const QString key = walk.text(0);
            const auto it = names.find(key);
            if (it == names.end() || !found.insert(key).second)
                continue;
            it->second = textOf(columnJson(walk, 1));
            --missing;
        }
    }

    std::vector<Json> out;
    for (const Group &g : groups) {
        out.push_back({{"cashier", g.cashier.toStdString()},
                {"name", names[g.cashier].toStdString()}, {"bills", g.bills},
                {"sales", base::jReal(g.sales)}, {"discount", base::jReal(g.discount)},
                {"voided", g.voided}, {"voidedAmount", base::jReal(g.voidedAmount)},
                {"avgBill", base::jReal(g.bills > 0 ? g.sales / double(g.bills) : 0.0)}});
    }
    return out;
}

std::vector<Json> ReportsStore::itemsByCashier(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    // The cashier key is read from each order's JSON once, not once per line.
    auto &st = _db->cached(
            "WITH sold AS MATERIALIZED (SELECT o.id AS id, " VX_CASHIER_KEY " AS cashier"
            "  FROM orders o WHERE o.shop_id = ? AND o.date_ms >= ? AND o.date_ms <= ?"
            "  AND o.status NOT IN ('voided', 'pending', 'awaiting'))"
            " SELECT sold.cashier, i.name, SUM(i.qty), SUM(i.qty * i.price)"
            " FROM sold JOIN order_items i ON i.order_id = sold.id"
            " GROUP BY sold.cashier, i.name ORDER BY sold.cashier ASC, 3 DESC, 4 DESC, i.name ASC");
    ResetOnExit reset(st);
    st.bindAll(shopId, fromMs, toMs);
    std::vector<Json> out;
    while (st.step()) {
        out.push_back({{"cashier", st.textStd(0)}, {"name", st.textStd(1)},
                {"qty", base::jReal(st.real(2))}, {"revenue", base::jReal(st.real(3))}});
    }
    return out;
}

std::vector<Json> ReportsStore::orderProductValues(const QString &shopId, qint64 fromMs, qint64 toMs)
{
    // The lines of one order arrive together, so they are summed per product here instead
    // of in a GROUP BY, which would sort every line of the period in a temporary tree.
    auto &st =
            _db->cached("SELECT o.id, o.final_amount, COALESCE(i.product_id, ''), i.qty * i.price"
                        " FROM orders o LEFT JOIN order_items i ON i.order_id = o.id"
                        " WHERE o.shop_id = ? AND o.date_ms >= ? AND o.date_ms <= ?"
                        " AND o.status NOT IN ('voided', 'pending', 'awaiting')");
    ResetOnExit reset(st);
    st.bindAll(shopId, fromMs, toMs);
    std::vector<Json> out;
    std::string current;
    size_t first = 0; // index in `out` of the current order's first row
    while (st.step()) {
        std::string id = st.textStd(0);
        if (id != current || out.empty()) {
            current = std::move(id);
            first = out.size();
        }
        const std::string product = st.textStd(2);
        const double value = st.isNull(3) ? 0.0 : st.real(3);
        auto row = std::find_if(out.begin() + qsizetype(first), out.end(),
                [&](const Json &r) { return r["product_id"] == product; });
        if (row == out.end()) {
            out.push_back({{"order_id", current}, {"final_amount", base::jReal(st.real(1))},
                    {"product_id", product}, {"value", base::jReal(value)}});
        } else {
            (*row)["value"] = base::jReal((*row)["value"].get<double>() + value);
        }
    }
    return out;
}

} // namespace local_core
