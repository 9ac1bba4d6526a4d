// The category list saved on one device reaches a second device of the shop through the real
// stand-in server on loopback.

#include "core/catalogue/categories/category_list.h"
#include "core/docstore/firebase_firestore.h"
#include "data/catalogue/shop_category_store.h"
#include "data/two_devices_fixture.h"
#include "support/async_test.h"

#include <nlohmann/json.hpp>


#include <gtest/gtest.h>


namespace {

using namespace Qt::StringLiterals;

class CategoryListServer : public testsupport::TwoDevicesTest
{
protected:
    CategoryListServer()
        : TwoDevicesTest(11, 8000)
    { }
    void SetUp() override { openDevices(counter, "counter", office, "office"); }

    testsupport::ServerDevice counter;
    testsupport::ServerDevice office;
    // The shop's categories through the document store the test backs.
    data::ShopCategoryStore serverCategoryStore{firestore};
};

TEST_F(CategoryListServer, SavedListReachesTheOtherDevice)
{
    firestore.useBackend(office.facade);
    core::CategoryManagerModel model(owner.shopId, serverCategoryStore);
    testsupport::run(model.load());
    model.put(core::CategoryDef(u"med_tab"_s, u"ຢາເມັດ"_s, u"pill"_s), std::nullopt);
    ASSERT_EQ(testsupport::run(model.save()), core::CategoryManagerModel::SaveOutcome::Saved);

    ASSERT_TRUE(pumpUntil([&] {
        const base::Json config = counter.shop->documents().shopConfig();
        return config.contains("categories") && config["categories"].size() == 6;
    }));
    firestore.useBackend(counter.facade);
    core::CategoryManagerModel seen(owner.shopId, serverCategoryStore);
    testsupport::run(seen.load());
    ASSERT_EQ(seen.categories().size(), 6);
    EXPECT_EQ(seen.categories().last().value(), u"med_tab"_s);
    EXPECT_EQ(seen.categories().last().icon(), u"pill"_s);
}

} // namespace
