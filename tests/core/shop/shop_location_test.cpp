// The coordinate pair in a typed or pasted position, and the map link made from it.

#include "core/shop/shop_location.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

using namespace Qt::StringLiterals;

// The digits come back as they were typed, with just the blank after the comma removed. In the
// pasted link the pair ends before ",17z", so the zoom is not taken for a coordinate.
TEST(ShopLocation, FindsAPairWithThreeDecimalsOrMore)
{
    const struct
    {
        QString text;
        QString pair; // empty: none
    } cases[] = {
            {u"17.96,102.61"_s, u""_s},
            {u"17.9667, 102.6001"_s, u"17.9667,102.6001"_s},
            {u"https://maps.example/@17.966667,102.600001,17z"_s, u"17.966667,102.600001"_s},
            {u"-8.123456,115.123456"_s, u"-8.123456,115.123456"_s},
    };
    for (const auto &c : cases) {
        const auto found = core::coordinatesIn(c.text);
        EXPECT_EQ(found ? found->lat + u',' + found->lng : QString(), c.pair) << c.text.toStdString();
    }
    // Both numbers are rounded to six decimals: 17.9666666 goes up to 17.966667 and 102.6000011
    // down to 102.600001.
    EXPECT_EQ(core::pinText(17.9666666, 102.6000011), u"17.966667,102.600001"_s);
}

TEST(ShopLocation, TheMapLinkCarriesThePairAsItsQuery)
{
    // The base address has no path of its own; the function adds the path and joins latitude and
    // longitude with a comma.
    const QUrl url = core::mapSearchUrl(u"https://maps.example"_s, {u"17.966667"_s, u"102.600001"_s});
    EXPECT_EQ(url.host(), u"maps.example"_s);
    EXPECT_EQ(url.path(), u"/maps/search/"_s);
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(u"api"_s), u"1"_s);
    EXPECT_EQ(query.queryItemValue(u"query"_s), u"17.966667,102.600001"_s);
}
