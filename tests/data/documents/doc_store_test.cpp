/*
 * Runs a DocStore on a test shop and checks how documents are numbered, listed, converted and
 * filled from the preferences. A save with an empty number takes one from a block handed out by
 * the server if the device holds one, or else from the counter kept in the shop's meta/doc_seq
 * document. Numbers already on stored documents are passed over. The fake number source stands in
 * for the server, and its online flag lets one test move from blocks to the counter and back.
 */
#include "data/documents/doc_store.h"

#include "data/repo_fixture.h"

#include <map>

using core::DocStatus;
using core::DocType;
using core::InvoiceDoc;

namespace {

class DocStoreTest : public repotest::RepoTest
{
protected:
    data::DocStore store() { return data::DocStore(*shop, clock); }

    // Reads the shop's counter without moving it. A missing document or prefix reads as 0, which
    // here means that the counter has given out no number.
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

    // A number of spaces counts as empty, so this save draws INV-0002. A typed number is kept as
    // it is and leaves the counter at 2.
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

    // Four digits are the least width, not a limit: with the counter raised to 9999 the next
    // number has five digits.
    shop->documents().incField(QStringLiteral("meta"), QStringLiteral("doc_seq"),
            QStringLiteral("REC"), base::Json(9999));
    EXPECT_EQ(s.nextNumber(DocType::receipt), QStringLiteral("REC-10000"));
}

TEST_F(DocStoreTest, NumberCarriedByAStoredDocumentIsPassedOver)
{
    data::DocStore s = store();
    // Pulled from another device, then deleted here: INV-0001 is still taken.
    InvoiceDoc other = s.blank(DocType::invoice, QStringLiteral("LAK"));
    // Saving a document that already carries a number does not move the counter, so the next draw
    // would give INV-0001 again. The store has to look at the stored documents, deleted ones too,
    // to arrive at INV-0002.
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
    // Saved last but dated 5000 ms earlier, so it must come last: the date decides the order, and
    // creation time settles only equal dates.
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
    // Removal marks the document and leaves it stored with its number, which is how a deleted
    // document can still keep its number taken.
    EXPECT_EQ((*stored)["deleted"], true);
    EXPECT_EQ((*stored)["number"], b.number.toStdString());

    // Converting gives a new document with its own id and no number, since a number is drawn on
    // save. A receipt comes out paid in full, 1500000 for the one item, with no due date.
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
    // 604800000 ms is seven days, counted from the moment of converting. The clock moved on 1000
    // ms after the quotation was made, so a copied due date would fail here.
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
    // Terms given as a JSON number are read as text, so 5 becomes "5". Terms that are not an
    // object at all give an empty map.
    EXPECT_EQ(p.docTerms.value(QStringLiteral("quotation")), QStringLiteral("5"));
    EXPECT_EQ(shop->documents().shopConfig()["shopName"], "A"); // merged, not replaced
    EXPECT_EQ(s.blank(DocType::invoice, QStringLiteral("LAK")).tableStyle, QStringLiteral("grid"));
    EXPECT_TRUE(data::DocPrefs::of(base::parseJson(R"({"docTerms":"x"})")).docTerms.isEmpty());
}

namespace {

// A server that hands out blocks from its own counter, as the shop's does, and can go away.
struct FakeDocNumbers
{
    std::map<QString, qint64> last; // by prefix
    bool online = true;
    data::DocNumberSource source()
    {
        // Captures this, so the FakeDocNumbers must outlive the store that holds the source. Going
        // offline is reported as an empty optional, not as an exception.
        return [this](QString prefix, int count, qint64 atLeast) -> QCoro::Task<std::optional<data::DocNumberBlock>> {
            if (!online)
                co_return std::nullopt;
            qint64 &l = last[prefix];
            // The block starts past both the fake's own last number and the lowest number the
            // device can accept. With last at 40 and a count of 10 it is 41 to 50, and last
            // becomes 50.
            const qint64 from = std::max(l + 1, atLeast);
            l = from + count - 1;
            co_return data::DocNumberBlock{from, l};
        };
    }
};

TEST_F(DocStoreTest, NumbersComeFromTheServersBlocksThenFromTheCounter)
{
    FakeDocNumbers server;
    server.last[QStringLiteral("INV")] = 40; // other devices' blocks
    auto s = std::make_shared<data::DocStore>(*shop, clock, server.source());
    testsupport::run(s->reserveNumbers());
    EXPECT_EQ(s->numbersLeft(DocType::invoice), data::DocStore::kBlockSize);
    EXPECT_EQ(s->save(s->blank(DocType::invoice, QStringLiteral("LAK"))).number, QStringLiteral("INV-0041"));
    EXPECT_EQ(s->save(s->blank(DocType::receipt, QStringLiteral("LAK"))).number, QStringLiteral("REC-0001"));
    EXPECT_EQ(seq("INV"), 0) << "the shop's counter is not used";

    // Offline: the device goes on with the block it holds, then, with none left, takes the
    // counter past the server's blocks as last pulled.
    server.online = false;
    // Puts the pulled mark well above the device's own block. The first nine saves use up 42 to
    // 50, and the tenth has to jump to 71 instead of going on with 51.
    shop->documents().setDoc(QStringLiteral("doc_numbers"), QStringLiteral("INV"), Json{{"last", 70}});
    QStringList numbers;
    for (int i = 0; i < 10; ++i)
        numbers << s->save(s->blank(DocType::invoice, QStringLiteral("LAK"))).number;
    EXPECT_EQ(numbers.first(), QStringLiteral("INV-0042"));
    EXPECT_EQ(numbers[8], QStringLiteral("INV-0050"));
    EXPECT_EQ(numbers.last(), QStringLiteral("INV-0071"));
    EXPECT_EQ(s->numbersLeft(DocType::invoice), 0);

    // Back online: the next block starts past what the device took from the counter.
    server.online = true;
    // Sets the fake back so that its own count would start again at 1. The block can then start at
    // 72 only because the device passes a lower bound past the 71 it took offline.
    server.last[QStringLiteral("INV")] = 0;
    testsupport::run(s->reserveNumbers());
    EXPECT_EQ(s->save(s->blank(DocType::invoice, QStringLiteral("LAK"))).number, QStringLiteral("INV-0072"));
    EXPECT_EQ(s->numbersLeft(DocType::invoice), data::DocStore::kBlockSize - 1);
    EXPECT_TRUE(s->duplicateNumbers().isEmpty());
}

TEST_F(DocStoreTest, ADuplicateNumberIsFound)
{
    data::DocStore s = store();
    InvoiceDoc a = s.save(s.blank(DocType::invoice, QStringLiteral("LAK")));
    InvoiceDoc b = s.blank(DocType::invoice, QStringLiteral("LAK"));
    // The spaces around the number are ignored in the comparison, and the duplicate is reported in
    // its trimmed form.
    b.number = QStringLiteral(" INV-0001 "); // arrived from another device
    s.save(b);
    EXPECT_EQ(s.duplicateNumbers(), QSet<QString>{QStringLiteral("INV-0001")});
    s.remove(b);
    EXPECT_TRUE(s.duplicateNumbers().isEmpty()) << "a deleted document is listed nowhere";
}

} // namespace
