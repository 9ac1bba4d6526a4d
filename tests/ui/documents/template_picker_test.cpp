/*
 * Drives the template picker over a shared invoice document and checks that taps write straight
 * into that document and are reported through a callback. The fixture opens the picker on a chosen
 * template and counts the reports; tests then find cards by object name and tap them. Cards can be
 * rebuilt after a tap, so events are spun and cards looked up again before they are read. The
 * thumbnails are checked apart from any open picker, pixel by pixel.
 */
#include "ui/documents/template_picker.h"

#include "docs/doc_page_fixture.h"
#include "ui/ui_fixture.h"

#include <QPushButton>
#include <QToolButton>

using core::DocType;

namespace {

class TemplatePickerTest : public uitest::RootTest
{
protected:
    // The values set here differ from one another in kind, so a tap that disturbs a neighbouring
    // key shows up. The picker shares `doc` with the test, which is how its edits are seen without
    // asking it.
    ui::documents::TemplatePicker *openFor(const QString &look)
    {
        doc = std::make_shared<core::InvoiceDoc>(doctest::makeDoc(DocType::invoice, look));
        doc->accent.clear();
        doc->paper = QStringLiteral("a5");
        doc->tableStyle = QStringLiteral("grid");
        doc->font = QStringLiteral("noto");
        auto *p = ui::documents::showTemplatePicker(root.get(), doc, [this] { ++changes; });
        testsupport::spin();
        return p;
    }

    std::shared_ptr<core::InvoiceDoc> doc;
    int changes = 0;
};

} // namespace

TEST_F(TemplatePickerTest, SectionsFollowTheTemplate)
{
    const std::pair<const char *, int> cases[] = {{"ocean", 4}, {"official", 5}, {"letter", 6}};
    for (const auto &[look, count] : cases) {
        auto *p = openFor(QString::fromLatin1(look));
        EXPECT_EQ(p->sections().size(), count) << look;
        p->done(false);
        testsupport::spin();
        // The closed picker is really deleted before the next template opens, so pickers do not
        // pile up on the one root.
        uitest::flushDeletes();
    }
}

TEST_F(TemplatePickerTest, ATapChangesOneKeyAndReportsOnce)
{
    auto *p = openFor(QStringLiteral("ocean"));
    // Ocean offers no accent cards; the tap on the letter template below brings them in.
    EXPECT_TRUE(p->findChild<QToolButton *>(QStringLiteral("accent-black")) == nullptr);
    p->findChild<QToolButton *>(QStringLiteral("template-letter"))->click();
    testsupport::spin();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(doc->templateKey, QStringLiteral("letter"));
    EXPECT_EQ(doc->paper, QStringLiteral("a5"));
    EXPECT_EQ(doc->tableStyle, QStringLiteral("grid"));
    EXPECT_EQ(doc->font, QStringLiteral("noto"));
    EXPECT_TRUE(doc->accent.isEmpty());
    // An empty accent shows black as chosen.
    auto *black = p->findChild<QToolButton *>(QStringLiteral("accent-black"));
    ASSERT_TRUE(black);
    EXPECT_TRUE(black->property("selected").toBool());
    p->findChild<QPushButton *>(QStringLiteral("letterStyle-band"))->click();
    testsupport::spin();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(doc->letterStyle, QStringLiteral("band"));
    // Closing neither rolls the document back nor reports again, so the count stays at 2.
    p->done(false); // closing keeps the changes
    testsupport::spin();
    EXPECT_EQ(doc->letterStyle, QStringLiteral("band"));
    EXPECT_EQ(changes, 2);
}

TEST_F(TemplatePickerTest, ThumbnailsAreA4AndDrawnInTheAccent)
{
    core::InvoiceDoc d = doctest::makeDoc(DocType::invoice, QStringLiteral("ocean"));
    d.paper = QStringLiteral("a5");
    const QImage a = ui::documents::TemplatePicker::templateThumb(QStringLiteral("minimal"), d, 74);
    d.paper = QStringLiteral("a4");
    // The same picture for a5 and a4 shows that the document's paper does not reach the thumbnail.
    EXPECT_EQ(ui::documents::TemplatePicker::templateThumb(QStringLiteral("minimal"), d, 74), a);
    const QImage filled = ui::documents::TemplatePicker::tableThumb(QStringLiteral("filled"), 0xFF1A1A1A);
    EXPECT_EQ(filled.pixel(5, 5), 0xFF1A1A1Au);
    const QImage lines = ui::documents::TemplatePicker::tableThumb(QStringLiteral("lines"), 0xFF1A1A1A);
    // The same spot that "filled" paints in the accent stays transparent in "lines".
    EXPECT_EQ(qAlpha(lines.pixel(5, 5)), 0);
}

#include "docs/doc_look_keys.h"
#include "ui/kit/theme/app_theme.h"

namespace {

// Each channel may differ by up to 39, which leaves room for blending at the border: a red of 224
// accepts 185 and above.
bool lookNear(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
            && std::abs(a.blue() - b.blue()) < 40;
}

// Reads the leftmost pixel halfway down, where the border runs straight, away from the corners.
QColor lookEdge(QWidget *card)
{
    return card->grab().toImage().pixelColor(0, card->height() / 2);
}

} // namespace

TEST_F(TemplatePickerTest, TheChosenCardsAreBorderedInTheirColour)
{
    auto *p = openFor(QStringLiteral("ocean"));
    p->setStyleSheet(ui::AppTheme::styleSheet(false)); // the program's rules, on this sheet alone
    testsupport::spin();
    const QColor ocean = QColor::fromRgb(docs::templateCardColor(QStringLiteral("ocean"), *doc));
    auto *chosen = p->findChild<QToolButton *>(QStringLiteral("template-ocean"));
    auto *other = p->findChild<QToolButton *>(QStringLiteral("template-classic"));
    ASSERT_TRUE(chosen && other);
    EXPECT_TRUE(lookNear(lookEdge(chosen), ocean)) << lookEdge(chosen).name().toStdString();
    EXPECT_TRUE(lookNear(lookEdge(other), QColor(0xE0, 0xD6, 0xCC))) << lookEdge(other).name().toStdString();
    // Style sheet fonts reach font() only once the widget is polished, so this comes before the
    // bold checks.
    chosen->ensurePolished();
    other->ensurePolished();
    EXPECT_TRUE(chosen->font().bold());
    EXPECT_FALSE(other->font().bold());

    // A table card takes the ring once chosen; the others drop it.
    p->findChild<QToolButton *>(QStringLiteral("tableStyle-lines"))->click();
    testsupport::spin();
    // The old cards must be gone first, or findChild could return one that still shows the former
    // choice.
    uitest::flushDeletes(); // the cards drawn again
    auto *lines = p->findChild<QToolButton *>(QStringLiteral("tableStyle-lines"));
    auto *grid = p->findChild<QToolButton *>(QStringLiteral("tableStyle-grid"));
    ASSERT_TRUE(lines && grid);
    EXPECT_TRUE(lines->findChild<QWidget *>(QStringLiteral("lookRing")));
    EXPECT_FALSE(grid->findChild<QWidget *>(QStringLiteral("lookRing")));
    p->done(false);
}
