/*
 * Checks number input in two layers: functions that group and parse a text, and a formatter that
 * regroups a field while it is being typed in. Parsing accepts the commas that grouping adds, so a
 * formatted text can be read back. The formatter compares the text before and after an edit, keeps
 * what is allowed, groups it again and puts the cursor back by counting digits, not characters.
 */
#include "core/common/num_input.h"

#include "core/common/format_error.h"
#include "core/money/thousands_formatter.h"

#include <gtest/gtest.h>

using namespace core;

TEST(NumInput, GroupThousands)
{
    // Existing commas are removed before grouping, so "1,2,3" gives "123". A text that is not a
    // number comes back untouched, comma included. Digits after the point are not grouped, and a
    // lone trailing point stays so that typing can go on.
    const std::pair<const char *, const char *> cases[] = {
            {"1234567.5", "1,234,567.5"}, {"-1234", "-1,234"}, {"12.", "12."}, {"1,2,3", "123"},
            {"abc", "abc"}, {"", ""}, {"1234.5678", "1,234.5678"}, {"12,a", "12,a"}, {"123", "123"},
            {"1000000", "1,000,000"}, {"໑໒໓໔", "໑໒໓໔"}, // Lao digits are not digits here
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(groupThousands(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(NumInput, Parsing)
{
    EXPECT_EQ(tryParseDouble("1,234.50"), 1234.5);
    EXPECT_EQ(tryParseDouble(" -2e3 "), -2000.0);
    EXPECT_EQ(tryParseDouble(".5"), 0.5);
    EXPECT_FALSE(tryParseDouble("1.2.3"));
    EXPECT_FALSE(tryParseDouble(""));
    // Infinity and hexadecimal are forms C's strtod would take, and they are refused here.
    EXPECT_FALSE(tryParseDouble("inf"));
    EXPECT_FALSE(tryParseDouble("0x10"));
    EXPECT_FALSE(tryParseDouble("໑໒"));
    EXPECT_EQ(tryParseInt("1,000"), 1000);
    EXPECT_EQ(tryParseInt("-42"), -42);
    EXPECT_EQ(tryParseInt("ff", 16), 255);
    EXPECT_FALSE(tryParseInt("12.0"));
    // Twenty nines lie beyond 64 bits. The result is empty, not a clamped or wrapped number.
    EXPECT_FALSE(tryParseInt("99999999999999999999"));
    EXPECT_EQ(parseDouble("15,000"), 15000.0);
    EXPECT_EQ(parseInt("7"), 7);
    // The forms without "try" throw where the others return nothing.
    EXPECT_THROW(parseDouble(""), FormatError);
    EXPECT_THROW(parseInt("seven"), FormatError);
}

namespace {

// One edit as a line edit reports it: the text and the collapsed cursor after the change.
TextEditValue at(const char *text, int cursor)
{
    return {QString::fromUtf8(text), cursor, cursor};
}

} // namespace

TEST(ThousandsFormatter, FormatsEditsAndPlacesCursor)
{
    const ThousandsFormatter money(ThousandsFormatter::Decimals::Allowed);
    const ThousandsFormatter whole(ThousandsFormatter::Decimals::Whole);
    struct Case
    {
        const char *name;
        const ThousandsFormatter &f;
        TextEditValue oldValue, newValue;
        const char *text;
        int cursor;
    };
    // In LetterInMiddle the x goes and one digit stands before the cursor, so it lands at 1, ahead
    // of the comma. In BackspaceOverSeparator the digits are the same before and after, which
    // would put the comma straight back; the digit before it is removed instead. A selection of -1
    // means the end of the text.
    const Case cases[] = {
            {"GroupsTyping", whole, at("123", 3), at("1234", 4), "1,234", 5},
            {"MinusChangesNothing", money, at("1,234", 5), at("1,234-", 6), "1,234", 5},
            {"LetterInMiddle", money, at("1,234", 2), at("1,x234", 3), "1,234", 1},
            {"PointDroppedForWhole", whole, at("12", 2), at("12.", 3), "12", 2},
            {"PointKept", money, at("12", 2), at("12.", 3), "12.", 3},
            {"SecondPointDropped", money, at("12.5", 4), at("12.5.", 5), "12.5", 4},
            {"BackspaceOverSeparator", money, at("1,234", 2), at("1234", 1), "234", 0},
            {"DeleteRegroups", money, at("1,234", 5), at("1,23", 4), "123", 3},
            {"InsertInMiddleKeepsDigit", money, at("1,234", 1), at("19,234", 2), "19,234", 2},
            {"NoSelectionMeansEnd", money, at("", 0), {"12345", -1, -1}, "12,345", 6},
            {"PasteWithCommas", money, at("", 0), at("1,2,3,4,5,6", 11), "123,456", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextEditValue out = c.f.formatEditUpdate(c.oldValue, c.newValue);
        EXPECT_EQ(out.text, QString::fromUtf8(c.text));
        EXPECT_EQ(out.selectionBase, c.cursor);
        EXPECT_EQ(out.selectionExtent, c.cursor);
    }
}

// validate changes the text and the cursor in place and keeps the text it showed. The second call
// depends on the first: without the remembered "1,234", the incoming "1234" would look like plain
// typing.
TEST(ThousandsFormatter, ValidatorRemembersShownText)
{
    ThousandsFormatter f(ThousandsFormatter::Decimals::Allowed);
    QString text = QStringLiteral("1234");
    int pos = 4;
    EXPECT_EQ(f.validate(text, pos), QValidator::Acceptable);
    EXPECT_EQ(text, QStringLiteral("1,234"));
    EXPECT_EQ(pos, 5);
    // Backspace right after the comma: the line edit removed the comma, the digit before goes too.
    text = QStringLiteral("1234");
    pos = 1;
    f.validate(text, pos);
    EXPECT_EQ(text, QStringLiteral("234"));
    EXPECT_EQ(pos, 0);
}
