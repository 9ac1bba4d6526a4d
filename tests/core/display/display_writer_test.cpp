/*
 * Checks the writer that sends the sale to a customer display, together with the document, line
 * texts, image addresses and link that go with it. The writer tests move a ManualClock by hand, so
 * a delayed write happens only when advance() reaches its due time, and a Recorder takes the place
 * of the store behind the sink. Those tests need setTarget() with a key before schedule() or
 * write() can succeed. The document tests need no store: they compare what the conversions return,
 * often for the Counter and PaymentDialog sources side by side.
 */
#include "core/display/display_writer.h"

#include "base/clock.h"
#include "core/display/customer_display.h"
#include "core/docstore/field_value.h"
#include "core/money/shop_currency.h"
#include "core/sale/cart_item.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QUrl>
#include <QUrlQuery>

#include <stdexcept>
#include <vector>

using namespace core;

namespace {

struct Written
{
    QString key;
    base::Json doc;
};

// The sink captures this, so a Recorder must outlive the writer that holds its sink. The tests
// declare it before the writer for that reason.
struct Recorder
{
    std::vector<Written> writes;
    // While set, the sink throws before it records, so writes stays as it was.
    bool fail = false;
    DisplayWriter::Sink sink()
    {
        return [this](const QString &key, const base::Json &doc) {
            if (fail)
                throw std::runtime_error("store refused");
            writes.push_back({key, doc});
        };
    }
};

// Line i carries 1000 * (i + 1) kip, so cartDoc(2) holds lines of 1000 and 2000. Total, queue and
// the other fields keep their defaults until a test sets them.
DisplayDocument cartDoc(int lines)
{
    DisplayDocument d;
    d.state = DisplayState::Cart;
    d.shopName = QStringLiteral("ຮ້ານ");
    for (int i = 0; i < lines; ++i)
        d.items.push_back(
                {QStringLiteral("item %1").arg(i), 1, testmoney::kip(1000 * (i + 1)), {}});
    return d;
}

} // namespace

TEST(DisplayWriter, DebouncesBySignatureOnTheClock)
{
    base::ManualClock clock;
    Recorder rec;
    DisplayWriter w(clock, DisplaySource::Counter, rec.sink());
    w.setTarget(true, QStringLiteral("d1"));
    int fired = 0;
    auto fire = [&] {
        ++fired;
        w.write(cartDoc(1));
    };

    // The wait is 400 ms. The second signature is scheduled at 399 and falls due at 799, so
    // nothing may run at 798. Had the first one survived, it would have fired at 400.
    EXPECT_TRUE(w.schedule(QStringLiteral("1|1000"), fire));
    clock.advance(399);
    EXPECT_EQ(fired, 0);
    // A new signature restarts the wait; the same one again is ignored.
    EXPECT_TRUE(w.schedule(QStringLiteral("2|3000"), fire));
    EXPECT_FALSE(w.schedule(QStringLiteral("2|3000"), fire));
    clock.advance(399);
    EXPECT_EQ(fired, 0);
    clock.advance(1);
    EXPECT_EQ(fired, 1);
    ASSERT_EQ(rec.writes.size(), 1u);
    EXPECT_EQ(rec.writes[0].key, QStringLiteral("d1"));

    // After clearSignature the same signature runs again.
    EXPECT_FALSE(w.schedule(QStringLiteral("2|3000"), fire));
    // A signature stays remembered after its write has run, which is why the call above is refused
    // while the cart is unchanged.
    w.clearSignature();
    EXPECT_TRUE(w.schedule(QStringLiteral("2|3000"), fire));
    // Drops the write accepted just above. The following 1000 ms is well past the wait, so fired
    // staying at 1 shows that the timer is gone.
    w.cancelPending();
    clock.advance(1000);
    EXPECT_EQ(fired, 1);
}

TEST(DisplayWriter, WritesNothingWhenOffOrWithoutKeyAndSwallowsSinkFailures)
{
    base::ManualClock clock;
    Recorder rec;
    DisplayWriter w(clock, DisplaySource::Counter, rec.sink());
    int fired = 0;
    // A new writer has no target, so both calls are refused. The refusal must not block the
    // signature later: the same "1|5" is accepted once a target is set.
    EXPECT_FALSE(w.schedule(QStringLiteral("1|5"), [&] { ++fired; }));
    EXPECT_FALSE(w.write(cartDoc(1)));

    // Switched on but with an empty key still counts as having nowhere to write.
    w.setTarget(true, QString());
    EXPECT_FALSE(w.write(cartDoc(1)));

    // Switching off drops a write already scheduled.
    w.setTarget(true, QStringLiteral("d1"));
    EXPECT_TRUE(w.schedule(QStringLiteral("1|5"), [&] { ++fired; }));
    w.setTarget(false, QStringLiteral("d1"));
    clock.advance(1000);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(rec.writes.empty());

    w.setTarget(true, QStringLiteral("d1"));
    // The sink throws from here on. write() has to turn that into false, so that a failing store
    // does not interrupt its caller.
    rec.fail = true;
    EXPECT_FALSE(w.write(cartDoc(1)));
}

TEST(DisplayWriter, DestroyedWriterLeavesNoTimerBehind)
{
    base::ManualClock clock;
    Recorder rec;
    {
        DisplayWriter w(clock, DisplaySource::Counter, rec.sink());
        w.setTarget(true, QStringLiteral("d1"));
        w.schedule(QStringLiteral("1|5"), [] { FAIL() << "fired after destruction"; });
    }
    // The clock outlives the writer, so a timer left in it could still call back on behalf of a
    // destroyed object. Counting the timers shows this without advancing the clock.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(CustomerDisplay, CounterDocumentKeepsThirtyLinesAndItsOwnFields)
{
    base::ManualClock clock;
    // 35 lines go past the cap of 30. Index 29 holding "item 29" shows that the first thirty are
    // kept, not the last.
    DisplayDocument d = cartDoc(35);
    // Only the first line gets a thumbnail, so the second can show that img is left out rather
    // than written empty.
    d.items[0].thumbnail = QStringLiteral("http://x/api/files/a?thumb=128x128");
    d.total = testmoney::kip(42000);
    d.queue = 7;
    const base::Json j = d.toJson(DisplaySource::Counter, 1234);
    EXPECT_EQ(j["state"], "cart");
    ASSERT_EQ(j["items"].size(), 30u);
    EXPECT_EQ(j["items"][29]["n"], "item 29");
    EXPECT_EQ(j["items"][0]["img"], "http://x/api/files/a?thumb=128x128");
    EXPECT_FALSE(j["items"][1].contains("img"));
    EXPECT_EQ(j["queue"], 7);
    EXPECT_EQ(j["ts"], 1234);
    EXPECT_FALSE(j.contains("ccy"));
    // The keys are compared as a list, so their order counts as well as their presence. qr, change
    // and the member fields appear although this document never set them.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
            (std::vector<std::string>{"state", "shopName", "items", "total", "qr", "change",
                    "queue", "memberName", "pointsEarned", "pointsTotal", "ts"}));
}

TEST(CustomerDisplay, PaymentDialogDocumentHasCurrencyAndServerTime)
{
    DisplayDocument d = cartDoc(2);
    d.state = DisplayState::Paying;
    // The line has a thumbnail, yet the payment dialog's document must carry no img for it.
    d.items[0].thumbnail = QStringLiteral("data:x");
    d.qr = QStringLiteral("000201");
    d.currencyWord = QStringLiteral("ກີບ");
    const base::Json j = d.toJson(DisplaySource::PaymentDialog, 1234);
    EXPECT_EQ(j["state"], "paying");
    EXPECT_EQ(j["ccy"], "ກີບ");
    // The payment dialog leaves a server time marker in ts, and the 1234 passed in goes unused.
    // The counter writes that number itself.
    EXPECT_EQ(FieldValue::kindOf(j["ts"]), FieldValue::Kind::ServerTimestamp);
    EXPECT_FALSE(j.contains("queue"));
    EXPECT_FALSE(j["items"][0].contains("img"));
}

TEST(CustomerDisplay, LineTextsOfEachWriter)
{
    CartItem item(Product("p1", "ກາເຟ", testmoney::kip(15000), "Drink", ""), "L", "", {}, 2,
            base::Money::fromDouble(30000, ShopCurrency::kip));
    item.variantLabel = QStringLiteral("ແດງ");
    // The counter puts the size in brackets between name and variant, while the payment dialog
    // leaves the size out.
    EXPECT_EQ(DisplayLine::fromCartItem(item, DisplaySource::Counter).text,
            QStringLiteral("ກາເຟ (L) ແດງ"));
    EXPECT_EQ(DisplayLine::fromCartItem(item, DisplaySource::PaymentDialog).text,
            QStringLiteral("ກາເຟ ແດງ"));
    // The size "Normal" is not shown, and an empty variant must not leave a trailing space.
    item.size = QStringLiteral("Normal");
    item.variantLabel.clear();
    const DisplayLine plain = DisplayLine::fromCartItem(item, DisplaySource::Counter);
    EXPECT_EQ(plain.text, QStringLiteral("ກາເຟ"));
    EXPECT_EQ(plain.quantity, 2);
    EXPECT_EQ(plain.total, testmoney::kip(30000));
}

TEST(CustomerDisplay, ImageAddresses)
{
    struct Case
    {
        const char *image;
        const char *expected;
    };
    // An address under /api/files/ gets the thumb parameter only if it has no query yet. Other web
    // addresses and data: images pass through unchanged, and local or asset paths become empty.
    const Case cases[] = {
            {"", ""},
            {"https://s.example/api/files/abc.jpg", "https://s.example/api/files/abc.jpg?thumb=128x128"},
            {"https://s.example/api/files/abc.jpg?v=2", "https://s.example/api/files/abc.jpg?v=2"},
            {"https://cdn.example/a.jpg", "https://cdn.example/a.jpg"},
            {"/home/shop/pictures/a.jpg", ""},
            {"assets/products/coffee.png", ""},
            {"data:image/jpeg;base64,AAAA", "data:image/jpeg;base64,AAAA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(displayImageAddress(QString::fromUtf8(c.image)), QString::fromUtf8(c.expected));
    }
}

TEST(CustomerDisplay, LinkCarriesShopAndKeyAsUtf8UrlSafeBase64)
{
    struct Case
    {
        const char *shop;
        const char *key;
    };
    // "a|b" is 3 bytes and fills one group of four characters without padding, while the 23 bytes
    // of the first case need one "=".
    const Case cases[] = {{"shop1", "d1735689600000123"}, {"ຮ້ານ?>", "d~ກ"}, {"a", "b"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shop);
        const QString link = displayLink(QStringLiteral("https://s.example/menu"),
                QString::fromUtf8(c.shop), QString::fromUtf8(c.key));
        ASSERT_TRUE(link.startsWith(QStringLiteral("https://s.example/menu/?d=")));
        const QString d = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("d"));
        EXPECT_FALSE(d.contains(QLatin1Char('+')) || d.contains(QLatin1Char('/')));
        EXPECT_EQ(d.size() % 4, 0); // padded to whole groups
        // Without the abort flag Qt skips invalid characters, and a malformed value could still
        // decode. With it the result is empty and the comparison below fails.
        const QByteArray raw = QByteArray::fromBase64(d.toLatin1(),
                QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        EXPECT_EQ(QString::fromUtf8(raw), QString::fromUtf8(c.shop) + "|" + QString::fromUtf8(c.key));
    }
}
