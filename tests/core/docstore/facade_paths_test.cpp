/*
 * Checks how addresses into the document store are parsed and compared, how they stay tied to the
 * facade that made them, and what happens when no backend can be reached. The FacadePaths tests
 * get a fresh in-memory backend from the fixture, and put() writes to it through fs(). Where it
 * matters which backend a write reached, the test reads that backend directly instead of through a
 * facade. Messages are compared whole through messageOf, which returns an empty string when
 * nothing was thrown, so a missing exception shows up as a mismatch.
 */
#include "core/docstore/argument_error.h"
#include "core/docstore/collection_reference.h"
#include "core/docstore/document_snapshot.h"
#include "core/docstore/query/field_path.h"
#include "core/docstore/state_error.h"

#include <optional>

#include <QSet>

#include "facade_fixture.h"

namespace {

using base::Json;
using facadetest::messageOf;

// Compared word for word with the StateError message, so the two texts have to change together.
const QString kNoBackend = QStringLiteral("ຍັງບໍ່ໄດ້ຕໍ່ບ່ອນເກັບ — ເອີ້ນ FirebaseFirestore.useBackend() ກ່ອນ");

class FacadePaths : public facadetest::FacadeTest
{ };

TEST_F(FacadePaths, CollectionPathsNeedAnOddSegmentCount)
{
    // Empty segments are dropped before counting, so "shops//A/orders" has three segments and is a
    // valid collection path.
    EXPECT_EQ(fs().collection(QStringLiteral("/shops/")).path(), QStringLiteral("shops"));
    EXPECT_EQ(fs().collection(QStringLiteral("shops//A/orders")).path(),
            QStringLiteral("shops/A/orders"));
    // "shops/abc" has two segments, while "" and "/" have none. Zero counts as even too, so all
    // three are refused.
    for (const char *bad : {"shops/abc", "", "/"}) {
        SCOPED_TRACE(bad);
        try {
            fs().collection(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted";
        } catch (const core::ArgumentError &e) {
            EXPECT_EQ(e.name(), QStringLiteral("path"));
            // The error carries the path as it was given, not its cleaned form: "/" comes back as
            // "/" and not as an empty string.
            EXPECT_EQ(e.invalidValue(), QString::fromUtf8(bad));
            EXPECT_EQ(e.message(), QStringLiteral("ເສັ້ນທາງ collection ຕ້ອງມີຈຳນວນສ່ວນເປັນຄີກ"));
        }
    }
}

TEST_F(FacadePaths, DocumentPathsRelativeToACollection)
{
    const auto shops = fs().collection(QStringLiteral("shops"));
    const auto fresh = shops.doc();
    // An empty id is treated like no id at all: a new one is generated, so the two references
    // differ.
    const auto fromEmpty = shops.doc(QString());
    EXPECT_EQ(fresh.segments().size(), 2);
    EXPECT_FALSE(fresh.id().isEmpty());
    EXPECT_NE(fresh.id(), fromEmpty.id());

    // The relative path is judged by the whole address. "a/b" under shops makes three segments,
    // which is a collection, while "a/b/c" makes four and names a document.
    EXPECT_EQ(messageOf<core::ArgumentError>([&] { shops.doc(QStringLiteral("a/b")); }),
            QStringLiteral("ຕ້ອງຊີ້ຫາເອກະສານ"));
    const auto deep = shops.doc(QStringLiteral("a/b/c"));
    EXPECT_EQ(deep.path(), QStringLiteral("shops/a/b/c"));
    EXPECT_EQ(deep.id(), QStringLiteral("c"));

    const auto shop = shops.doc(QStringLiteral("x"));
    EXPECT_EQ(shop.collection(QStringLiteral("orders")).path(), QStringLiteral("shops/x/orders"));
    EXPECT_EQ(messageOf<core::ArgumentError>([&] { shop.collection(QStringLiteral("a/b")); }),
            QStringLiteral("ຕ້ອງຊີ້ຫາ collection"));
    // Unlike doc(), collection() generates no name. An empty path would leave shops/x, which is a
    // document, so it is refused.
    EXPECT_EQ(messageOf<core::ArgumentError>([&] { shop.collection(QString()); }),
            QStringLiteral("ຕ້ອງຊີ້ຫາ collection"));
}

TEST_F(FacadePaths, ParentsAndEquality)
{
    // A top-level collection lies under no document, so its parent is empty.
    EXPECT_FALSE(fs().collection(QStringLiteral("shops")).parent());
    const auto orders = fs().collection(QStringLiteral("shops/x/orders"));
    ASSERT_TRUE(orders.parent());
    EXPECT_EQ(orders.parent()->path(), QStringLiteral("shops/x"));

    const auto a = fs().collection(QStringLiteral("shops")).doc(QStringLiteral("x"));
    const auto b = fs().collection(QStringLiteral("/shops/")).doc(QStringLiteral("x/"));
    EXPECT_EQ(a, b);
    // Equality goes by the cleaned segments, and the hash has to agree with it. Otherwise the QSet
    // below would keep both references.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(QSet<core::DocumentReference>({a, b}).size(), 1);
    EXPECT_EQ(orders, fs().collection(QStringLiteral("shops/x/orders/")));
}

TEST_F(FacadePaths, EachFacadeKeepsItsOwnDocumentsAndLiveSnapshots)
{
    // The second facade shares the fixture's clock but has a backend of its own, so the same path
    // leads to different documents.
    core::FirebaseFirestore other(std::make_shared<core::MemoryFsBackend>(clock));
    put("shops/A/orders", "o1", Json{{"n", 1}});
    const auto mine = fs().collection(QStringLiteral("shops/A/orders"));
    const auto theirs = other.collection(QStringLiteral("shops/A/orders"));
    EXPECT_EQ(testsupport::run(theirs.get()).size(), 0);
    // What a result hands back reads and writes through the facade it came from.
    const core::DocumentReference found = testsupport::run(mine.get()).docs()[0].reference();
    testsupport::run(found.update(Json{{"n", 2}}));
    // Reading both backends directly shows where the update went: n is 2 here, and the other
    // backend still has no such document.
    EXPECT_EQ(backend->get({"shops", "A", "orders", "o1"})->data, Json::parse(R"({"n":2})"));
    EXPECT_FALSE(other.backend()->get({"shops", "A", "orders", "o1"}));
    // Equal queries share a live snapshot within one facade only.
    EXPECT_EQ(mine.snapshots(), mine.snapshots());
    EXPECT_NE(mine.snapshots(), theirs.snapshots());
}

TEST_F(FacadePaths, WhatOutlivesItsFacadeFindsNoBackend)
{
    // The optional lets the test destroy this facade midway while doc lives on. The backend is
    // shared with the fixture and outlives the facade.
    std::optional<core::FirebaseFirestore> gone(std::in_place, backend);
    const core::DocumentReference doc = gone->collection(QStringLiteral("shops")).doc(QStringLiteral("x"));
    testsupport::run(doc.set(Json{{"n", 1}}));
    gone.reset();
    // The reference has to notice that its facade is gone and fail as if no backend had been set,
    // not reach into the destroyed object.
    EXPECT_EQ(messageOf<core::StateError>([&] { testsupport::run(doc.get()); }), kNoBackend);
    EXPECT_EQ(backend->get({"shops", "x"})->data, Json::parse(R"({"n":1})")); // the backend itself is untouched
    // A bare address (a local snapshot's) belongs to no facade.
    const auto local = core::DocumentSnapshot::local({QStringLiteral("c"), QStringLiteral("D1")}, Json::object());
    EXPECT_EQ(messageOf<core::StateError>([&] { testsupport::run(local.reference().get()); }), kNoBackend);
    // No run() here: the error has to come from the call to snapshots() itself.
    EXPECT_EQ(messageOf<core::StateError>([&] { local.reference().snapshots(); }), kNoBackend);
}

TEST_F(FacadePaths, WithoutABackendOperationsFailWithTheSetupMessage)
{
    // TearDown calls this again, which just sets the backend to null a second time.
    uninstall();
    const auto shops = fs().collection(QStringLiteral("shops")); // needs no backend
    // Even a new document id cannot be had without a backend, although the collection reference
    // above could be built.
    EXPECT_EQ(messageOf<core::StateError>([&] { shops.doc(); }), kNoBackend);
    EXPECT_EQ(messageOf<core::StateError>(
                      [&] { testsupport::run(shops.doc(QStringLiteral("x")).get()); }),
            kNoBackend);
    EXPECT_EQ(messageOf<core::StateError>([&] { testsupport::run(shops.get()); }), kNoBackend);
    EXPECT_EQ(messageOf<core::StateError>([&] {
        testsupport::run(shops.doc(QStringLiteral("x")).set(Json::object()));
    }),
            kNoBackend);
    EXPECT_EQ(messageOf<core::StateError>([&] { testsupport::run(shops.add(Json::object())); }),
            kNoBackend);
    EXPECT_EQ(messageOf<core::StateError>([&] { testsupport::run(shops.count().get()); }),
            kNoBackend);
}

TEST(FacadeSnapshot, ReadsFieldsByPathWithExactErrors)
{
    const auto snap = core::DocumentSnapshot::local({QStringLiteral("c"), QStringLiteral("D1")},
            Json::parse(R"({"a":{"b":null},"n":5,"m":null})"));
    EXPECT_TRUE(snap.exists());
    EXPECT_EQ(snap.id(), QStringLiteral("D1"));
    // a.b is held with the value null, so null is returned and nothing is thrown. The documentId()
    // path below reads the id from the address instead of a field.
    EXPECT_EQ(snap.get(QStringLiteral("a.b")), Json());
    EXPECT_EQ(snap[QStringLiteral("m")], Json());
    EXPECT_EQ(snap.get(core::FieldPath::documentId()), Json("D1"));
    // n is a number, so the path cannot go on below it. The message names the whole path, not just
    // the part that failed.
    EXPECT_EQ(messageOf<core::StateError>([&] { snap.get(QStringLiteral("n.b")); }),
            QStringLiteral("ຊ່ອງ \"n.b\" ບໍ່ມີໃນເອກະສານ D1"));

    // No data means that the document does not exist. data() then returns null, but reading a
    // single field throws, with a message other than the one for a missing field.
    const core::DocumentSnapshot missing(
            core::DocumentReference({QStringLiteral("c"), QStringLiteral("D2")}), std::nullopt);
    EXPECT_FALSE(missing.exists());
    EXPECT_TRUE(missing.data().is_null());
    EXPECT_EQ(messageOf<core::StateError>([&] { missing[QStringLiteral("name")]; }),
            QStringLiteral("ບໍ່ມີເອກະສານ D2 — ອ່ານຊ່ອງ \"name\" ບໍ່ໄດ້"));
}

} // namespace
