#include "data/shift/shift_book.h"

#include "data/repo_fixture.h"

using namespace repotest;

namespace {

class ShiftBookTest : public RepoTest
{
protected:
    Json shiftDoc(const QString &id)
    {
        return shop->documents().doc(QStringLiteral("shifts"), id).value_or(Json());
    }
    Json lock()
    {
        return shop->documents()
                .doc(QStringLiteral("meta"), QStringLiteral("shift_lock"))
                .value_or(Json());
    }
};

// Closing a shift writes its closing fields and frees the lock together: a lock that cannot be
// written leaves the shift open, so no device sees it closed while the lock still names it.
TEST_F(ShiftBookTest, ClosingWritesTheShiftAndFreesTheLockTogetherOrNeither)
{
    const data::ShiftBook book(*shop);
    const QString id = book.open({{"isOpen", true}, {"startCash", 50000.0}, {"openedBy", "Noy"}});
    shop->documents().setDoc(QStringLiteral("meta"), QStringLiteral("shift_lock"),
            {{"openShiftId", id.toStdString()}});
    book.setBranch(id, QStringLiteral("b1"));
    EXPECT_EQ(shiftDoc(id)["branchId"], "b1");

    exec("CREATE TRIGGER no_lock BEFORE UPDATE ON docs WHEN NEW.col = 'meta'"
         " BEGIN SELECT RAISE(ABORT, 'forced'); END");
    EXPECT_ANY_THROW(book.close(id, {{"isOpen", false}, {"endCash", 61000.0}, {"closedBy", "Keo"}}));
    EXPECT_EQ(shiftDoc(id)["isOpen"], true) << "the shift stays open with its lock";
    EXPECT_EQ(lock()["openShiftId"], id.toStdString());

    exec("DROP TRIGGER no_lock");
    book.close(id, {{"isOpen", false}, {"endCash", 61000.0}, {"closedBy", "Keo"}});
    const Json closed = shiftDoc(id);
    EXPECT_EQ(closed["isOpen"], false);
    EXPECT_EQ(closed["endCash"], 61000.0);
    EXPECT_EQ(closed["startCash"], 50000.0) << "the opening fields stay";
    EXPECT_EQ(closed["branchId"], "b1");
    EXPECT_TRUE(lock()["openShiftId"].is_null());
}

} // namespace
