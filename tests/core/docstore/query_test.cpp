/*
 * Checks filters, orders, limits, counts and paging of queries over the in-memory backend. The
 * tests fill shops/A/orders through put(), build a query from orders() and mostly compare the list
 * of ids it returns, so a wrong order fails just like a missing document. SetUp installs the
 * backend with the plan mode given as the test parameter. Results must not depend on that mode;
 * only the number of documents the backend listed may differ.
 */
#include "core/docstore/query/aggregate_query.h"
#include "core/docstore/collection_reference.h"
#include "core/docstore/query/query_snapshot.h"
#include "core/docstore/timestamp.h"

#include <algorithm>

#include "facade_fixture.h"

namespace {

using base::Json;
using Plan = core::MemoryFsBackend::PlanUse;

// Every query test runs twice: once over a backend that lists whole collections and once
// over one that answers planned lists with a single page, which must give the same results.
class FacadeQuery : public testing::TestWithParam<Plan>, protected facadetest::FacadeFixture
{
protected:
    // TestWithParam already brings in testing::Test, so the class builds on FacadeFixture rather
    // than FacadeTest and has to install and remove the backend itself.
    void SetUp() override { install(GetParam()); }
    void TearDown() override { uninstall(); }

    core::CollectionReference orders() { return fs().collection(QStringLiteral("shops/A/orders")); }
    static QStringList ids(const core::QuerySnapshot &s)
    {
        QStringList out;
        for (const auto &d : s.docs())
            out.append(d.id());
        return out;
    }
    // Inside the tests this name hides testsupport::run, which is why they qualify the latter when
    // they need the snapshot or count itself.
    QStringList run(const core::Query &q) { return ids(testsupport::run(q.get())); }
};

TEST_P(FacadeQuery, RangeFilterOrdersByItsFieldAndDropsDocumentsWithoutIt)
{
    // d and a share the time 30 and d is written first, so the expected a before d shows that ties
    // go by id and not by insertion.
    put("shops/A/orders", "d", Json::parse(R"({"dateMs":30})"));
    put("shops/A/orders", "b", Json::parse(R"({"dateMs":10})"));
    put("shops/A/orders", "a", Json::parse(R"({"dateMs":30})"));
    put("shops/A/orders", "c", Json::parse(R"({"dateMs":5})"));
    put("shops/A/orders", "e", Json::parse(R"({"status":"paid"})"));
    put("shops/A/orders", "f",
            Json::parse(R"({"dateMs":"20"})")); // text never meets a number bound
    // Null is a value the field holds, so g takes part in an order by dateMs but fails each
    // numeric bound.
    put("shops/A/orders", "g", Json::parse(R"({"dateMs":null})"));

    EXPECT_EQ(run(orders().where("dateMs", {.isGreaterThanOrEqualTo = 10})),
            QStringList({"b", "a", "d"}));
    // The lower bound is strict, so c with exactly 5 is left out, while a and d at exactly 30 stay
    // in.
    EXPECT_EQ(run(orders().where("dateMs", {.isLessThanOrEqualTo = 30, .isGreaterThan = 5})),
            QStringList({"b", "a", "d"}));
    // Descending ties go by descending id.
    EXPECT_EQ(run(orders().where("dateMs", {.isGreaterThanOrEqualTo = 10})
                              .orderBy("dateMs", core::Query::Direction::Descending)),
            QStringList({"d", "a", "b"}));
    // An explicit order also drops documents without the field; none sorts first.
    EXPECT_EQ(run(orders().orderBy("dateMs")), QStringList({"g", "c", "b", "a", "d", "f"}));
}

TEST_P(FacadeQuery, EqualityIsKindStrictAndNeedsTheField)
{
    put("shops/A/orders", "p1", Json::parse(R"({"status":"pending","memberId":null})"));
    put("shops/A/orders", "p2", Json::parse(R"({"status":"1"})"));
    put("shops/A/orders", "p3", Json::parse(R"({"status":1,"memberId":"M1"})"));
    put("shops/A/orders", "p4", Json::parse(R"({"total":5})"));

    EXPECT_EQ(run(orders().where("status", {.isEqualTo = "pending"})), QStringList({"p1"}));
    // The text "1" matches p2 only. p3 holds the number 1, which is another kind.
    EXPECT_EQ(run(orders().where("status", {.isEqualTo = "1"})), QStringList({"p2"}));
    // Here null is a real filter: it finds p1, which holds null, but not p2 and p4, which lack the
    // field.
    EXPECT_EQ(run(orders().where("memberId", {.isEqualTo = nullptr})), QStringList({"p1"}));
    // A null range bound adds no filter.
    const auto unbounded = orders().where("status", {.isGreaterThan = nullptr});
    EXPECT_TRUE(unbounded.filters().empty());
    EXPECT_EQ(run(unbounded).size(), 4);
}

TEST_P(FacadeQuery, TimesCompareOnlyWithTimes)
{
    put("shops/A/orders", "t1", Json{{"at", core::Timestamp(10)}});
    put("shops/A/orders", "t2", Json{{"at", core::Timestamp(3)}});
    put("shops/A/orders", "n1", Json{{"at", 10}});
    EXPECT_EQ(run(orders().where("at", {.isGreaterThan = core::Timestamp(1)})),
            QStringList({"t2", "t1"}));
    // Times rank after numbers when values are ordered, yet a range filter stays within the kind
    // of its bound. So the bound 1 finds n1 and neither of the times.
    EXPECT_EQ(run(orders().where("at", {.isGreaterThan = 1})), QStringList({"n1"}));
    EXPECT_EQ(run(orders().where("at", {.isEqualTo = core::Timestamp(10)})), QStringList({"t1"}));
}

TEST_P(FacadeQuery, LimitsAndCounts)
{
    for (int i = 0; i < 10; ++i)
        put("shops/A/orders", QStringLiteral("o%1").arg(i),
                Json{{"dateMs", i}, {"status", i < 8 ? "paid" : "void"}});
    EXPECT_EQ(run(orders().orderBy("dateMs").limit(50)).size(), 10);
    // A limit of 0 means no documents, not an unlimited query.
    EXPECT_TRUE(run(orders().orderBy("dateMs").limit(0)).isEmpty());
    EXPECT_TRUE(run(orders().limit(0)).isEmpty());

    const auto paid = orders().where("status", {.isEqualTo = "paid"});
    // A count respects the limit: 5, although eight orders are paid.
    EXPECT_EQ(testsupport::run(paid.limit(5).count().get()).count(), 5);
    EXPECT_EQ(testsupport::run(paid.count().get()).count(), 8);

    // A planned page with filters the store applies itself is cut to the limit there.
    run(orders().where("dateMs", {.isGreaterThanOrEqualTo = 2}).orderBy("dateMs").limit(3));
    // Eight orders have a time of 2 or more. The planning backend returns just the page of 3,
    // while the other one lists all 10 and leaves filtering and cutting to the layer above it.
    EXPECT_EQ(backend->lastListSize(), GetParam() == Plan::Apply ? 3 : 10);
}

TEST_P(FacadeQuery, PagesNeitherOverlapNorSkipOverRepeatedValues)
{
    // 400 orders over only 7 distinct times, written in a scrambled order.
    QStringList expected;
    for (int i = 0; i < 400; ++i) {
        // 173 and 400 share no factor, so n takes each value from 0 to 399 exactly once.
        const int n = (i * 173) % 400;
        // Padding to three digits makes the text order of the ids match their numeric order, which
        // the tie rule relies on.
        const QString id = QStringLiteral("POS-%1").arg(n, 3, 10, QLatin1Char('0'));
        put("shops/A/orders", id, Json{{"dateMs", 1000 + n % 7}});
    }
    for (int t = 0; t < 7; ++t)
        for (int n = 0; n < 400; ++n)
            if (n % 7 == t)
                expected.append(QStringLiteral("POS-%1").arg(n, 3, 10, QLatin1Char('0')));
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        // mid(4) skips "POS-", and the rest modulo 7 gives back the time the order was stored
        // with.
        const int ta = a.mid(4).toInt() % 7, tb = b.mid(4).toInt() % 7;
        return ta != tb ? ta < tb : a < b;
    });

    for (const auto direction :
            {core::Query::Direction::Ascending, core::Query::Direction::Descending}) {
        SCOPED_TRACE(int(direction));
        // Each time is shared by 57 or 58 orders, so pages of 150 end in the middle of a run.
        // Ascending, the first page stops inside the third run, which starts at position 115. A
        // cursor on the time alone would then skip or repeat orders.
        const auto base = orders().orderBy("dateMs", direction).limit(150);
        QStringList seen;
        core::QuerySnapshot page = testsupport::run(base.get());
        int pages = 0;
        while (!page.isEmpty()) {
            ++pages;
            seen += ids(page);
            // The cursor is the last document of the current page, applied to the same base query
            // so that order and limit stay equal.
            page = testsupport::run(base.startAfterDocument(page.docs().back()).get());
        }
        // Descending order turns around the ids within equal times too, so the whole list can
        // simply be reversed.
        QStringList want = expected;
        if (direction == core::Query::Direction::Descending)
            std::reverse(want.begin(), want.end());
        // 150, 150 and 100 orders. The fourth query comes back empty, ends the loop and is not
        // counted.
        EXPECT_EQ(pages, 3);
        EXPECT_EQ(seen, want);
    }
}

TEST_P(FacadeQuery, TwoOrdersAndNestedFields)
{
    put("shops/A/orders", "x", Json::parse(R"({"table":{"zone":"B"},"dateMs":1})"));
    put("shops/A/orders", "y", Json::parse(R"({"table":{"zone":"A"},"dateMs":2})"));
    put("shops/A/orders", "z", Json::parse(R"({"table":{"zone":"A"},"dateMs":1})"));
    // The table of w is plain text, so table.zone does not exist there and the order drops the
    // document.
    put("shops/A/orders", "w", Json::parse(R"({"table":"T1","dateMs":1})"));
    // y and z are both in zone A, and the descending second order puts y with 2 before z with 1.
    EXPECT_EQ(run(orders().orderBy("table.zone")
                              .orderBy("dateMs", core::Query::Direction::Descending)),
            QStringList({"y", "z", "x"}));
    EXPECT_EQ(run(orders().where("table.zone", {.isEqualTo = "A"})), QStringList({"y", "z"}));
}

TEST_P(FacadeQuery, ResultsCarryReferencesUnderTheQueryPath)
{
    put("shops/A/orders", "X", Json::parse(R"({"total":1})"));
    const auto snap = testsupport::run(orders().get());
    ASSERT_EQ(snap.size(), 1);
    // The reference is built from the queried collection path plus the document's id, so it can be
    // used for further reads and writes.
    EXPECT_EQ(snap.docs()[0].reference().path(), QStringLiteral("shops/A/orders/X"));
    EXPECT_EQ(snap.docs()[0].data(), Json::parse(R"({"total":1})"));
}

// The TEST_P bodies run only for the values listed here. GoogleTest allows just letters, digits
// and underscores in the name suffixes.
INSTANTIATE_TEST_SUITE_P(
        Backends, FacadeQuery, testing::Values(Plan::Ignore, Plan::Apply), [](const auto &info) {
            return std::string(info.param == Plan::Apply ? "PlannedPages" : "WholeLists");
        });

} // namespace
