/*
 * Checks the plain value types of synchronisation with no database or server: a cursor text is
 * split into its time and id and written back, and the push, pull and failure records are turned
 * into text. The texts are compared whole, so a change of wording or separator fails here.
 */
#include "local_core/sync/pull_report.h"
#include "local_core/sync/sync_cursor.h"
#include "local_core/sync/sync_failure.h"
#include "local_core/sync/sync_report.h"

#include <gtest/gtest.h>

using namespace local_core;

namespace {

QString q(const char *s)
{
    return QString::fromUtf8(s);
}

TEST(SyncCursor, SplitsAtTheLastBar)
{
    struct Case
    {
        std::optional<QString> text;
        bool some;
        const char *updated;
        const char *id;
    };
    const Case cases[] = {
            {q("2025-01-01 10:00:00.000Z|rec1"), true, "2025-01-01 10:00:00.000Z", "rec1"},
            {q("a|b|c"), true, "a|b", "c"},
            {q("no-bar"), true, "no-bar", ""},
            {q("|x"), true, "", "x"},
            {q(""), false, "", ""},
            {std::nullopt, false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.value_or(q("<null>")).toStdString());
        const auto parsed = SyncCursor::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.some);
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->updated, q(c.updated));
        EXPECT_EQ(parsed->id, q(c.id));
        // The round trip is checked only for text that had a bar; "no-bar" parses to an empty id
        // and is left out.
        if (c.text->contains(QLatin1Char('|')))
            EXPECT_EQ(parsed->text(), *c.text);
    }
}

TEST(SyncRecords, TextForms)
{
    EXPECT_EQ((SyncReport{3, 1, 0, false, std::nullopt}).text(), q("ສົ່ງ 3 · ລົ້ມ 1 · ຄ້າງ 0"));
    EXPECT_EQ((SyncReport{0, 1, 2, true, q("offline")}).text(),
            q("ສົ່ງ 0 · ລົ້ມ 1 · ຄ້າງ 2 · ຢຸດກາງທາງ: offline"));
    // The third number, 3, appears in neither pull text, and the stop reason is added only when
    // there is a message.
    EXPECT_EQ((PullReport{5, 1, 3, std::nullopt, false}).text(), q("ດຶງລົງ 5 · ຂ້າມ 1"));
    EXPECT_EQ((PullReport{5, 1, 3, q("503"), false}).text(), q("ດຶງລົງ 5 · ຂ້າມ 1 · ຢຸດ: 503"));

    const SyncFailure f(SyncFailureKind::permanent, q("400: bad"));
    EXPECT_EQ(f.text(), q("permanent: 400: bad"));
    EXPECT_FALSE(f.isRetryable());
    EXPECT_EQ(SyncFailure::kindText(SyncFailureKind::retryable), q("SyncFailureKind.retryable"));
}

} // namespace
