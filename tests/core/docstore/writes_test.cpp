/*
 * Checks writes through document references, collections and batches by reading the stored JSON
 * back afterwards. Operations are driven to completion with testsupport::run, which also brings
 * their errors out as exceptions that the tests can catch. A batch only queues its operations
 * until commit, then applies them in order as one change or not at all, and can be committed once.
 * It is also bound to a single facade, so documents from two stores cannot be mixed.
 */
#include "core/docstore/argument_error.h"
#include "core/docstore/collection_reference.h"
#include "core/docstore/field_value.h"
#include "core/docstore/firebase_exception.h"
#include "core/docstore/watch/query_watch.h"
#include "core/docstore/state_error.h"

#include "facade_fixture.h"

namespace {

using base::Json;
using facadetest::messageOf;

class FacadeWrites : public facadetest::FacadeTest
{
protected:
    core::DocumentReference member(const QString &id)
    {
        return fs().collection(QStringLiteral("shops/A/members")).doc(id);
    }
    // Gives a null Json for a missing document, which the batch test relies on to show that
    // nothing was written yet.
    Json read(const core::DocumentReference &ref) { return testsupport::run(ref.get()).data(); }
};

TEST_F(FacadeWrites, SetReplacesOrMergesAndUpdateReachesNestedFields)
{
    const auto m = member(QStringLiteral("M1"));
    testsupport::run(
            m.set(Json::parse(R"({"name":"Noy","phone":"020","tier":{"level":1,"since":5}})")));
    // Merging touches only the keys it is given, so name and tier survive the new phone.
    testsupport::run(m.set(Json{{"phone", "030"}}, core::SetOptions::merged()));
    EXPECT_EQ(read(m), Json::parse(R"({"name":"Noy","phone":"030","tier":{"level":1,"since":5}})"));

    // A dotted key reaches into the map: level changes and note is added while since stays 5.
    // Passing a whole tier object is a different case that this test does not cover.
    testsupport::run(m.update(Json::parse(R"({"tier.level":2,"tier.note":"gold"})")));
    EXPECT_EQ(read(m)["tier"], Json::parse(R"({"level":2,"since":5,"note":"gold"})"));

    // Without the merge option the document is replaced, so phone and tier disappear.
    testsupport::run(m.set(Json{{"name", "Kham"}}));
    EXPECT_EQ(read(m), Json::parse(R"({"name":"Kham"})"));

    testsupport::run(m.remove());
    EXPECT_FALSE(testsupport::run(m.get()).exists());
    testsupport::run(m.remove()); // a missing document is no error
}

TEST_F(FacadeWrites, SentinelsResolveOnWrite)
{
    // Pins the time, so the value that serverTimestamp resolves to can be written out in the
    // expected JSON.
    clock.setNowMs(1735689600000);
    const auto m = member(QStringLiteral("M1"));
    testsupport::run(m.set(Json{{"points", 10}, {"tags", Json::array({2})}}));
    Json change = Json::object();
    change["points"] = core::FieldValue::increment(5);
    // The union with [1,1,2] is applied to the stored [2]: 2 is already there and 1 is added once
    // in spite of being given twice, which leaves [2,1].
    change["tags"] = core::FieldValue::arrayUnion(Json::array({1, 1, 2}));
    change["seenAt"] = core::FieldValue::serverTimestamp();
    // Neither stats nor visits exists yet, so the parent map is created and the count starts from
    // zero.
    change["stats.visits"] = core::FieldValue::increment(1);
    testsupport::run(m.update(change));
    EXPECT_EQ(read(m),
            Json::parse(
                    R"({"points":15,"tags":[2,1],"seenAt":{"__ts":1735689600000},"stats":{"visits":1}})"));

    // A failing increment writes nothing.
    Json bad = Json::object();
    // The increment is aimed at name, which the next line stores as text, so there is no number to
    // add to.
    bad["name"] = core::FieldValue::increment(1);
    testsupport::run(m.update(Json{{"name", "Noy"}}));
    EXPECT_THROW(testsupport::run(m.update(bad)), base::Error);
    EXPECT_EQ(read(m)["name"], Json("Noy"));
}

TEST_F(FacadeWrites, UpdateOfAMissingDocumentIsNotFound)
{
    // Caught by hand instead of with EXPECT_THROW because several parts of the exception are
    // checked.
    try {
        testsupport::run(member(QStringLiteral("M9")).update(Json{{"name", "x"}}));
        FAIL() << "update of a missing document succeeded";
    } catch (const core::FirebaseException &e) {
        EXPECT_EQ(e.plugin(), QStringLiteral("local"));
        EXPECT_EQ(e.code(), QStringLiteral("not-found"));
        EXPECT_EQ(e.message(), QStringLiteral("[local/not-found] ບໍ່ພົບເອກະສານ shops/A/members/M9"));
        EXPECT_EQ(base::errorText(e), e.message());
    }
    // The failed update must not have created the document as a side effect.
    EXPECT_FALSE(testsupport::run(member(QStringLiteral("M9")).get()).exists());
}

TEST_F(FacadeWrites, AddTakesANewIdAndWritesTheData)
{
    const auto col = fs().collection(QStringLiteral("shops/A/members"));
    const auto a = testsupport::run(col.add(Json{{"name", "A"}}));
    const auto b = testsupport::run(col.add(Json{{"name", "B"}}));
    EXPECT_NE(a.id(), b.id());
    // The new reference is the collection path plus one id, so its first three segments are shops,
    // A and members.
    EXPECT_EQ(a.segments().mid(0, 3), col.segments());
    EXPECT_EQ(read(b), Json::parse(R"({"name":"B"})"));
    // An array is not a map of fields, so it cannot become a document.
    EXPECT_THROW(testsupport::run(col.add(Json::array())), base::Error);
}

TEST_F(FacadeWrites, ABatchAppliesAllOrNothingAndCommitsOnce)
{
    testsupport::run(member(QStringLiteral("M2")).set(Json{{"name", "keep"}}));
    auto batch = fs().batch();
    batch.set(member(QStringLiteral("M1")), Json{{"name", "new"}});
    // M9 does not exist, so this operation fails the commit. It stands between two valid ones,
    // which shows that neither the earlier set nor the later remove takes effect.
    batch.update(member(QStringLiteral("M9")), Json{{"name", "x"}});
    batch.remove(member(QStringLiteral("M2")));
    EXPECT_EQ(read(member(QStringLiteral("M1"))), Json()); // nothing before commit

    EXPECT_EQ(messageOf<core::FirebaseException>([&] { testsupport::run(batch.commit()); }),
            QStringLiteral("[local/not-found] ບໍ່ພົບເອກະສານ shops/A/members/M9"));
    EXPECT_FALSE(testsupport::run(member(QStringLiteral("M1")).get()).exists());
    EXPECT_TRUE(testsupport::run(member(QStringLiteral("M2")).get()).exists());
    // A failed commit uses the batch up as well; trying again means building a new one.
    EXPECT_TRUE(batch.isCommitted());
    EXPECT_EQ(messageOf<core::StateError>([&] { testsupport::run(batch.commit()); }),
            QStringLiteral("batch ນີ້ commit ໄປແລ້ວ"));
}

TEST_F(FacadeWrites, ASuccessfulBatchIsOneChangeForListeners)
{
    QObject context;
    int emissions = 0;
    auto l = fs().collection(QStringLiteral("shops/A/members"))
                     .snapshots()
                     ->listen(&context, [&emissions](const core::QuerySnapshot &) { ++emissions; });
    // Lets the first value through, so that the batch accounts for exactly one further emission.
    testsupport::spin();
    ASSERT_EQ(emissions, 1);

    auto batch = fs().batch();
    batch.set(member(QStringLiteral("M1")), Json{{"n", 1}});
    batch.set(member(QStringLiteral("M2")), Json{{"n", 2}});
    // Updates a document that the same batch creates. This works only because later operations see
    // the earlier ones; against the stored state alone M1 would be not found.
    batch.update(member(QStringLiteral("M1")), Json{{"n", 3}});
    testsupport::run(batch.commit());
    testsupport::spin();
    EXPECT_EQ(emissions, 2);
    EXPECT_EQ(read(member(QStringLiteral("M1"))), Json::parse(R"({"n":3})"));
    EXPECT_EQ(read(member(QStringLiteral("M2"))), Json::parse(R"({"n":2})"));
}

TEST_F(FacadeWrites, ABatchCommitsToItsFacadeAndRefusesAnotherFacadesDocument)
{
    // A second facade with a store of its own. Paths look the same in both, so only the owner
    // tells the documents apart.
    core::FirebaseFirestore other(std::make_shared<core::MemoryFsBackend>(clock));
    const core::DocumentReference elsewhere = other.collection(QStringLiteral("shops/A/members")).doc(QStringLiteral("M9"));
    auto batch = fs().batch();
    batch.set(member(QStringLiteral("M1")), Json{{"n", 1}});
    EXPECT_THROW(batch.set(elsewhere, Json{{"n", 9}}), core::ArgumentError);
    // The refused operation is not queued, and the batch stays usable for its own facade.
    EXPECT_EQ(batch.pendingCount(), 1);
    testsupport::run(batch.commit());
    EXPECT_EQ(read(member(QStringLiteral("M1"))), Json::parse(R"({"n":1})"));
    EXPECT_FALSE(testsupport::run(elsewhere.get()).exists());

    // A batch made on its own commits to the facade of its first document.
    core::WriteBatch loose;
    loose.set(elsewhere, Json{{"n", 2}});
    EXPECT_THROW(loose.remove(member(QStringLiteral("M1"))), core::ArgumentError);
    testsupport::run(loose.commit());
    EXPECT_EQ(testsupport::run(elsewhere.get()).data(), Json::parse(R"({"n":2})"));
    // The fixture's store has no M9, so the loose batch wrote to the other facade only.
    EXPECT_FALSE(backend->get({"shops", "A", "members", "M9"}));
}

TEST_F(FacadeWrites, AnEmptyBatchNeedsNoBackend)
{
    uninstall();
    auto empty = fs().batch();
    // With nothing queued, commit finishes without looking for a backend.
    testsupport::run(empty.commit());
    auto one = fs().batch();
    // Queuing works without a backend as well; it is the commit that needs one.
    one.remove(member(QStringLiteral("M1")));
    EXPECT_THROW(testsupport::run(one.commit()), core::StateError);
}

} // namespace
