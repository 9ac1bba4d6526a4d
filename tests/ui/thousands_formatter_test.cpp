#include "core/money/thousands_formatter.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

// The formatter in a real line edit: typing, a backspace over a separator and a programmatic
// text all come out grouped with the cursor after the same digit.
TEST(ThousandsFormatterLineEdit, TypingKeepsGroupingAndCursor)
{
    QLineEdit edit;
    edit.setValidator(
            new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, &edit));

    QTest::keyClicks(&edit, QStringLiteral("1234567"));
    EXPECT_EQ(edit.text(), QStringLiteral("1,234,567"));
    EXPECT_EQ(edit.cursorPosition(), 9);

    edit.setCursorPosition(2); // after "1,"
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("234,567"));
    EXPECT_EQ(edit.cursorPosition(), 0);

    edit.setCursorPosition(3); // after "234"
    QTest::keyClicks(&edit, QStringLiteral("8"));
    EXPECT_EQ(edit.text(), QStringLiteral("2,348,567"));
    EXPECT_EQ(edit.cursorPosition(), 5);

    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("-x.5.0"));
    EXPECT_EQ(edit.text(), QStringLiteral("2,348,567.50"));

    edit.setText(QStringLiteral("99999"));
    EXPECT_EQ(edit.text(), QStringLiteral("99,999"));
}
