/*
 * Checks the parts the server builds its record times and tokens on: the text form of a time, the
 * clock that stamps updates, and the signer with its key file. Time is driven by a ManualClock
 * wherever it matters, so expiry and clock jumps are tested to the millisecond without waiting.
 * Signer tests use either a fixed 32-byte key or one loaded from a temporary directory. The last
 * test signs token bodies by hand with libsodium, to reach expiry values that issue() would not
 * produce.
 */
#include "server/time_text.h"
#include "server/token_signer.h"
#include "server/update_clock.h"

#include "base/clock.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <QFile>

namespace {

TEST(RecordTime, WritesTheRecordApiFormAndReadsItBack)
{
    struct Case
    {
        qint64 ms;
        const char *text;
    };
    // The third row is the second plus 36000123 ms, which is 10 hours and 123 ms. The others cover
    // the epoch, the leap day of a century year that has one, and the last millisecond whose year
    // still fits four digits.
    const Case cases[] = {{0, "1970-01-01 00:00:00.000Z"},
                          {1735689600000, "2025-01-01 00:00:00.000Z"},
                          {1735725600123, "2025-01-01 10:00:00.123Z"},
                          {951782400000, "2000-02-29 00:00:00.000Z"},
                          {253402300799999, "9999-12-31 23:59:59.999Z"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(server::formatRecordTime(c.ms), c.text);
        EXPECT_EQ(server::parseRecordTime(c.text), c.ms);
    }
    // The reader takes only the exact form the writer gives: a "T" separator, a month 13 and
    // missing milliseconds are each refused with no value.
    EXPECT_EQ(server::parseRecordTime("2025-01-01T10:00:00.123Z"), std::nullopt);
    EXPECT_EQ(server::parseRecordTime("2025-13-01 10:00:00.123Z"), std::nullopt);
    EXPECT_EQ(server::parseRecordTime("2025-01-01 10:00:00Z"), std::nullopt);
}

TEST(RecordTime, TextOrderIsTimeOrder)
{
    // Cursors compare the texts; that is sound only while text order equals time order.
    qint64 prev = 1735689599990;
    // Starts 10 ms before 2025 and compares 39 neighbouring pairs, so it crosses a change of
    // second, day and year at once.
    for (qint64 ms = prev + 1; ms < prev + 40; ++ms)
        EXPECT_LT(server::formatRecordTime(ms - 1), server::formatRecordTime(ms));
    // Here the count of milliseconds grows from 12 to 13 digits. Unpadded numbers would sort
    // wrongly as text at this point; the fixed-width date does not.
    EXPECT_LT(server::formatRecordTime(999999999999), server::formatRecordTime(1000000000000));
}

// The results follow one rule: the larger of the current time and the last value plus one. With
// the clock at 900 and the last value 1002, that gives 1003.
TEST(UpdateClock, NeverRepeatsOrGoesBack)
{
    base::ManualClock clock(1000);
    server::UpdateClock updates(clock);
    EXPECT_EQ(updates.next(), 1000);
    EXPECT_EQ(updates.next(), 1001); // same millisecond: bumped
    EXPECT_EQ(updates.next(), 1002);
    clock.setNowMs(900);             // wall clock set back
    EXPECT_EQ(updates.next(), 1003);
    clock.setNowMs(5000);
    EXPECT_EQ(updates.next(), 5000);
    // The clock still reads 5000, so the next value must come from the observed 9000 plus one.
    updates.observe(9000);           // a newer time found on disk at start
    EXPECT_EQ(updates.next(), 9001);
}

class TokenSignerTest : public testsupport::TempDirTest
{};

TEST_F(TokenSignerTest, AcceptsItsOwnTokensUntilTheyExpire)
{
    base::ManualClock clock;
    const QByteArray key = server::TokenSigner::loadKey(dirPath(), {});
    // A lifetime of 60000 ms, so the two advances below land one second before the expiry and
    // exactly on it.
    server::TokenSigner signer(key, clock, 60000);
    const std::string token = signer.issue("user123456789ab");
    EXPECT_EQ(signer.verify(token), "user123456789ab");
    clock.advance(59000);
    EXPECT_EQ(signer.verify(token), "user123456789ab");
    clock.advance(1000);
    // At exactly 60000 ms the token is already refused: the moment of expiry does not belong to
    // its lifetime.
    EXPECT_EQ(signer.verify(token), std::nullopt);
}

TEST_F(TokenSignerTest, RefusesTamperedAndForeignTokens)
{
    base::ManualClock clock;
    server::TokenSigner signer(QByteArray(32, 'k'), clock);
    server::TokenSigner other(QByteArray(32, 'x'), clock);
    const std::string token = signer.issue("aaaaaaaaaaaaaaa");
    const size_t dot = token.find('.');

    std::string flipped = token;
    // Picks a letter that differs from the one present, so the body is certain to change while the
    // signature stays.
    flipped[dot - 2] = flipped[dot - 2] == 'A' ? 'B' : 'A';
    const std::string otherToken = other.issue("bbbbbbbbbbbbbbb");
    // A body from the other signer joined to this token's signature. Both halves are well formed,
    // so only the signature check can refuse it.
    const std::string swappedBody = otherToken.substr(0, otherToken.find('.')) + token.substr(dot);
    // The last case names the very user of the good token but is signed with the other key.
    const std::string cases[] = {"", "abc", ".", token.substr(0, dot), token + "x", flipped, swappedBody,
                                 other.issue("aaaaaaaaaaaaaaa")};
    for (const auto &t : cases) {
        SCOPED_TRACE(t);
        EXPECT_EQ(signer.verify(t), std::nullopt);
    }
}

TEST_F(TokenSignerTest, KeyIsMadeOnceAndReadableByItsOwnerOnly)
{
    const QByteArray first = server::TokenSigner::loadKey(dirPath(), {});
    EXPECT_GE(first.size(), 32);
    // A second load must return the same bytes; a new key would make every token issued before a
    // restart invalid.
    EXPECT_EQ(server::TokenSigner::loadKey(dirPath(), {}), first); // kept across starts
#ifndef Q_OS_WIN
    const auto perms = QFile::permissions(path("token.key"));
    // Masks out the group and other bits and expects none of them left; the owner's own bits are
    // not judged.
    EXPECT_EQ(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                       | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // A key others can read is refused rather than trusted.
    QFile::setPermissions(path("token.key"), perms | QFileDevice::ReadOther);
    EXPECT_THROW(server::TokenSigner::loadKey(dirPath(), {}), std::runtime_error);
#endif
}

TEST_F(TokenSignerTest, NamedKeyFileMustHoldEnoughBytes)
{
    QFile f(path("short.key"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Owner-only permissions, so that the refusal below is due to the nine bytes of content and
    // not to the check on who can read the file.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write("too-short");
    f.close();
    EXPECT_THROW(server::TokenSigner::loadKey(dirPath(), path("short.key")), std::runtime_error);
    // A key file that was named but is absent is an error, whereas the default key file is made on
    // first use.
    EXPECT_THROW(server::TokenSigner::loadKey(dirPath(), path("absent.key")), std::runtime_error);
}

TEST_F(TokenSignerTest, FileTokensAreShortLivedAndNoSessionTokens)
{
    base::ManualClock clock;
    server::TokenSigner signer(QByteArray(32, 'k'), clock);
    const std::string file = signer.issue("aaaaaaaaaaaaaaa", server::TokenSigner::Kind::File);
    const std::string session = signer.issue("aaaaaaaaaaaaaaa");
    // Same key, same user, both unexpired: only the kind differs. Each token must fail when
    // checked as the other kind, in both directions.
    EXPECT_EQ(signer.verify(file), std::nullopt);
    EXPECT_EQ(signer.verify(session, server::TokenSigner::Kind::File), std::nullopt);
    EXPECT_EQ(signer.verify(file, server::TokenSigner::Kind::File), "aaaaaaaaaaaaaaa");
    clock.advance(server::TokenSigner::kFileTtlMs);
    EXPECT_EQ(signer.verify(file, server::TokenSigner::Kind::File), std::nullopt);
}

// A well-signed token whose expiry is past what milliseconds can hold: checked without
// overflowing (the sanitizer build would report it).
TEST_F(TokenSignerTest, HugeExpiryIsCheckedWithoutOverflow)
{
    // This is 1735689600 in seconds, the unit of `exp`, so the last case below expires exactly
    // now.
    base::ManualClock clock(1735689600000);
    const QByteArray key(32, 'k');
    server::TokenSigner signer(key, clock);
    auto b64 = [](const std::string &bytes) {
        return QByteArray::fromStdString(bytes).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
    };
    // `exp` is pasted in as raw text, so numbers too large for an integer type reach the parser
    // unchanged.
    auto forged = [&](const std::string &exp) {
        const std::string body = b64("{\"id\":\"aaaaaaaaaaaaaaa\",\"type\":\"auth\",\"exp\":" + exp + "}");
        unsigned char mac[crypto_auth_hmacsha256_BYTES];
        crypto_auth_hmacsha256_state st;
        crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size()));
        // The signature covers the encoded body, not the JSON behind it. It has to match what the
        // signer does, or every case would be refused for its signature and prove nothing about
        // the expiry.
        crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char *>(body.data()), body.size());
        crypto_auth_hmacsha256_final(&st, mac);
        return body + "." + b64(std::string(reinterpret_cast<const char *>(mac), sizeof mac));
    };
    // The largest signed 64-bit value: times 1000 it would overflow, yet the token must count as
    // valid.
    EXPECT_EQ(signer.verify(forged("9223372036854775807")), "aaaaaaaaaaaaaaa"); // far future
    EXPECT_EQ(signer.verify(forged("18446744073709551615")), std::nullopt);    // past any integer
    // The same overflow in the other direction; the token must count as long expired.
    EXPECT_EQ(signer.verify(forged("-9223372036854775807")), std::nullopt);
    EXPECT_EQ(signer.verify(forged("1735689600")), std::nullopt); // now: expired
}

} // namespace
