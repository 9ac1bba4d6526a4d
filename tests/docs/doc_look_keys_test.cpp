/*
 * Checks the tables of look keys and the colours and sample documents derived from them. Two
 * templates, "official" and "letter", take their colour from the document's accent, while the
 * others tested have a colour of their own. Unknown or empty keys lead to a fallback instead of an
 * error.
 */
#include "docs/doc_look_keys.h"

#include "docs/doc_page_fixture.h"
#include "docs/doc_page_kit.h"

#include <gtest/gtest.h>

using core::DocType;

TEST(DocLookKeys, TablesAndNames)
{
    // Asserted, not just expected, because first() and last() below need a non-empty list.
    ASSERT_EQ(docs::templateKeys().size(), 12);
    EXPECT_EQ(docs::templateKeys().first().key, QStringLiteral("classic"));
    EXPECT_EQ(docs::templateKeys().last().key, QStringLiteral("letter"));
    EXPECT_EQ(docs::letterStyleKeys().size(), 5);
    EXPECT_EQ(docs::accentKeys().size(), 6);
    EXPECT_EQ(docs::tableStyleKeys().size(), 5);
    EXPECT_EQ(docs::templateLaoName(QStringLiteral("letter")), QStringLiteral("ໜັງສືສະເໜີ"));
    // An unknown key is returned unchanged as its own name.
    EXPECT_EQ(docs::templateLaoName(QStringLiteral("nope")), QStringLiteral("nope"));
    EXPECT_EQ(docs::officialAccent(QString()), 0xFF1A1A1Au);
    EXPECT_EQ(docs::officialAccent(QStringLiteral("purple")), 0xFF1A1A1Au);
    EXPECT_EQ(docs::officialAccent(QStringLiteral("gold")), 0xFF8A6D1Eu);
    // The page keeps no colour row for the letter look: its colour is the accent.
    EXPECT_FALSE(docs::templateColor(QStringLiteral("letter")).has_value());
    EXPECT_EQ(docs::templateColor(QStringLiteral("official")), 0xFFB01E28u);
}

// The same document is changed step by step, so each expectation depends on the template and
// accent set before it.
TEST(DocLookKeys, LookAndCardColours)
{
    core::InvoiceDoc d = doctest::makeDoc(DocType::invoice, QStringLiteral("official"));
    d.accent.clear();
    EXPECT_EQ(docs::currentAccentColor(d), 0xFF1A1A1Au); // empty accent counts as black
    d.accent = QStringLiteral("navy");
    EXPECT_EQ(docs::currentAccentColor(d), 0xFF1E3A5Fu);
    EXPECT_EQ(docs::templateCardColor(QStringLiteral("letter"), d), 0xFF1E3A5Fu);
    d.templateKey = QStringLiteral("emerald"); // outside the group the accent is ignored
    EXPECT_EQ(docs::currentAccentColor(d), 0xFF059669u);
    // The accent is still navy, but the document's template is now outside the group, so the
    // official card shows black and not the navy left behind.
    EXPECT_EQ(docs::templateCardColor(QStringLiteral("official"), d), 0xFF1A1A1Au);
    // A template without a known colour falls back to the ocean one.
    d.templateKey = QStringLiteral("unknown");
    EXPECT_EQ(docs::currentAccentColor(d), docs::kOceanColor);
}

// The sample has its own type, number and items, and takes over just the look keys its template
// uses. The document's "a5" paper and "grid" table therefore come out as "a4" and "filled" in the
// letter sample.
TEST(DocLookKeys, SampleFollowsOnlyTheKeysItsTemplateUses)
{
    core::InvoiceDoc d = doctest::makeDoc(DocType::quotation, QStringLiteral("ocean"));
    d.font = QStringLiteral("noto");
    d.accent.clear();
    d.letterStyle = QStringLiteral("band");
    d.paper = QStringLiteral("a5");
    d.tableStyle = QStringLiteral("grid");

    const core::InvoiceDoc letter = docs::sampleLookDoc(QStringLiteral("letter"), d);
    EXPECT_EQ(letter.letterStyle, QStringLiteral("band"));
    EXPECT_EQ(letter.accent, QStringLiteral("black"));
    EXPECT_EQ(letter.font, QStringLiteral("noto"));
    EXPECT_EQ(letter.paper, QStringLiteral("a4"));
    EXPECT_EQ(letter.tableStyle, QStringLiteral("filled"));
    EXPECT_EQ(letter.items.size(), 3);
    // The three sample lines add up to 500000 + 150000 + 270000 = 920000.
    EXPECT_EQ(letter.subtotal(), 250000 * 2 + 150000 + 90000 * 3);

    const core::InvoiceDoc official = docs::sampleLookDoc(QStringLiteral("official"), d);
    // The "band" style belongs to the letter, so the official sample goes back to "classic".
    EXPECT_EQ(official.letterStyle, QStringLiteral("classic"));
    EXPECT_EQ(official.accent, QStringLiteral("black"));
    const core::InvoiceDoc ocean = docs::sampleLookDoc(QStringLiteral("ocean"), d);
    EXPECT_TRUE(ocean.accent.isEmpty());
    EXPECT_EQ(ocean.type, DocType::invoice);
    EXPECT_EQ(ocean.number, QStringLiteral("INV-0001"));
    EXPECT_TRUE(docs::sampleLookCompany().bankText.isEmpty());
    // Both calls must give the same object, so a caller may keep a reference to it.
    EXPECT_EQ(&docs::sampleLookCompany(), &docs::sampleLookCompany());
}
