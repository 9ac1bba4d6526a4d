// The vendor console's rules: chat numbers, last sign-in days, new shops, the proposed
// password's shape, and the creation check on the trimmed password.

#include "core/admin/console_rules.h"

#include "base/random.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

TEST(ConsoleRules, ChatNumbersDaysAndNewShops)
{
    const struct
    {
        // A leading 0 gives way to the country code 856, and a number that already has the code
        // keeps it once, without plus sign or blanks. The short third number gives empty text, not
        // a partial number.
        QString phone, chat;
    } phones[] = {{u"020 5555 1234"_s, u"8562055551234"_s}, {u"+856 20 5555 1234"_s, u"8562055551234"_s},
            {u"0 12 345"_s, u""_s}};
    for (const auto &p : phones)
        EXPECT_EQ(core::console::waNumber(p.phone), p.chat) << p.phone.toStdString();

    // Five past midnight separates calendar days from elapsed time: 21:00 the evening before is
    // only about three hours ago, yet must read as yesterday, while one minute ago is still today.
    const QDateTime justAfterMidnight(QDate(2026, 3, 10), QTime(0, 5));
    const qint64 now = justAfterMidnight.toMSecsSinceEpoch();
    EXPECT_EQ(core::console::lastSeen(QDateTime(QDate(2026, 3, 9), QTime(21, 0)).toMSecsSinceEpoch(), justAfterMidnight),
            u"ມື້ວານ"_s);
    EXPECT_EQ(core::console::lastSeen(now - 60000, justAfterMidnight), u"ມື້ນີ້"_s);
    EXPECT_EQ(core::console::lastSeen(now - 3 * 86400000LL, justAfterMidnight), u"3 ມື້ກ່ອນ"_s);
    EXPECT_EQ(core::console::lastSeen(std::nullopt, justAfterMidnight), u"ຍັງບໍ່ເຂົ້າໃຊ້"_s);

    // The two checks lie on either side of the cutoff, which falls between 71 and 73 hours. A shop
    // with no creation time does not count as new.
    EXPECT_TRUE(core::console::isNew(now - 71 * 3600000LL, now));
    EXPECT_FALSE(core::console::isNew(now - 73 * 3600000LL, now));
    EXPECT_FALSE(core::console::isNew(std::nullopt, now));
}

TEST(ConsoleRules, PasswordsAreProposedAndCheckedTrimmed)
{
    // The fixed seed makes the twenty proposals the same on every run.
    base::SeededRandom random(3);
    static const QRegularExpression shape(u"^[A-Z][a-z]{4}[0-9]{4}$"_s);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(shape.match(core::console::tempPassword(random)).hasMatch());

    // The password would pass here, so the refusal comes from the address, which has no "@".
    EXPECT_FALSE(core::console::creationValid(u"owner.shop.la"_s, u"Abcde1234"_s));
    EXPECT_FALSE(core::console::creationValid(u"a@b.la"_s, u"Abc1234"_s)) << "seven characters";
    EXPECT_FALSE(core::console::creationValid(u"a@b.la"_s, u"        "_s)) << "eight blanks";
    // Nine characters as typed but seven once trimmed, so the length must be taken after trimming.
    // The last check passes with exactly eight.
    EXPECT_FALSE(core::console::creationValid(u"a@b.la"_s, u" Abc1234 "_s)) << "counted trimmed";
    EXPECT_TRUE(core::console::creationValid(u"a@b.la"_s, u"Abcd1234"_s));
}

TEST(ConsoleRules, TheChatLinkCarriesTheWelcomeTextEncoded)
{
    // The address and password carry characters that have a meaning in a link, such as "&", "#",
    // "%" and "+".
    const QString text = core::console::welcomeText(u"a+b@shop.la"_s, u"Pa&ss=1#%41"_s, u"https://dl.example/app?x=1"_s);
    EXPECT_EQ(text, u"ບັນຊີ Vexlo Plondi POS ຂອງທ່ານ\nອີເມລ: a+b@shop.la\nລະຫັດຜ່ານ: Pa&ss=1#%41\n"
                    u"ດາວໂຫຼດແອັບ: https://dl.example/app?x=1"_s);
    // With or without a closing slash the base must give the same link, with one slash before the
    // number.
    for (const QString &base : {u"https://chat.example/"_s, u"https://chat.example"_s}) {
        const QUrl link = core::console::chatLink(base, u"8562055551234"_s, text);
        const QString encoded = link.toString(QUrl::FullyEncoded);
        EXPECT_TRUE(encoded.startsWith(u"https://chat.example/8562055551234?text="_s)) << encoded.toStdString();
        // A bare "&" would end the text early and begin another query item.
        EXPECT_EQ(encoded.count(u'&'), 0) << encoded.toStdString();
        // Many readers of a query take a bare "+" for a blank, which would change the address and
        // so the login, so it has to be sent as %2B.
        EXPECT_EQ(encoded.count(u'+'), 0) << encoded.toStdString();
        EXPECT_EQ(QUrlQuery(link).queryItemValue(u"text"_s, QUrl::FullyDecoded), text);
    }
}
