// Document numbers of two devices of one shop against the stand-in server: blocks the server
// hands out never meet, and numbers taken offline that meet anyway are found on both devices.

#include "data/documents/doc_numbers_api.h"

#include "data/two_devices_fixture.h"
#include "support/system_services.h"

namespace {

using core::DocType;
using testsupport::ServerDevice;

class DocNumbersTwoDevices : public testsupport::TwoDevicesTest
{
protected:
    DocNumbersTwoDevices()
        : TwoDevicesTest(43, 20000)
    { }
    void SetUp() override { openDevices(a, "a", b, "b"); }

    std::shared_ptr<data::DocStore> online(ServerDevice &d)
    {
        data::ServerAccess access;
        access.url = [url = server.baseUrl()] { return url; };
        access.token = [token = owner.token] { return std::optional<QString>(token); };
        return std::make_shared<data::DocStore>(*d.shop, clock, data::docNumbersFromServer(access));
    }
    static QString invoice(data::DocStore &s) { return s.save(s.blank(DocType::invoice, QStringLiteral("LAK"))).number; }
    static int stored(ServerDevice &d) { return int(data::DocStore(*d.shop, testsupport::systemClock()).all().size()); }

    ServerDevice a;
    ServerDevice b;
};

TEST_F(DocNumbersTwoDevices, NumbersAreUniqueAndADuplicateIsShownOnBoth)
{
    // Both offline and new: each takes INV-0001 from the shop's counter.
    data::DocStore offA(*a.shop, clock);
    data::DocStore offB(*b.shop, clock);
    EXPECT_EQ(invoice(offA), QStringLiteral("INV-0001"));
    EXPECT_EQ(invoice(offB), QStringLiteral("INV-0001"));
    ASSERT_TRUE(pumpUntil([&] { return stored(a) == 2 && stored(b) == 2; }));
    const QSet<QString> twice{QStringLiteral("INV-0001")};
    EXPECT_EQ(offA.duplicateNumbers(), twice);
    EXPECT_EQ(offB.duplicateNumbers(), twice);

    // Online: each device's numbers come from its own block of the server's.
    auto onA = online(a);
    auto onB = online(b);
    testsupport::run(onA->reserveNumbers());
    testsupport::run(onB->reserveNumbers());
    ASSERT_GT(onA->numbersLeft(DocType::invoice), 0);
    ASSERT_GT(onB->numbersLeft(DocType::invoice), 0);
    QSet<QString> numbers;
    for (int i = 0; i < 4; ++i) {
        for (data::DocStore *s : {onA.get(), onB.get()}) {
            const QString n = invoice(*s);
            EXPECT_TRUE(n.startsWith(QStringLiteral("INV-"))) << n.toStdString();
            EXPECT_FALSE(numbers.contains(n) || n == QStringLiteral("INV-0001")) << n.toStdString();
            numbers.insert(n);
        }
    }
    ASSERT_TRUE(pumpUntil([&] { return stored(a) == 10 && stored(b) == 10; }));
    EXPECT_EQ(onA->duplicateNumbers(), twice);
    EXPECT_EQ(onB->duplicateNumbers(), twice);
}

} // namespace
