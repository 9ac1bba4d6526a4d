#include "data/documents/doc_store.h"

#include "data/repo_fixture.h"

using core::DocStatus;
using core::DocType;
using core::InvoiceDoc;

namespace {

class DocStoreTest : public repotest::RepoTest
{
protected:
    data::DocStore store() { return data::DocStore(*shop, clock); }

    qint64 seq(const char *prefix)
    {
        const auto m = shop->documents().doc(QStringLiteral("meta"), QStringLiteral("doc_seq"));
        return m && m->contains(prefix) ? (*m)[prefix].get<qint64>() : 0;
    }
};

} // namespace

TEST_F(DocStoreTest, NumbersOnFirstSaveOnly)
{
    data::DocStore s = store();
    InvoiceDoc inv = s.save(s.blank(DocType::invoice, QStringLiteral("LAK")));
    EXPECT_EQ(inv.number, QStringLiteral("INV-0001"));
    EXPECT_EQ(seq("INV"), 1);
    inv = s.save(inv); // a second save takes no number
    EXPECT_EQ(inv.number, QStringLiteral("INV-0001"));
    EXPECT_EQ(seq("INV"), 1);
    EXPECT_EQ(s.save(s.blank(DocType::quotation, QStringLiteral("LAK"))).number, QStringLiteral("QUO-0001"));

    InvoiceDoc blanks = s.blank(DocType::invoice, QStringLiteral("LAK"));
    blanks.number = QStringLiteral("   ");
    EXPECT_EQ(s.save(blanks).number, QStringLiteral("INV-0002"));
    InvoiceDoc typed = s.blank(DocType::invoice, QStringLiteral("LAK"));
    typed.number = QStringLiteral("A-77");
    EXPECT_EQ(s.save(typed).number, QStringLiteral("A-77"));
    EXPECT_EQ(seq("INV"), 2);

    // The whole document is written: a stored key the document no longer has goes.
    shop->documents().setDoc(QStringLiteral("documents"), typed.id,
            base::parseJson(R"({"stray":1})"), data::PosRepository::Merge::Yes);
    s.save(typed);
    EXPECT_FALSE(shop->documents().doc(QStringLiteral("documents"), typed.id)->contains("stray"));
    EXPECT_EQ((*shop->documents().doc(QStringLiteral("documents"), typed.id))["id"],
            typed.id.toStdString());

    shop->documents().incField(QStringLiteral("meta"), QStringLiteral("doc_seq"),
            QStringLiteral("REC"), base::Json(9999));
    EXPECT_EQ(s.nextNumber(DocType::receipt), QStringLiteral("REC-10000"));
}

TEST_F(DocStoreTest, NumberCarriedByAStoredDocumentIsPassedOver)
{
    data::DocStore s = store();
    // Pulled from another device, then deleted here: INV-0001 is still taken.
    InvoiceDoc other = s.blank(DocType::invoice, QStringLiteral("LAK"));
    other.number = QStringLiteral("INV-0001");
    s.remove(s.save(other));
    EXPECT_EQ(s.save(s.blank(DocType::invoice, QStringLiteral("LAK"))).number, QStringLiteral("INV-0002"));
}

TEST_F(DocStoreTest, ListsDeletesAndConverts)
{
    data::DocStore s = store();
    InvoiceDoc a = s.blank(DocType::quotation, QStringLiteral("LAK"));
    a.items.append(core::LineItem::of(QStringLiteral("x"), 1500000, 1));
    a = s.save(a);
    clock.advance(1000);
    InvoiceDoc b = s.blank(DocType::quotation, QStringLiteral("LAK"));
    b.dateMs = a.dateMs; // same date, created later: listed first
    b = s.save(b);
    InvoiceDoc older = s.blank(DocType::invoice, QStringLiteral("LAK"));
    older.dateMs = a.dateMs - 5000;
    older = s.save(older);

    QList<InvoiceDoc> all = s.all();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].id, b.id);
    EXPECT_EQ(all[1].id, a.id);
    EXPECT_EQ(all[2].id, older.id);

    s.remove(b);
    all = s.all();
    ASSERT_EQ(all.size(), 2);
    const auto stored = shop->documents().doc(QStringLiteral("documents"), b.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["deleted"], true);
    EXPECT_EQ((*stored)["number"], b.number.toStdString());

    const InvoiceDoc rec = s.convert(a, DocType::receipt);
    EXPECT_NE(rec.id, a.id);
    EXPECT_TRUE(rec.number.isEmpty());
    EXPECT_EQ(rec.status, DocStatus::paid);
    EXPECT_EQ(rec.paidAmount, 1500000);
    EXPECT_FALSE(rec.dueDateMs);
    EXPECT_EQ(rec.tags.last(), QStringLiteral("ຈາກ ") + a.number);
    const InvoiceDoc inv = s.convert(a, DocType::invoice);
    EXPECT_EQ(inv.status, DocStatus::draft);
    EXPECT_EQ(inv.paidAmount, 0);
    EXPECT_EQ(inv.dueDateMs, clock.nowMs() + 604800000LL);
}

TEST_F(DocStoreTest, BlankFollowsThePrefs)
{
    data::DocStore s = store();
    const InvoiceDoc rec = s.blank(DocType::receipt, QStringLiteral("THB"));
    EXPECT_EQ(rec.status, DocStatus::paid);
    EXPECT_FALSE(rec.dueDateMs);
    EXPECT_EQ(rec.templateKey, QStringLiteral("ocean"));
    EXPECT_EQ(rec.currency, QStringLiteral("THB"));
    const InvoiceDoc quo = s.blank(DocType::quotation, QStringLiteral("LAK"));
    EXPECT_EQ(quo.status, DocStatus::draft);
    EXPECT_EQ(quo.dueDateMs, clock.nowMs() + 604800000LL);

    shop->documents().saveShopConfig(base::parseJson(R"({"shopName":"A"})"));
    s.savePrefs(base::parseJson(R"({"docTemplate":"emerald","docTableStyle":"grid","docTerms":{"invoice":"pay","quotation":5}})"));
    const data::DocPrefs p = s.prefs();
    EXPECT_EQ(p.docTemplate, QStringLiteral("emerald"));
    EXPECT_EQ(p.docTerms.value(QStringLiteral("quotation")), QStringLiteral("5"));
    EXPECT_EQ(shop->documents().shopConfig()["shopName"], "A"); // merged, not replaced
    EXPECT_EQ(s.blank(DocType::invoice, QStringLiteral("LAK")).tableStyle, QStringLiteral("grid"));
    EXPECT_TRUE(data::DocPrefs::of(base::parseJson(R"({"docTerms":"x"})")).docTerms.isEmpty());
}
