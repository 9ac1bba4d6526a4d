// The records of a shop signed up on this device: the owner's profile and the shop, stored
// together through the document facade, or neither when the store refuses one of them.

#include "data/shop/shop_opening.h"

#include "core/docstore/firebase_exception.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "data/docstore/repo_fs_backend.h"

#include "data/repo_fixture.h"

#include <nlohmann/json.hpp>

namespace {

using base::Json;
using namespace Qt::StringLiterals;

// The device's backend refusing any write to a shop document, alone or in a batch.
class ShopRefusingBackend : public core::FsBackend
{
public:
    // Takes a share in the real backend and passes every call on to it, apart from the writes that
    // refuseShop stops.
    explicit ShopRefusingBackend(std::shared_ptr<core::FsBackend> inner)
        : _inner(std::move(inner))
    { }
    std::optional<core::FsDoc> get(const QStringList &p) override { return _inner->get(p); }
    // The check comes before the inner call, so a refused write leaves nothing behind.
    void set(const QStringList &p, const Json &d, core::FsSetMode m) override
    {
        refuseShop(p);
        _inner->set(p, d, m);
    }
    void update(const QStringList &p, const Json &d) override
    {
        refuseShop(p);
        _inner->update(p, d);
    }
    void remove(const QStringList &p) override { _inner->remove(p); }
    std::vector<core::FsDoc> list(const QStringList &p, const std::vector<core::FsFilter> &f,
            const std::optional<core::FsPlan> &plan) override
    {
        return _inner->list(p, f, plan);
    }
    QString newId(const QStringList &p, const std::optional<Json> &d) override
    {
        return _inner->newId(p, d);
    }
    std::unique_ptr<core::FsChangeFeed> changes(const QStringList &p) override
    {
        return _inner->changes(p);
    }
    // All paths are checked before any write is passed on. A batch of a profile and a shop is
    // therefore refused whole, as a store that commits all or nothing would do.
    void commit(const std::vector<core::FsWrite> &writes) override
    {
        for (const core::FsWrite &w : writes)
            refuseShop(w.path);
        _inner->commit(writes);
    }

    // Off at first; a test turns it on once its fixture is set up.
    bool refuse = false;

private:
    void refuseShop(const QStringList &p) const
    {
        // value(0) gives an empty string for an empty path, so no length check is needed.
        if (refuse && p.value(0) == u"shops")
            throw core::FirebaseException(u"local"_s, u"unavailable"_s, u"ຂຽນບໍ່ໄດ້"_s);
    }
    std::shared_ptr<core::FsBackend> _inner;
};

class ShopOpening : public repotest::RepoTest
{
protected:
    core::ShopFinance finance; // kip
    void SetUp() override
    {
        // The base class comes first because the backend is built on the device's store.
        RepoTest::SetUp();
        backend = std::make_shared<ShopRefusingBackend>(std::make_shared<data::RepoFsBackend>(*device, finance));
        firestore.useBackend(backend);
    }
    void TearDown() override
    {
        // The facade lets go of the backend before the base class takes down what the backend
        // works on.
        firestore.useBackend(nullptr);
        RepoTest::TearDown();
    }
    // Reads from the backend directly, past the facade, so the tests see what was really stored.
    // Both records have the owner's id, u1, as their document id.
    std::optional<core::FsDoc> stored(const char *col) { return backend->get({QString::fromLatin1(col), u"u1"_s}); }

    core::FirebaseFirestore firestore;
    std::shared_ptr<ShopRefusingBackend> backend;
    const data::ShopOwner owner{u"u1"_s, u"ນ້ອຍ"_s, u"noy@example.la"_s, u"020 5555 1234"_s};
};

TEST_F(ShopOpening, StoresTheProfileAndTheShopTogether)
{
    testsupport::run(data::openShopRecords(firestore, owner));
    const std::optional<core::FsDoc> user = stored("users");
    const std::optional<core::FsDoc> shop = stored("shops");
    ASSERT_TRUE(user);
    ASSERT_TRUE(shop);
    EXPECT_EQ(user->data["role"], "Admin");
    EXPECT_EQ(user->data["shopId"], "u1");
    EXPECT_EQ(user->data["email"], "noy@example.la");
    // The shop's name is made from the owner's name with " Shop" after it.
    EXPECT_EQ(shop->data["shopName"], "ນ້ອຍ Shop");
    EXPECT_EQ(shop->data["ownerId"], "u1");
}

// Only the shop is refused; a profile written by itself would be accepted. Its absence therefore
// shows that it was not stored ahead of the shop.
TEST_F(ShopOpening, ARefusedShopLeavesNoProfile)
{
    backend->refuse = true;
    EXPECT_ANY_THROW(testsupport::run(data::openShopRecords(firestore, owner)));
    EXPECT_FALSE(stored("shops"));
    EXPECT_FALSE(stored("users")) << "no profile naming a shop that was never stored";
}

} // namespace
