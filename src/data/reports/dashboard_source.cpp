/*
 * Reads come straight from the local repository and return plain values, while the profit shares
 * go through the document facade and are awaited. The lists tolerate damaged documents: a bad bill
 * is logged and skipped, a missing balance adds nothing, and a branch without a name is still
 * returned. `watch` tells the caller which collection changed, so only the list concerned needs
 * reading again.
 */
#include "data/reports/dashboard_source.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/json_reader.h"
#include "base/log.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "data/expenses/expense_book.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "local_core/order_filter.h"
#include "local_core/store/orders_store.h"

#include <nlohmann/json.hpp>

namespace data {

DashboardSource::DashboardSource(
        PosRepository &repo, core::FirebaseFirestore &docs, const base::Clock &clock, QString shopId)
    : _repo(repo)
    , _docs(docs)
    , _clock(clock)
    , _shopId(std::move(shopId))
{ }

QList<core::Order> DashboardSource::orders(
        qint64 startMs, qint64 endMs, const QString &currency) const
{
    local_core::OrderFilter filter;
    filter.fromMs = startMs;
    filter.toMs = endMs;
    filter.ascending = false;
    filter.limit = kListed;
    // Bills still pending or awaiting their payment are never listed: read on past them, so a
    // full list holds kListed listable bills rather than fewer.
    std::vector<base::Json> listable;
    // Suppose the first page has 50 rows, 3 of them pending: 47 are kept, the next page starts
    // behind row 50, and reading stops at its third listable bill.
    while (int(listable.size()) < kListed) {
        const std::vector<base::Json> page = _repo.orders().orderDocs(filter);
        for (const base::Json &doc : page) {
            const QString status = base::jAnyText(doc, "status");
            if (status == u"pending" || status == u"awaiting")
                continue;
            listable.push_back(doc);
            if (int(listable.size()) == kListed)
                break;
        }
        // A page shorter than the limit is the last one; without this test a period with fewer
        // than 50 listable bills would keep the loop going.
        if (int(page.size()) < filter.limit || page.empty())
            break;
        // Taken from the last row read, even if that row was skipped. Continuing from the last
        // listed bill would read the pending rows behind it again.
        const base::Json &last = page.back();
        filter.after = local_core::OrderPosition{
                base::jTruncated(last, "dateMs").value_or(0), base::jAnyText(last, "id")};
    }
    QList<core::Order> out;
    // Parsing comes after the list is filled, and an unreadable bill is not replaced: 50 listable
    // documents with one unreadable give 49 orders.
    for (const base::Json &doc : listable) {
        try {
            core::Order o = core::Order::fromJson(
                    local_core::OrdersStore::stripOrderImages(doc), currency, _clock);
            const auto docId = doc.find("id");
            if (o.id.isEmpty() && docId != doc.end() && docId->is_string())
                o.id = QString::fromStdString(docId->get<std::string>());
            out.append(std::move(o));
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("dashboard: unreadable bill left out: ") + base::errorText(e));
        }
    }
    return out;
}

QList<core::Expense> DashboardSource::expenses(const QString &currency) const
{
    QList<core::Expense> out;
    for (const core::ExpenseRow &row : ExpenseBook(_repo, _clock).rows(currency)) {
        core::Expense e = row.expense;
        // The document's id replaces whatever id the expense carries, so a later change addresses
        // the right document.
        e.id = row.docId;
        out.append(std::move(e));
    }
    return out;
}

base::Money DashboardSource::outstanding(const QString &currency) const
{
    base::Money sum = core::shopMoney(0, currency);
    for (const base::Json &m : _repo.documents().docs(QStringLiteral("members"))) {
        const auto b = m.find("balance");
        // A member whose balance is absent or not a number is passed over. Each balance becomes
        // money before it is added, so the sum matches the balances shown one by one.
        if (b != m.end() && b->is_number())
            sum += core::shopMoney(b->get<double>(), currency);
    }
    return sum;
}

std::vector<BranchEntry> DashboardSource::branches() const
{
    std::vector<BranchEntry> out;
    for (const base::Json &b : _repo.documents().docs(QStringLiteral("branches"))) {
        const auto id = b.find("id");
        const auto name = b.find("name");
        // A missing or non-text id or name becomes an empty string; the branch keeps its place in
        // the list.
        out.push_back({id != b.end() && id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString(),
                name != b.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : QString()});
    }
    return out;
}

QMetaObject::Connection DashboardSource::watch(QObject *context, std::function<void(const QString &)> fn) const
{
    return _repo.documents().changes(context, [fn = std::move(fn)](const QString &collection) {
        // The stream reports other collections too; the filter keeps unrelated writes from causing
        // a reload of the dashboard.
        if (collection == u"orders" || collection == u"expenses" || collection == u"members"
                || collection == u"branches")
            fn(collection);
    });
}

QCoro::Task<std::optional<QList<core::ProfitShare>>> DashboardSource::loadProfitShares()
{
    core::FirebaseFirestore &docs = _docs;
    const core::DocumentSnapshot snap = co_await docs.collection(QStringLiteral("shops")).doc(_shopId).get();
    if (!snap.exists())
        co_return std::nullopt;
    const base::Json data = snap.data();
    const auto it = data.find("profitShares");
    // No shop document and no `profitShares` member both give none, which a caller can tell from a
    // stored list that is empty.
    if (it == data.end())
        co_return std::nullopt;
    co_return core::profitSharesFromJson(*it);
}

QCoro::Task<> DashboardSource::saveProfitShares(QList<core::ProfitShare> shares)
{
    core::FirebaseFirestore &docs = _docs;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
    data["profitShares"] = core::profitSharesToJson(shares);
    // Merging leaves the shop document's other members in place; a plain set would replace the
    // whole document with this one list.
    co_await docs.collection(QStringLiteral("shops")).doc(_shopId).set(std::move(data), core::SetOptions::merged());
}

} // namespace data
