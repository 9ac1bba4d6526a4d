/*
 * Checks the document editor's model without widgets, against a real store over the repository
 * that the fixture sets up. Typed fields wait as text in the model until a pull or a save moves
 * them into the document, so the tests look at both sides: what the model computes at once and
 * what the document holds later. Numbers are given by the store on a save, which makes the order
 * of saves and type changes matter. The last test covers the search of the pick sheet, a plain
 * function with no fixture.
 */
#include "ui/documents/doc_editor_model.h"
#include "ui/documents/pick_sheet_model.h"

#include "data/repo_fixture.h"

using core::DocStatus;
using core::DocType;
using ui::documents::DocEditorModel;
using ui::documents::EditorText;

namespace {

class DocEditorModelTest : public repotest::RepoTest
{
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        store = std::make_unique<data::DocStore>(*shop, clock);
        // The unique_ptr owns the store and this shared_ptr only borrows it, so its deleter does
        // nothing; a normal deleter would free the store twice. The borrowed pointer must not be
        // used after the store is gone.
        host.store = std::shared_ptr<data::DocStore>(store.get(), [](data::DocStore *) {});
        host.loadCompany = [this](DocType) -> QCoro::Task<core::CompanySettings> {
            ++companyLoads;
            // Thrown inside the coroutine, so the error reaches the model when it awaits the task,
            // as a failed load would.
            if (failCompany)
                throw std::runtime_error("no seller block");
            core::CompanySettings c;
            c.shopName = QStringLiteral("ຮ້ານ ທົດລອງ");
            co_return c;
        };
    }

    DocEditorModel editorFor(DocType type)
    {
        // Each editor gets its own blank document, which is not in the store until the model saves
        // it.
        return DocEditorModel(host, std::make_shared<core::InvoiceDoc>(
                store->blank(type, QStringLiteral("LAK"))));
    }

    std::unique_ptr<data::DocStore> store;
    data::DocHost host;
    int companyLoads = 0;
    bool failCompany = false;
};

} // namespace

TEST_F(DocEditorModelTest, NewDocumentIsNumberedOnFirstSave)
{
    DocEditorModel m = editorFor(DocType::invoice);
    EXPECT_EQ(m.title(), core::docTypeTitle(DocType::invoice) + QStringLiteral(" (ໃໝ່)"));
    EXPECT_FALSE(m.dirty());
    // The spaces on both sides are deliberate: save() has to trim them, and both the document and
    // the stored copy are checked for the trimmed name.
    m.setText(EditorText::name, QStringLiteral("  ທ້າວ ແກ້ວ  "));
    EXPECT_TRUE(m.dirty());
    EXPECT_EQ(m.save(), QStringLiteral("✅ ບັນທຶກ INV-0001 ແລ້ວ"));
    EXPECT_FALSE(m.dirty());
    EXPECT_EQ(m.doc().customerName, QStringLiteral("ທ້າວ ແກ້ວ"));
    EXPECT_EQ(m.title(), core::docTypeTitle(DocType::invoice) + QStringLiteral(" INV-0001"));
    ASSERT_EQ(store->all().size(), 1);
    EXPECT_EQ(store->all().first().customerName, QStringLiteral("ທ້າວ ແກ້ວ"));
}

TEST_F(DocEditorModelTest, TypeChangeClearsNumberAndReceiptIsPaid)
{
    DocEditorModel m = editorFor(DocType::invoice);
    m.save();
    ASSERT_EQ(m.doc().number, QStringLiteral("INV-0001"));
    // A number belongs to one type, so a real change of type empties it and the next save takes
    // one from the new type's series. Receipts are also set to paid.
    m.chooseType(DocType::receipt);
    EXPECT_TRUE(m.doc().number.isEmpty());
    EXPECT_EQ(m.doc().status, DocStatus::paid);
    m.save();
    EXPECT_TRUE(m.doc().number.startsWith(QStringLiteral("REC-")));
    const QString rec = m.doc().number;
    m.setStatus(DocStatus::draft);
    m.chooseType(DocType::receipt); // chosen again: the number stays, paid again
    EXPECT_EQ(m.doc().number, rec);
    EXPECT_EQ(m.doc().status, DocStatus::paid);
    m.chooseType(DocType::invoice);
    EXPECT_TRUE(m.doc().number.isEmpty());
    // Going back to invoice does not bring INV-0001 back. That number was used by the first save,
    // so the series goes on with 0002.
    EXPECT_EQ(m.save(), QStringLiteral("✅ ບັນທຶກ INV-0002 ແລ້ວ"));
}

TEST_F(DocEditorModelTest, WhatThePageShowsPerTypeAndLook)
{
    struct Case
    {
        DocType type;
        const char *look;
        bool noPrice, letterCard, warranty, status, paid;
        std::optional<QString> due;
    };
    // One row per type, with the expected answers in the order of the fields above. The quotation
    // in the letter look has no prices yet keeps its status and due label, so those two cannot be
    // derived from noPrice.
    const Case cases[] = {
        {DocType::delivery, "ocean", true, false, false, false, false, std::nullopt},
        {DocType::quotation, "letter", true, true, false, true, false, QStringLiteral("ໃຊ້ໄດ້ຮອດ")},
        {DocType::warranty, "ocean", false, false, true, false, false, std::nullopt},
        {DocType::invoice, "official", false, false, false, true, true, QStringLiteral("ກຳນົດຈ່າຍ")},
        {DocType::receipt, "ocean", false, false, false, false, false, std::nullopt},
    };
    for (const Case &c : cases) {
        DocEditorModel m = editorFor(c.type);
        // Set on the document directly, before any question is asked, because the answers depend
        // on the look as well as on the type.
        m.doc().templateKey = QString::fromLatin1(c.look);
        SCOPED_TRACE((core::docTypeName(c.type) + QLatin1Char('/') + QLatin1String(c.look)).toStdString());
        EXPECT_EQ(m.noPriceMode(), c.noPrice);
        EXPECT_EQ(m.showsAmounts(), !c.noPrice);
        EXPECT_EQ(m.showsTotalsSwitch(), !c.noPrice);
        EXPECT_EQ(m.showsLetterCard(), c.letterCard);
        EXPECT_EQ(m.showsWarrantyFields(), c.warranty);
        EXPECT_EQ(m.showsStatus(), c.status);
        EXPECT_EQ(m.showsPaidField(), c.paid);
        EXPECT_EQ(m.dueLabel(), c.due);
    }
}

TEST_F(DocEditorModelTest, QuantitiesAndAmountsAsTyped)
{
    // Text that is not a whole number falls back to 1, so "2.5" is neither cut to 2 nor rounded to
    // 3. Zero and negative numbers are kept: "-3" at a price of 1,500 gives a subtotal of -4,500.
    const std::pair<const char *, qint64> qty[] = {
        {"2.5", 1}, {"abc", 1}, {"", 1}, {"0", 0}, {"-3", -3}, {" 4 ", 4}};
    DocEditorModel m = editorFor(DocType::invoice);
    m.addLine();
    m.setLinePrice(0, QStringLiteral("1,500"));
    for (const auto &[text, want] : qty) {
        m.setLineQty(0, QString::fromUtf8(text));
        EXPECT_EQ(m.doc().items[0].qty, want) << text;
        EXPECT_EQ(m.subtotal(), 1500 * want) << text;
    }
    // Amounts differ from quantities: halves round away from zero (12.5 to 13, -2.5 to -3) and
    // unreadable text becomes 0, not 1.
    const std::pair<const char *, qint64> amounts[] = {
        {"1,234,567", 1234567}, {"12.5", 13}, {"-2.5", -3}, {"abc", 0}, {"", 0}};
    for (const auto &[text, want] : amounts)
        EXPECT_EQ(DocEditorModel::parseAmount(QString::fromUtf8(text)), want) << text;
    // Zero is shown as an empty field, the counterpart of empty text being read as 0.
    EXPECT_EQ(DocEditorModel::moneyFieldText(0), QString());
    EXPECT_EQ(DocEditorModel::moneyFieldText(25000), QStringLiteral("25,000"));
}

TEST_F(DocEditorModelTest, TotalsFollowTheTypedDiscount)
{
    DocEditorModel m = editorFor(DocType::invoice);
    m.doc().items = {core::LineItem::of(QStringLiteral("A"), 10000, 2)};
    EXPECT_EQ(m.grandTotal(), 20000); // an empty discount counts as 0
    m.setText(EditorText::disc, QStringLiteral("25,000"));
    EXPECT_EQ(m.doc().discount, 0); // not pulled yet
    // The total reads the typed text, not the document's discount: 2 x 10,000 - 25,000 = -5,000.
    // It is not clamped at zero, and the words for it open with the minus word.
    EXPECT_EQ(m.grandTotal(), -5000);
    EXPECT_EQ(m.amountText(m.grandTotal()), QStringLiteral("-5,000 ກີບ"));
    EXPECT_TRUE(m.totalWords().startsWith(QStringLiteral("ລົບ")));
    m.pull();
    EXPECT_EQ(m.doc().discount, 25000);
}

TEST_F(DocEditorModelTest, CustomerAndProductPicks)
{
    DocEditorModel m = editorFor(DocType::invoice);
    m.setText(EditorText::addr, QStringLiteral("ບ້ານ ໂພນໄຊ"));
    m.setText(EditorText::phone, QStringLiteral("020 1111"));
    // The picked customer has a name but neither phone nor address. The empty phone replaces the
    // typed one, so the last customer's number cannot stay, while the empty address leaves the
    // typed address alone.
    m.pickCustomer({QStringLiteral("ນາງ ດາວ"), QString(), QString()});
    EXPECT_EQ(m.text(EditorText::name), QStringLiteral("ນາງ ດາວ"));
    EXPECT_EQ(m.text(EditorText::phone), QString());
    EXPECT_EQ(m.text(EditorText::addr), QStringLiteral("ບ້ານ ໂພນໄຊ"));
    EXPECT_TRUE(m.doc().customerName.isEmpty()); // the document takes them at the next pull

    const core::DocProduct p{QStringLiteral("p1"), QStringLiteral("ເສື້ອ"), 45000, QString()};
    EXPECT_EQ(m.productSubtitle(p), QStringLiteral("45,000 ກີບ"));
    m.addProduct(p);
    // Adding the same product again makes a second line of quantity 1 instead of raising the first
    // line's quantity.
    m.addProduct(p);
    ASSERT_EQ(m.doc().items.size(), 2);
    EXPECT_EQ(m.doc().items[1].pid, QStringLiteral("p1"));
    EXPECT_EQ(m.doc().items[1].qty, 1);
    EXPECT_EQ(m.itemsTitle(), QStringLiteral("ລາຍການ (2)"));
    m.removeLine(0);
    EXPECT_EQ(m.itemsTitle(), QStringLiteral("ລາຍການ (1)"));
}

TEST_F(DocEditorModelTest, PreviewStoresAgainAndLoaderFailureStopsIt)
{
    DocEditorModel m = editorFor(DocType::quotation);
    m.save();
    const qint64 first = store->all().first().updatedAtMs;
    // The manual clock stands still between calls, so without this step both stores would carry
    // the same time and the strict comparison below would fail.
    clock.advance(60000);
    const auto company = testsupport::run(m.beforePreview());
    ASSERT_TRUE(company.has_value());
    EXPECT_EQ(company->shopName, QStringLiteral("ຮ້ານ ທົດລອງ"));
    m.afterPreview();
    EXPECT_GT(store->all().first().updatedAtMs, first);
    EXPECT_FALSE(m.dirty());

    failCompany = true;
    DocEditorModel fresh = editorFor(DocType::invoice);
    EXPECT_FALSE(testsupport::run(fresh.beforePreview()).has_value());
    // The saved quotation did not use up an invoice number, as each type counts for itself. The
    // number also stays although the load failed.
    EXPECT_EQ(fresh.doc().number, QStringLiteral("INV-0001")); // numbered before the load
}

TEST(PickSheetSearch, MatchesLabelsWithoutCaseAndSubtitlesExactly)
{
    using ui::documents::PickEntry;
    const QList<PickEntry> members = {
        {QStringLiteral("KEO"), QStringLiteral("020 5555 1234")},
        {QStringLiteral("Noy"), QStringLiteral("abc")},
        {QStringLiteral("Dao"), QStringLiteral("030 777")},
    };
    EXPECT_TRUE(ui::documents::pickMatches({}, QString()).isEmpty());
    // Results are indexes into the given list, not entries, so the caller can map a row back to
    // its source.
    EXPECT_EQ(ui::documents::pickMatches(members, QStringLiteral("keo")), QList<int>{0});
    EXPECT_EQ(ui::documents::pickMatches(members, QStringLiteral("5555")), QList<int>{0});
    // "ABC" would match Noy's subtitle "abc" if case were ignored there as it is for labels.
    EXPECT_TRUE(ui::documents::pickMatches(members, QStringLiteral("ABC")).isEmpty());
    EXPECT_EQ(ui::documents::pickMatches(members, QStringLiteral("  777 ")), QList<int>{2});
    // A search of spaces is trimmed to nothing and matches all three entries.
    EXPECT_EQ(ui::documents::pickMatches(members, QStringLiteral("   ")).size(), 3);

    QList<PickEntry> many;
    for (int i = 0; i < 250; ++i)
        many.append({QStringLiteral("item %1").arg(i), QString()});
    // At most 200 rows are returned, the first ones in list order: of 250 matches the last index
    // shown is 199.
    const QList<int> shown = ui::documents::pickMatches(many, QString());
    ASSERT_EQ(shown.size(), 200);
    EXPECT_EQ(shown.last(), 199);
}
