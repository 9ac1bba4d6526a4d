/*
 * Checks reading, validating and rebuilding Lao QR payment texts in the EMV layout, where each
 * field is a two-digit tag, a two-digit length and a value, and tag 63 closes the text with a CRC.
 * laoQrWithAmount and buildLaoQr both turn a static code into a dynamic one that carries an
 * amount, then compute a new CRC. They differ on input they cannot use: the first hands the text
 * back unchanged, the second returns nullopt. Their arguments also come in opposite order.
 */
#include "core/money/lao_qr.h"

#include <gtest/gtest.h>

namespace {

// A static payload: format, point of initiation 11, merchant account, country, name, city.
QString staticPayload()
{
    // The body ends with "6304" because the CRC covers its own tag and length as well as the
    // fields before them.
    const QString body = QStringLiteral("000201010211"
                                        "3826" "0012A005266284" "0108VEXLO123"
                                        "5802LA" "5909VEXLO CAF" "6009Vientiane"
                                        "6304");
    return body + core::emvCrcHex(body);
}

TEST(LaoQr, CrcMatchesTheCheckVector)
{
    // 29B1 is the well-known check value of CRC-16/CCITT-FALSE, with polynomial 0x1021 and initial
    // value 0xFFFF.
    EXPECT_EQ(core::emvCrc16(QStringLiteral("123456789")), 0x29B1);
    EXPECT_EQ(core::emvCrcHex(QStringLiteral("123456789")), QStringLiteral("29B1"));
}

TEST(LaoQr, Validity)
{
    const QString good = staticPayload();
    EXPECT_TRUE(core::laoQrIsValid(good));
    // Blanks and line breaks around the text are ignored.
    EXPECT_TRUE(core::laoQrIsValid(QStringLiteral("  \n") + good + QStringLiteral("\n")));
    // The CRC's hex digits may be in lower case.
    EXPECT_TRUE(core::laoQrIsValid(good.left(good.size() - 4) + good.right(4).toLower()));
    QString wrong = good;
    // The replacement always differs from the digit it replaces, so the CRC is sure to be wrong.
    wrong[wrong.size() - 1] = wrong.back() == u'0' ? u'1' : u'0';
    EXPECT_FALSE(core::laoQrIsValid(wrong));
    EXPECT_FALSE(core::laoQrIsValid(good + QStringLiteral("0100")));  // something after the CRC
    EXPECT_FALSE(core::laoQrIsValid(good.mid(6)));                   // does not start with "00"
    EXPECT_FALSE(core::laoQrIsValid(QString()));
    EXPECT_FALSE(core::laoQrIsValid(good.left(good.size() - 3)));    // truncated
}

TEST(LaoQr, CrcDigitsThatReadLikeTheCrcTagAreHandled)
{
    // Search for a payload whose own CRC digits are "6304": its text then ends in "63046304",
    // and finding the CRC field by the last "6304" in the text would get it wrong.
    for (int i = 0; i < 1000000; ++i) {
        // Field 09 carries the counter padded to six digits, which keeps its declared length of 06
        // right for each value of the loop.
        const QString body = QStringLiteral("000201010211") + QStringLiteral("0906") +
                QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')) + QStringLiteral("6304");
        const QString crc = core::emvCrcHex(body);
        if (crc != u"6304")
            continue;
        const QString text = body + crc;
        EXPECT_TRUE(core::laoQrIsValid(text)) << text.toStdString();
        const QString rebuilt = core::laoQrWithAmount(text, 5000);
        EXPECT_TRUE(core::laoQrIsValid(rebuilt)) << rebuilt.toStdString();
        // The amount 5000 is written as 54, 04, 5000, and must be there once.
        EXPECT_EQ(rebuilt.count(QStringLiteral("5404")), 1);
        return;
    }
    // Without this the test would pass having checked nothing if the search came up empty.
    FAIL() << "no payload with such a CRC found";
}

TEST(LaoQr, RebuildSetsDynamicAmountCurrencyAndOrder)
{
    const QString once = core::laoQrWithAmount(staticPayload(), 25000);
    EXPECT_TRUE(core::laoQrIsValid(once));
    EXPECT_TRUE(once.contains(QStringLiteral("010212")));
    EXPECT_FALSE(once.contains(QStringLiteral("010211")));
    const auto fields = core::parseEmv(once);
    ASSERT_TRUE(fields.has_value());
    QStringList tags;
    for (const auto &f : *fields)
        tags << f.tag;
    // The static payload has neither 53 nor 54; the rebuild adds them between the merchant account
    // and the country and keeps the CRC last.
    EXPECT_EQ(tags, (QStringList{"00", "01", "38", "53", "54", "58", "59", "60", "63"}));
    // 418 is the numeric currency code of the kip.
    EXPECT_TRUE(once.contains(QStringLiteral("5303418")));
    EXPECT_TRUE(once.contains(QStringLiteral("540525000")));

    // Rebuilding an already dynamic text replaces the amount: 540525000 gives way to 54017.
    const QString twice = core::laoQrWithAmount(once, 7);
    EXPECT_TRUE(core::laoQrIsValid(twice));
    EXPECT_EQ(twice.count(QStringLiteral("5401")), 1);
    EXPECT_FALSE(twice.contains(QStringLiteral("25000")));
    // Counting parsed fields is stricter than searching the text, where the digits 54 could also
    // turn up inside a value.
    int tag54 = 0;
    const auto twiceFields = core::parseEmv(twice);
    ASSERT_TRUE(twiceFields.has_value());
    for (const auto &f : *twiceFields)
        tag54 += f.tag == u"54";
    EXPECT_EQ(tag54, 1);
}

TEST(LaoQr, RebuildKeepsOtherCurrencyAndLeavesBadTextAlone)
{
    // Field 53 already says 764, the baht, and must not be overwritten with the kip's 418.
    const QString body = QStringLiteral("0002010102115303764") + QStringLiteral("6304");
    const QString thb = core::laoQrWithAmount(body + core::emvCrcHex(body), 100);
    EXPECT_TRUE(thb.contains(QStringLiteral("5303764")));
    EXPECT_FALSE(thb.contains(QStringLiteral("418")));

    // The text stops right after tag 53, so it cannot be parsed; even its leading blank comes back
    // untouched.
    const QString truncated = QStringLiteral(" 00020101021253");
    EXPECT_EQ(core::laoQrWithAmount(truncated, 100), truncated);

    // Empty text counts as a payload without fields, so the result holds just 01, 53, 54 and 63.
    const QString empty = core::laoQrWithAmount(QString(), 10);
    const auto fields = core::parseEmv(empty);
    ASSERT_TRUE(fields.has_value());
    ASSERT_EQ(fields->size(), 4);
    EXPECT_EQ(empty.left(21), QStringLiteral("010212530341854021063"));
}

TEST(LaoQr, LengthsAreTwoDigits)
{
    // Ten digits of amount need the length "10", while five need "05" with its leading zero.
    const QString rebuilt = core::laoQrWithAmount(QStringLiteral("000201"), 1234567890);
    EXPECT_TRUE(rebuilt.contains(QStringLiteral("54101234567890")));
    EXPECT_TRUE(core::laoQrWithAmount(QStringLiteral("000201"), 12345).contains(QStringLiteral("540512345")));
}

} // namespace

namespace {

// Unlike staticPayload, this code already carries its currency in field 53, so a rebuild adds only
// the amount.
const QString kStaticDocQr =
        QStringLiteral("00020101021138220004BCEL0110123456789053034185802LA5904SHOP6304F698");

} // namespace

TEST(DocLaoQr, BuildsTheDynamicPayloadInFieldOrder)
{
    struct Case
    {
        const char *name;
        QString emv;
        qint64 amount;
        std::optional<QString> want;
    };
    // The rebuilt texts change 010211 to 010212 and place 5406150000 right before the country
    // field 5802LA.
    const Case cases[] = {
        {"static payload", kStaticDocQr, 150000,
                QStringLiteral("00020101021238220004BCEL01101234567890530341854061500005802LA5904SHOP6304AD2D")},
        {"leading blanks", QStringLiteral("  ") + kStaticDocQr, 150000,
                QStringLiteral("00020101021238220004BCEL01101234567890530341854061500005802LA5904SHOP6304AD2D")},
        // The payload's own CRC reads 6304: the whole field goes, not the digits.
        {"crc reading 6304",
                QStringLiteral("00020101021138220004BCEL0110123456789053034185802LA5909SHOP6842663046304"),
                150000,
                QStringLiteral("00020101021238220004BCEL01101234567890530341854061500005802LA5909SHOP684266304D75D")},
        {"not emv", QStringLiteral("hello"), 5, std::nullopt},
        {"empty", QString(), 5, std::nullopt},
        {"other start", QStringLiteral("0002020102115802LA"), 5, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = core::buildLaoQr(c.amount, c.emv);
        EXPECT_EQ(got, c.want);
        // A nullopt result has nothing to validate, so this must stay behind the check.
        if (got)
            EXPECT_TRUE(core::laoQrIsValid(*got));
    }
}

TEST(DocLaoQr, AmountFieldIsReplacedOrAppended)
{
    // A present amount is replaced, not doubled.
    const QString withAmount = *core::buildLaoQr(999, kStaticDocQr);
    // The input holds 5403999, and the outcome must equal a build from the code that never had an
    // amount.
    const QString again = *core::buildLaoQr(150000, withAmount);
    EXPECT_EQ(again, *core::buildLaoQr(150000, kStaticDocQr));
    EXPECT_EQ(again.count(QStringLiteral("540615")), 1);

    // No country field: the amount goes last, before the CRC; 0 is "54010".
    const QString noCountry = QStringLiteral("000201010211");
    // The input has no CRC field either; the builder accepts that and appends one.
    const QString built = *core::buildLaoQr(0, noCountry);
    EXPECT_EQ(built.left(built.size() - 4), QStringLiteral("000201010212540106304"));
    EXPECT_EQ(built.right(4), core::emvCrcHex(QStringLiteral("000201010212540106304")));
}
