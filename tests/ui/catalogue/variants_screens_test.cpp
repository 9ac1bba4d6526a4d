// The variants page, its table, the summary card and the counter's axis picker on real
// widgets, typed into and pressed as a user would.

#include "core/catalogue/product.h"
#include "support/money_values.h"
#include "core/catalogue/variants/variants_editor_state.h"
#include "ui/catalogue/typing.h"
#include "ui/catalogue/variant_axis_picker.h"
#include "ui/catalogue/variants_editor.h"
#include "ui/catalogue/variants_editor_page.h"
#include "ui/catalogue/variants_summary_card.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenu>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <optional>

using namespace Qt::StringLiterals;
using cattest::retype;
using cattest::typeAndEnter;

namespace {

// Builds one form row. The fourth argument is passed as an empty string and the second cost as a
// default one, and stock and price fall back to zero, so a test spells out just the values it
// checks later.
core::FormVariant var(const QString &size, const QString &color, qint64 stock = 0, double price = 0)
{
    return core::FormVariant(
            size, color, stock, QString(), core::UnitCost(price), core::UnitCost());
}

// The counter's kind of variant, as core::Product holds it and the axis picker reads it; the form
// rows above are what the variants page edits.
core::ProductVariant saleVar(const QString &size, const QString &color, qint64 stock)
{
    return core::ProductVariant(size, color, stock, QString(), {}, {});
}

// Writes the rows as "size/colour" in list order, so one comparison covers both membership and
// order. The slash stays when a half is empty: a row with "ດຳ" as its size reads "ດຳ/", which
// tells it from one with "ດຳ" as its colour.
QStringList labels(const QList<core::FormVariant> &variants)
{
    QStringList out;
    for (const core::FormVariant &v : variants)
        out << v.size + u'/' + v.color;
    return out;
}

// Takes the row key from the function in core, so the object names looked up below follow its
// format without the tests repeating it.
QString key(const QString &a, const QString &b)
{
    return core::variantRowKey(a, b);
}

// Runs the page as its caller would. openPage() starts the coroutine, which stays suspended while
// the page is up; the test then types and clicks, and leaving the page resumes the coroutine,
// which stores the result in `outcome`. finish() is the usual way out and hands that result back.
class VariantsPageTest : public uitest::RootTest
{
protected:
    // Opens the page through its task and keeps the outcome.
    void openPage(QList<core::FormVariant> variants, core::TextMap axes = {})
    {
        // Emptied first, because a value in `outcome` is the sign that the page has closed.
        outcome.reset();
        runOpen(std::move(variants), std::move(axes));
        // The page is looked up after the event loop has had a turn to put it on the root.
        testsupport::spin();
        page = root->findChild<ui::VariantsEditorPage *>(u"variants-page"_s);
        ASSERT_TRUE(page);
    }
    // Takes its arguments by value, so they live in the coroutine's frame. The assignment happens
    // when the page is left, not when runOpen() returns to openPage().
    QCoro::Task<> runOpen(QList<core::FormVariant> variants, core::TextMap axes)
    {
        outcome = co_await ui::VariantsEditorPage::open(
                root.get(), std::move(axes), u"ເສື້ອ"_s, std::move(variants));
    }
    // Looks below the page only, so dialogs and sheets, which the tests find through `root`, are
    // not reached from here. Gives null when there is no such child, and tests use that to check
    // that a chip or row is gone.
    template <typename T = QWidget> T *on(const QString &name) const
    {
        return page->findChild<T *>(name);
    }
    QWidget *row(const QString &a, const QString &b) const
    {
        return on(u"vrow-"_s + key(a, b));
    }
    // Entry names such as "stock" repeat from row to row, so the search starts at the row. A
    // missing row gives null instead of a crash.
    QLineEdit *rowEntry(const QString &a, const QString &b, const char *entry) const
    {
        QWidget *r = row(a, b);
        return r ? r->findChild<QLineEdit *>(QString::fromLatin1(entry)) : nullptr;
    }
    // Presses the done button and waits for the coroutine to store its result. If that does not
    // happen in time the expectation fails and an empty result comes back, so the caller's own
    // checks still run without reading an empty optional.
    ui::VariantsResult finish()
    {
        on<QPushButton>(u"variants-done"_s)->click();
        EXPECT_TRUE(testsupport::spinUntil([this] { return outcome.has_value(); }));
        uitest::flushDeletes();
        return outcome.value_or(ui::VariantsResult{});
    }

    // Set by openPage(); the tests do not touch it once the page has been left.
    ui::VariantsEditorPage *page = nullptr;
    // Empty while the page is open, filled when it closes.
    std::optional<ui::VariantsResult> outcome;
};

// Leaves through Escape and not through finish(), so the back action has to deliver a result by
// itself. With nothing entered, both the rows and the axis names come back empty.
TEST_F(VariantsPageTest, LeavingAtOnceReturnsWhatCameIn)
{
    openPage({});
    EXPECT_EQ(on<QLabel>(u"page-title"_s)->text(), u"ຈັດການແບບ · ເສື້ອ"_s);
    EXPECT_FALSE(on(u"variants-empty"_s)->isHidden());
    QTest::keyClick(page, Qt::Key_Escape); // the back action returns like "ແລ້ວ"
    ASSERT_TRUE(testsupport::spinUntil([this] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->variants.isEmpty());
    EXPECT_TRUE(outcome->axes.isEmpty());
}

// Two sizes in one colour get a second colour. The new colour is paired with both sizes, giving 2
// x 2 = 4 rows, and the stock total stays 2 + 3 = 5 because the new rows start without stock.
TEST_F(VariantsPageTest, NewColourJoinsTheResultInRowOrder)
{
    openPage({var(u"S"_s, u"ດຳ"_s, 2), var(u"M"_s, u"ດຳ"_s, 3)}, {{u"a"_s, u"ໄຊ"_s}});
    EXPECT_TRUE(on(u"chip-b-ດຳ"_s));
    typeAndEnter(on<QLineEdit>(u"in-b"_s), u"ຂາວ"_s);
    EXPECT_TRUE(on<QLineEdit>(u"in-b"_s)->text().isEmpty());
    EXPECT_TRUE(on(u"chip-b-ຂາວ"_s));
    EXPECT_EQ(on<QLabel>(u"page-summary"_s)->text(), u"4 ແບບ · ສະຕັອກ 5"_s);
    EXPECT_TRUE(on(u"vhead-S"_s)); // two sizes, two colours: grouped
    // Under a size heading the row's title carries the colour alone.
    EXPECT_EQ(row(u"S"_s, u"ຂາວ"_s)->findChild<QLabel *>(u"title"_s)->text(), u"ຂາວ"_s);
    const ui::VariantsResult r = finish();
    // The two original rows keep their places and the new pairs follow in size order; the grouping
    // by size on screen does not reorder the result.
    EXPECT_EQ(labels(r.variants), (QStringList{u"S/ດຳ"_s, u"M/ດຳ"_s, u"S/ຂາວ"_s, u"M/ຂາວ"_s}));
    // Only the first axis was given a name, so only that name is reported back.
    EXPECT_EQ(r.axes, (core::TextMap{{u"a"_s, u"ໄຊ"_s}}));
}

TEST_F(VariantsPageTest, RemovingAValueWithStockAsksFirst)
{
    openPage({var(u"S"_s, {}, 3), var(u"M"_s, {}, 7, 20000)});
    // Finds the chip again at each use, since chips go and come back during the test.
    auto chipDelete = [this](const QString &v) {
        return on(u"chip-a-"_s + v)->findChild<QToolButton *>(u"delete"_s);
    };
    chipDelete(u"M"_s)->click();
    testsupport::spin();
    auto *dialog = root->findChild<ui::ActionDialog *>();
    ASSERT_TRUE(dialog);
    QStringList texts;
    // Collects the text of every label, so the checks do not depend on which label carries which
    // sentence.
    for (QLabel *l : dialog->findChildren<QLabel *>())
        texts << ui::plainText(l);
    // The question counts the rows that would go: M alone, with its 7. The 3 pieces of S are left
    // out.
    EXPECT_TRUE(texts.contains(u"ຈະລົບ 1 ແບບ ທີ່ມີສະຕັອກລວມ 7"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"ລົບ \"M\" ?"_s));
    dialog->findChild<QPushButton *>(u"action-close"_s)->click(); // "ບໍ່ລົບ"
    testsupport::spin();
    // Clears out the closed dialog, so that the next findChild for an ActionDialog meets the new
    // one.
    uitest::flushDeletes();
    EXPECT_TRUE(on(u"chip-a-M"_s));
    EXPECT_TRUE(row(u"M"_s, {}));

    chipDelete(u"M"_s)->click();
    testsupport::spin();
    root->findChild<ui::ActionDialog *>()->findChild<QPushButton *>(u"action-primary"_s)->click();
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_FALSE(on(u"chip-a-M"_s));
    EXPECT_FALSE(row(u"M"_s, {}));

    // Added back, M brings its entries back.
    typeAndEnter(on<QLineEdit>(u"in-a"_s), u"M"_s);
    ASSERT_TRUE(row(u"M"_s, {}));
    EXPECT_EQ(rowEntry(u"M"_s, {}, "stock")->text(), u"7"_s);
    // The price typed as a plain number is shown with its thousands grouped.
    EXPECT_EQ(rowEntry(u"M"_s, {}, "price")->text(), u"20,000"_s);

    // A value without stock goes at once.
    chipDelete(u"S"_s)->click(); // S holds 3: asks
    testsupport::spin();
    root->findChild<ui::ActionDialog *>()->findChild<QPushButton *>(u"action-close"_s)->click();
    testsupport::spin();
    uitest::flushDeletes();
    // An emptied stock entry counts as no stock, so the same chip that asked a moment ago is now
    // removed without a dialog.
    retype(rowEntry(u"S"_s, {}, "stock"), QString());
    chipDelete(u"S"_s)->click();
    testsupport::spin();
    EXPECT_FALSE(root->findChild<ui::ActionDialog *>());
    EXPECT_FALSE(on(u"chip-a-S"_s));
}

TEST_F(VariantsPageTest, StockTypingStepsAndBulkFill)
{
    openPage({});
    // One entry with a comma adds two values, and the blank after the comma is not part of the
    // second name.
    typeAndEnter(on<QLineEdit>(u"in-a"_s), u"S, M"_s);
    auto *summary = on<QLabel>(u"variants-summary"_s);
    EXPECT_EQ(summary->text(), u"2 ແບບ · ສະຕັອກລວມ 0"_s);
    QLineEdit *stockS = rowEntry(u"S"_s, {}, "stock");
    // The step buttons are named by the sign, then a dash and the row key: "step--" lowers the
    // stock and "step+-" raises it.
    auto *minus = on<QToolButton>(u"step--"_s + key(u"S"_s, {}));
    auto *plus = on<QToolButton>(u"step+-"_s + key(u"S"_s, {}));
    // At zero the minus button is off, so stepping cannot take the stock below nothing. It comes
    // on at 1 and goes off again on the way back.
    EXPECT_FALSE(minus->isEnabled());
    plus->click();
    EXPECT_EQ(stockS->text(), u"1"_s);
    EXPECT_TRUE(minus->isEnabled());
    minus->click();
    EXPECT_EQ(stockS->text(), u"0"_s);
    EXPECT_FALSE(minus->isEnabled());

    // The text is regrouped while it is typed: 1, 5, 0, 0 ends as "1,500". The checks below make
    // sure this neither replaces the entry widget nor takes the focus from it, which would
    // interrupt the typing.
    retype(stockS, u"1500"_s);
    EXPECT_EQ(stockS->text(), u"1,500"_s);
    EXPECT_EQ(summary->text(), u"2 ແບບ · ສະຕັອກລວມ 1,500"_s); // follows each keystroke
    EXPECT_EQ(rowEntry(u"S"_s, {}, "stock"), stockS); // the entry typed in is kept
    EXPECT_EQ(stockS, page->focusWidget());
    EXPECT_EQ(on<QLabel>(u"page-summary"_s)->text(), u"2 ແບບ · ສະຕັອກ 1,500"_s);

    retype(on<QLineEdit>(u"bulk-price"_s), u"12.5"_s);
    // With the filter untouched the price goes to both rows. The second apply is limited to M, so
    // S still showing 12.5 afterwards proves both halves.
    on<QPushButton>(u"bulk-apply"_s)->click();
    EXPECT_EQ(rowEntry(u"M"_s, {}, "price")->text(), u"12.5"_s);
    retype(on<QLineEdit>(u"bulk-price"_s), u"1000"_s);
    auto *filter = on<QComboBox>(u"bulk-filter"_s);
    ASSERT_FALSE(filter->isHidden());
    // Setting the index in code does not emit activated(), which Qt keeps for a choice made by the
    // user, so the signal is emitted by hand as well.
    filter->setCurrentIndex(2);
    Q_EMIT filter->activated(2); // "ສະເພາະ M"
    on<QPushButton>(u"bulk-apply"_s)->click();
    EXPECT_EQ(rowEntry(u"M"_s, {}, "price")->text(), u"1,000"_s);
    EXPECT_EQ(rowEntry(u"S"_s, {}, "price")->text(), u"12.5"_s);
    EXPECT_EQ(on<QLineEdit>(u"bulk-price"_s)->text(), u"1,000"_s); // kept after apply

    const ui::VariantsResult r = finish();
    ASSERT_EQ(r.variants.size(), 2);
    // The result holds numbers, not the grouped text: "1,500" comes back as 1500.
    EXPECT_EQ(r.variants[0].stock, 1500);
    EXPECT_EQ(r.variants[0].price.perUnit(), 12.5);
    EXPECT_EQ(r.variants[1].price.perUnit(), 1000);
}

// Two sizes and two colours make four pairs, of which two were passed in, so the button offers the
// other two. It hides once no pair is missing.
TEST_F(VariantsPageTest, RestoreAddsMissingPairsAtTheEnd)
{
    openPage({var(u"S"_s, u"ດຳ"_s, 1), var(u"M"_s, u"ຂາວ"_s, 1)});
    auto *restore = on<QPushButton>(u"restore-rows"_s);
    EXPECT_EQ(restore->text(), u"ຄືນແຖວທີ່ລົບ (2)"_s);
    EXPECT_FALSE(row(u"S"_s, u"ຂາວ"_s));
    restore->click();
    uitest::flushDeletes();
    EXPECT_TRUE(restore->isHidden());
    EXPECT_TRUE(row(u"S"_s, u"ຂາວ"_s));

    // A pair row deleted from its sheet can come back again.
    row(u"S"_s, u"ດຳ"_s)->findChild<QToolButton *>(u"more"_s)->click();
    // The row's sheet opens under the root and not inside the page, hence the lookup through
    // `root`.
    testsupport::spin();
    auto *sheet = root->findChild<QWidget *>(u"variant-row-sheet"_s);
    ASSERT_TRUE(sheet);
    cattest::type(sheet->findChild<QLineEdit *>(u"sheet-barcode"_s), u"885"_s);
    sheet->findChild<QPushButton *>(u"sheet-done"_s)->click();
    testsupport::spin();
    uitest::flushDeletes();
    // The "qr" label marks a row that has a barcode.
    EXPECT_FALSE(row(u"S"_s, u"ດຳ"_s)->findChild<QLabel *>(u"qr"_s)->isHidden());

    row(u"M"_s, u"ຂາວ"_s)->findChild<QToolButton *>(u"more"_s)->click();
    testsupport::spin();
    root->findChild<QWidget *>(u"variant-row-sheet"_s)
            ->findChild<QPushButton *>(u"sheet-delete"_s)
            ->click();
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_FALSE(row(u"M"_s, u"ຂາວ"_s));
    EXPECT_EQ(restore->text(), u"ຄືນແຖວທີ່ລົບ (1)"_s);

    const ui::VariantsResult r = finish();
    // M/ຂາວ was deleted after the restore, so the first original row is followed by the two
    // restored ones. Restored pairs go to the end and are not sorted in beside their size.
    EXPECT_EQ(labels(r.variants), (QStringList{u"S/ດຳ"_s, u"S/ຂາວ"_s, u"M/ດຳ"_s}));
    EXPECT_EQ(r.variants[0].barcode, u"885"_s);
}

// Rows that have colours but no sizes are shown in the first list, and the name given for axis b
// moves along with them. The row keys, the returned rows and the returned axis names then all use
// the first place.
TEST_F(VariantsPageTest, ColourOnlyListReportsMovedNamesWithFirstList)
{
    openPage({var(QString(), u"ດຳ"_s, 1), var(QString(), u"ຂາວ"_s)}, {{u"b"_s, u"ສີ"_s}});
    EXPECT_EQ(on<QLineEdit>(u"axis-a"_s)->text(), u"ສີ"_s);
    EXPECT_TRUE(on(u"add-group-b"_s)->isVisible());
    retype(rowEntry(u"ດຳ"_s, {}, "price"), u"5000"_s);
    const ui::VariantsResult r = finish();
    EXPECT_EQ(labels(r.variants), (QStringList{u"ດຳ/"_s, u"ຂາວ/"_s}));
    EXPECT_EQ(r.axes, (core::TextMap{{u"a"_s, u"ສີ"_s}}));
}

TEST_F(VariantsPageTest, PresetNamesAndLayouts)
{
    openPage({});
    auto *preset = on<QToolButton>(u"preset-a"_s);
    // The first preset sets the axis name and adds its values in one step; they make the five rows
    // counted at the end.
    preset->menu()->actions().at(0)->trigger();
    EXPECT_EQ(on<QLineEdit>(u"axis-a"_s)->text(), u"ໄຊ"_s);
    EXPECT_TRUE(on(u"chip-a-XXL"_s));
    on<QPushButton>(u"add-group-b"_s)->click();
    EXPECT_FALSE(on(u"in-b"_s)->isHidden());
    EXPECT_EQ(on<QLineEdit>(u"in-b"_s)->placeholderText(), u"ພິມ ສີ ແລ້ວກົດ Enter"_s);
    auto *editor = page->editor();
    root->resize(1200, 700);
    testsupport::spin();
    EXPECT_TRUE(editor->isWide());
    // Kept to prove that switching between wide and narrow moves the same entry widget instead of
    // building a new one.
    QLineEdit *kept = rowEntry(u"S"_s, {}, "stock");
    root->resize(600, 700);
    testsupport::spin();
    EXPECT_FALSE(editor->isWide());
    EXPECT_EQ(rowEntry(u"S"_s, {}, "stock"), kept);
    EXPECT_TRUE(kept->isVisibleTo(page));
    const ui::VariantsResult r = finish();
    EXPECT_EQ(r.variants.size(), 5);
    // The second list was opened but left without values: there are still five rows, and its
    // default name in the placeholder is not reported.
    EXPECT_EQ(r.axes, (core::TextMap{{u"a"_s, u"ໄຊ"_s}}));
}

TEST(VariantsSummaryCardScreen, CountsStockAndChips)
{
    int presses = 0;
    QList<core::FormVariant> sizes;
    for (int i = 0; i < 10; ++i)
        sizes << var(QString::number(36 + i), QString(), i == 0 ? 4 : (i == 1 ? -2 : 1));
    ui::VariantsSummaryCard card(sizes, {{u"b"_s, u"ສີ"_s}}, [&presses] { ++presses; });
    EXPECT_EQ(card.objectName(), u"variants-card"_s);
    EXPECT_EQ(card.findChild<QLabel *>(u"variants-card-stock"_s)->text(),
            u"ສະຕັອກ 12 · ໝົດ 1 ແບບ"_s);
    QWidget *lineA = card.findChild<QWidget *>(u"variants-card-a"_s);
    ASSERT_TRUE(lineA);
    EXPECT_EQ(lineA->findChildren<QLabel *>().size(), 1 + 8 + 1); // name, 8 chips, "+2"
    EXPECT_EQ(lineA->findChild<QLabel *>(u"more"_s)->text(), u"+2"_s);
    // Axis b has a name but no values, so it gets no line.
    EXPECT_FALSE(card.findChild<QWidget *>(u"variants-card-b"_s));
    card.findChild<QPushButton *>(u"variants-card-button"_s)->click();
    EXPECT_EQ(presses, 1);

    ui::VariantsSummaryCard three({var(u"S"_s, {}, 4), var(u"M"_s, {}, 0), var(u"L"_s, {}, -2)},
            {}, {});
    EXPECT_EQ(three.findChild<QLabel *>(u"variants-card-title"_s)->text(), u"3 ແບບ"_s);
    // Zero and negative stock both count as sold out, hence 2, and the total is the 4 of S.
    EXPECT_EQ(three.findChild<QLabel *>(u"variants-card-stock"_s)->text(),
            u"ສະຕັອກ 4 · ໝົດ 2 ແບບ"_s);

    ui::VariantsSummaryCard empty({}, {}, {});
    EXPECT_EQ(empty.findChild<QLabel *>(u"variants-card-title"_s)->text(), u"ຍັງບໍ່ມີແບບ"_s);
    // Without variants the stock line is not made at all, and the button invites to add some.
    EXPECT_FALSE(empty.findChild<QLabel *>(u"variants-card-stock"_s));
    EXPECT_EQ(empty.findChild<QPushButton *>(u"variants-card-button"_s)->text(), u"ເພີ່ມແບບ"_s);
}

TEST(VariantAxisPickerScreen, ChipsTapsAndColumns)
{
    core::Product shirt(u"p1"_s, u"ເສື້ອ"_s, testmoney::kip(100), u"shirt"_s, QString());
    // " M " with blanks is the same size as "M", so the four variants give two size buttons. L has
    // no stock in either colour.
    shirt.variants = {saleVar(u"M"_s, u"red"_s, 3), saleVar(u"L"_s, u"red"_s, 0),
            saleVar(u"L"_s, u"blue"_s, 0), saleVar(u" M "_s, u"blue"_s, 6)};
    std::optional<core::ProductVariant> picked;
    auto onPick = [&picked](const core::ProductVariant &v) { picked = v; };

    // The last argument says whether sold-out variants may be picked. Here they may not, so L is
    // disabled, and the colours stay disabled until a size is chosen.
    ui::VariantAxisPicker none(shirt, std::nullopt, onPick, false);
    EXPECT_EQ(none.findChildren<QPushButton *>(QRegularExpression(u"^va-"_s)).size(), 2);
    EXPECT_FALSE(none.findChild<QPushButton *>(u"va-L"_s)->isEnabled());
    for (QPushButton *b : none.findChildren<QPushButton *>(QRegularExpression(u"^vb-"_s)))
        EXPECT_FALSE(b->isEnabled());
    none.findChild<QPushButton *>(u"va-M"_s)->click();
    ASSERT_TRUE(picked);
    // A tap on a size picks a whole variant: red, the first M in the list with stock, although
    // blue has more.
    EXPECT_EQ(picked->color, u"red"_s);

    ui::VariantAxisPicker m(shirt, shirt.variants[0], onPick, true);
    m.resize(300, 400);
    m.show();
    testsupport::spin();
    // Four columns of 69 take 276 of the 300 pixels and leave 24 for the space between and around
    // them.
    EXPECT_EQ(m.columns(), 4);
    EXPECT_EQ(m.findChild<QPushButton *>(u"vb-red"_s)->width(), 69);
    // With (M, red) chosen, red shows its 3 remaining pieces, while blue shows no count although M
    // has 6 of it.
    EXPECT_EQ(m.findChild<QPushButton *>(u"vb-red"_s)->property("subLabel").toString(), u"ເຫຼືອ 3"_s);
    EXPECT_EQ(m.findChild<QPushButton *>(u"vb-blue"_s)->property("subLabel").toString(), QString());
    // Emptied so that the next assertion can only be met by a new pick.
    picked.reset();
    m.findChild<QPushButton *>(u"va-L"_s)->click(); // no L in stock; allowed: (L, red)
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->size, u"L"_s);
    EXPECT_EQ(picked->color, u"red"_s);
    m.resize(500, 400);
    testsupport::spin();
    EXPECT_EQ(m.columns(), 6);
}

} // namespace
