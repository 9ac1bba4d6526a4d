// The category manager's list over the document facade on a SQLite store: how stored lists
// read (one bad entry skipped, not the whole list), the merge that saves only `categories`,
// and the refusal to save after the shop document could not be read.

#include "core/catalogue/categories/category_list.h"
#include "core/onboarding/shop_type_presets.h"
#include "core/docstore/firebase_exception.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "data/catalogue/shop_category_store.h"
#include "data/docstore/repo_fs_backend.h"

#include "data/repo_fixture.h"

#include <nlohmann/json.hpp>


namespace {

using base::Json;
using namespace Qt::StringLiterals;

// The store's backend whose reads or writes can be made to fail.
class FlakyBackend : public core::FsBackend
{
public:
    explicit FlakyBackend(std::shared_ptr<core::FsBackend> inner)
        : _inner(std::move(inner))
    { }
    std::optional<core::FsDoc> get(const QStringList &p) override
    {
        // Checked on each get, so a test can turn failure on and off while the backend is in use.
        // list has no such check and still reads while failReads is set.
        if (failReads)
            throw core::FirebaseException(u"local"_s, u"unavailable"_s, u"ອ່ານບໍ່ໄດ້"_s);
        return _inner->get(p);
    }
    void set(const QStringList &p, const Json &d, core::FsSetMode m) override
    {
        // Covers set alone: update, remove and commit still write while failWrites is on, so a
        // save that went through one of them would not fail here.
        if (failWrites)
            throw core::FirebaseException(u"local"_s, u"unavailable"_s, u"ຂຽນບໍ່ໄດ້"_s);
        _inner->set(p, d, m);
    }
    void update(const QStringList &p, const Json &d) override { _inner->update(p, d); }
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
    void commit(const std::vector<core::FsWrite> &w) override { _inner->commit(w); }

    bool failReads = false;
    bool failWrites = false;

private:
    std::shared_ptr<core::FsBackend> _inner;
};

class CategoryListStore : public repotest::RepoTest
{
protected:
    core::ShopFinance finance; // kip
    void SetUp() override
    {
        RepoTest::SetUp();
        // The wrapper goes in after the base set-up, and TearDown takes it out before the base
        // tear-down, so firestore isn't left using a backend whose device is being taken down.
        backend = std::make_shared<FlakyBackend>(std::make_shared<data::RepoFsBackend>(*device, finance));
        firestore.useBackend(backend);
    }
    void TearDown() override
    {
        firestore.useBackend(nullptr);
        RepoTest::TearDown();
    }
    // Builds a new model on every call, so the list comes from the store and not from an earlier
    // working copy. A failed load is reported here, but the list is still returned.
    QList<core::CategoryDef> loaded()
    {
        core::CategoryManagerModel model(u"s1"_s, repoCategoryStore);
        testsupport::run(model.load());
        EXPECT_FALSE(model.loadError());
        return model.categories();
    }
    std::shared_ptr<FlakyBackend> backend;
    core::FirebaseFirestore firestore;
    // The shop's categories through the document store the test backs.
    data::ShopCategoryStore repoCategoryStore{firestore};
};

TEST_F(CategoryListStore, NothingUsableStoredGivesTheDefaults)
{
    // Four ways of having no list to use: no key, an empty list, a string where a list belongs,
    // and a list whose entries are a number, a string and an object with neither value nor label.
    const Json stored[] = {
            Json::object(),
            Json{{"categories", Json::array()}},
            Json{{"categories", "Drink"}},
            Json{{"categories", Json::array({1, "x", Json{{"icon", "box"}}})}},
    };
    EXPECT_EQ(loaded(), core::defaultCategories()); // no shop document at all
    for (const Json &doc : stored) {
        SCOPED_TRACE(doc.dump());
        shop->documents().saveShopConfig(doc);
        EXPECT_EQ(loaded(), core::defaultCategories());
    }
}

TEST_F(CategoryListStore, EntriesReadOneByOne)
{
    // The first entry has just a label, which also serves as its value, and gets the icon box. The
    // second is dropped whole for its numeric icon. In the third the 15 characters for S are cut
    // to 12 and XL is left out.
    shop->documents().saveShopConfig(Json{{"categories",
            Json::array(
                    {Json{{"label", "ກາເຟ"}}, Json{{"value", "Bad"}, {"label", "x"}, {"icon", 5}},
                            Json{{"value", "Cup"}, {"label", "ຈອກ"},
                                    {"sizeNames", {{"XL", "x"}, {"S", "123456789012345"}}}}})}});
    const QList<core::CategoryDef> list = loaded();
    ASSERT_EQ(list.size(), 2); // the one with a number for its icon is skipped
    EXPECT_EQ(list[0].value(), u"ກາເຟ"_s);
    EXPECT_EQ(list[0].icon(), u"box"_s);
    EXPECT_EQ(list[1].sizeNames(), (core::TextMap{{u"S"_s, u"123456789012"_s}}));
}

TEST_F(CategoryListStore, SaveMergesCategoriesAlone)
{
    shop->documents().saveShopConfig(Json{{"shopName", "Sabai"}, {"vatRate", 7}});
    core::CategoryManagerModel model(u"s1"_s, repoCategoryStore);
    testsupport::run(model.load());
    model.usePreset(*core::categoriesOfShopType(u"💊 ຮ້ານຂາຍຢາ"_s),
            core::CategoryManagerModel::PresetUse::Replace);
    // Replace has left the five rows of the preset, med_tab first. Putting that row again adds a
    // copy at the end, which makes six, with general at index 4 and the second med_tab at index 5.
    model.put(model.categories().at(0), std::nullopt); // two rows of one value are both kept
    EXPECT_EQ(testsupport::run(model.save()), core::CategoryManagerModel::SaveOutcome::Saved);
    const Json config = shop->documents().shopConfig();
    EXPECT_EQ(config["shopName"], "Sabai");
    EXPECT_EQ(config["vatRate"], 7);
    ASSERT_EQ(config["categories"].size(), 6u);
    EXPECT_EQ(config["categories"][4]["value"], "general");
    EXPECT_EQ(config["categories"][5]["value"], "med_tab");
    EXPECT_FALSE(config["categories"][0].contains("kind")); // empty kinds are not written
}

TEST_F(CategoryListStore, EditsOfTheWorkingList)
{
    core::CategoryManagerModel model(u"s1"_s, repoCategoryStore);
    testsupport::run(model.load());
    model.remove(4); // Drink Food YumTum Dessert
    // The target counts rows before the moved one is taken out. Moving 0 to 3 therefore puts Drink
    // at index 2, between YumTum and Dessert.
    model.move(0, 3); // dropped before the fourth row: after the third
    QStringList values;
    for (const core::CategoryDef &c : model.categories())
        values << c.value();
    EXPECT_EQ(values, (QStringList{u"Food"_s, u"YumTum"_s, u"Drink"_s, u"Dessert"_s}));
    model.move(3, 0);
    EXPECT_EQ(model.categories().at(0).value(), u"Dessert"_s);

    model.resetToDefaults();
    // Five defaults plus Coffee and Snack make seven. The append of the food preset further down
    // adds no row.
    model.usePreset(*core::categoriesOfShopType(u"☕ ກາເຟ / ຊານົມ"_s),
            core::CategoryManagerModel::PresetUse::Append);
    ASSERT_EQ(model.categories().size(), 7);
    EXPECT_EQ(model.categories().at(5).value(), u"Coffee"_s);
    EXPECT_EQ(model.categories().at(6).value(), u"Snack"_s);
    model.usePreset(*core::categoriesOfShopType(u"🍜 ອາຫານ / ຕາມສັ່ງ"_s),
            core::CategoryManagerModel::PresetUse::Append);
    EXPECT_EQ(model.categories().size(), 7);

    while (!model.categories().isEmpty())
        model.remove(0);
    // An empty list is refused and nothing is written. The edits above were not saved either, so
    // the document has no categories key.
    EXPECT_EQ(testsupport::run(model.save()), core::CategoryManagerModel::SaveOutcome::EmptyList);
    EXPECT_FALSE(shop->documents().shopConfig().contains("categories"));
}

TEST_F(CategoryListStore, UnreadableDocumentRefusesSaveUntilLoaded)
{
    shop->documents().saveShopConfig(
            Json{{"categories", Json::array({Json{{"value", "Mine"}, {"label", "ຂອງຂ້ອຍ"}}})}});
    core::CategoryManagerModel model(u"s1"_s, repoCategoryStore);
    backend->failReads = true;
    // load doesn't throw when the read fails; it sets loadError and leaves the list empty.
    testsupport::run(model.load());
    ASSERT_TRUE(model.loadError());
    EXPECT_TRUE(model.categories().isEmpty()); // no default list to save over the real one
    // The list is empty here as well, yet the answer is NotLoaded and not EmptyList: the failed
    // load takes precedence.
    EXPECT_EQ(testsupport::run(model.save()), core::CategoryManagerModel::SaveOutcome::NotLoaded);
    backend->failReads = false;
    testsupport::run(model.load());
    EXPECT_FALSE(model.loadError());
    ASSERT_EQ(model.categories().size(), 1);

    // A failed write, unlike a failed read, comes out as an exception. The saving flag has to be
    // cleared and the row kept all the same, so that the user's list isn't lost and saving can be
    // tried again.
    backend->failWrites = true;
    EXPECT_THROW(testsupport::run(model.save()), core::FirebaseException);
    EXPECT_FALSE(model.isSaving());
    EXPECT_EQ(model.categories().size(), 1);
}

} // namespace
