/*
 * Builds the getting-started card from a list of done flags and checks what it shows and which
 * action each control runs. The fixture turns the flags into steps whose callbacks count into one
 * map, and finds the card's parts by object name, so those names are part of what is tested. The
 * header cases cover the progress line in both the expanded and the collapsed state; the other
 * tests look at single rows and clicks on an expanded card.
 */
#include "ui/intro/getting_started_card.h"

#include "ui/kit/widgets/label_text.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class CardTest : public testing::Test
{
protected:
    // The shop's usual steps, done as `done` says; the printer step can be skipped.
    QList<ui::StartStep> steps(const QList<bool> &done)
    {
        struct Texts
        {
            QString id, icon, title, subtitle, action;
        };
        const QList<Texts> all = {
                {u"product"_s, u"add_box"_s, u"ເພີ່ມສິນຄ້າທຳອິດ"_s, u"ຊື່ · ລາຄາ · ຮູບ (ບໍ່ມີຮູບກໍໄດ້)"_s,
                        u"ເພີ່ມ"_s},
                {u"shift"_s, u"payments"_s, u"ເປີດກະ"_s, u"ໃສ່ເງິນທອນໃນລິ້ນຊັກ — ຕ້ອງເປີດກ່ອນຂາຍ"_s,
                        u"ເປີດກະ"_s},
                {u"printer"_s, u"print"_s, u"ຕໍ່ເຄື່ອງພິມບິນ"_s, u"Bluetooth · USB · LAN — ບໍ່ມີກໍຂ້າມໄດ້"_s,
                        u"ຕັ້ງຄ່າ"_s},
                {u"sale"_s, u"point_of_sale"_s, u"ຂາຍບິນທຳອິດ"_s, u"ແຕະສິນຄ້າ → ຈ່າຍເງິນ → ພິມບິນ"_s,
                        u"ວິທີຂາຍ"_s},
        };
        QList<ui::StartStep> out;
        // Takes the first steps of the list above, one for each flag, so `done` may hold at most
        // four; an empty list gives a card without steps.
        for (int i = 0; i < done.size(); ++i) {
            ui::StartStep step;
            step.id = all[i].id;
            step.icon = all[i].icon;
            step.title = all[i].title;
            step.subtitle = all[i].subtitle;
            step.actionLabel = all[i].action;
            step.done = done[i];
            // The id is copied into the callback because `step` is gone by the time a button is
            // clicked. Going to the shift step counts under "shift-go".
            step.onGo = [this, id = step.id] { ++calls[id + u"-go"_s]; };
            // Only this step gets a skip action, which lets the tests check that the others show
            // no skip button.
            if (step.id == u"printer"_s)
                step.onSkip = [this, id = step.id] { ++calls[id + u"-skip"_s]; };
            out << step;
        }
        return out;
    }

    // Replaces any earlier card, so a test can build several in turn. The callbacks only count: a
    // click on toggle or dismiss does not make the fixture rebuild or remove the card.
    void build(const QList<bool> &done, bool expanded)
    {
        card = std::make_unique<ui::GettingStartedCard>(
                steps(done), expanded, [this] { ++calls[u"toggle"_s]; },
                [this] { ++calls[u"dismiss"_s]; });
        card->resize(480, 600);
        card->show();
    }

    // Returns null when no child has that name and type; the tests use this to check that a part
    // is absent.
    template <typename T = QWidget> T *find(const QString &name) const
    {
        return card->findChild<T *>(name);
    }
    QString text(const QString &name) const
    {
        auto *label = find<QLabel>(name);
        // A missing label gives a text that matches no expected one, so the comparison fails
        // readably instead of reading through a null pointer.
        return label ? ui::plainText(label) : u"<missing>"_s;
    }

    std::unique_ptr<ui::GettingStartedCard> card;
    std::map<QString, int> calls;
};

struct HeaderCase
{
    const char *name;
    QList<bool> done;
    bool expanded;
    const char *emoji;
    const char *title;
    // Done steps out of all steps, as in 2 of 4. An empty list expects 1 of 1, a full bar, since
    // Qt draws a progress bar with both ends at 0 as busy.
    int barValue;
    int barMaximum;
    const char *nextLine; // empty: no such line
    bool finishShown;
};

void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << c.name;
}

// The next line appears only while the card is collapsed and a step is still open, and names the
// first open one: with product and sale done, that is the shift. The finish part needs the
// opposite state, expanded with nothing open.
const HeaderCase headerCases[] = {
        {"allDoneExpanded", {true, true, true, true}, true, "🎉", "ພ້ອມຂາຍແລ້ວ!", 4, 4, "", true},
        {"allDoneCollapsed", {true, true, true, true}, false, "🎉", "ພ້ອມຂາຍແລ້ວ!", 4, 4, "", false},
        {"emptyListCountsAsDone", {}, true, "🎉", "ພ້ອມຂາຍແລ້ວ!", 1, 1, "", true},
        {"partlyDoneCollapsed", {true, false, false, true}, false, "🚀", "ເລີ່ມຕົ້ນໃຊ້ງານ · 2/4", 2, 4,
                "ຕໍ່ໄປ: ເປີດກະ", false},
        {"partlyDoneExpanded", {true, false, false, true}, true, "🚀", "ເລີ່ມຕົ້ນໃຊ້ງານ · 2/4", 2, 4, "",
                false},
        {"noneDoneCollapsed", {false, false}, false, "🚀", "ເລີ່ມຕົ້ນໃຊ້ງານ · 0/2", 0, 2,
                "ຕໍ່ໄປ: ເພີ່ມສິນຄ້າທຳອິດ", false},
};

class CardHeader : public CardTest, public testing::WithParamInterface<HeaderCase>
{ };

TEST_P(CardHeader, ShowsProgressAndWhatComesNext)
{
    const HeaderCase &c = GetParam();
    build(c.done, c.expanded);
    EXPECT_EQ(card->objectName(), u"getting-started"_s);
    EXPECT_EQ(text(u"gs-emoji"_s), QString::fromUtf8(c.emoji));
    EXPECT_EQ(text(u"gs-title"_s), QString::fromUtf8(c.title));
    auto *bar = find<QProgressBar>(u"gs-progress"_s);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->value(), c.barValue);
    EXPECT_EQ(bar->maximum(), c.barMaximum);
    EXPECT_EQ(bar->height(), 6);
    if (*c.nextLine) {
        EXPECT_EQ(text(u"gs-next"_s), QString::fromUtf8(c.nextLine));
    } else {
        EXPECT_EQ(find(u"gs-next"_s), nullptr);
    }
    auto *close = find<QToolButton>(u"gs-dismiss"_s);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->toolTip(), u"ປິດການ໌ດນີ້"_s);
    EXPECT_EQ(find(u"gs-finish"_s) != nullptr, c.finishShown);
    if (c.finishShown) {
        EXPECT_EQ(text(u"gs-finish-line"_s), u"ຄົບທຸກຂັ້ນແລ້ວ — ຂໍໃຫ້ຂາຍດີ! ເປີດ ☰ ເພື່ອເບິ່ງເມນູອື່ນໆ"_s);
    }
    // Step rows exist only on an expanded card, whether done or not. For the empty list this loop
    // checks nothing.
    for (int i = 0; i < c.done.size(); ++i)
        EXPECT_EQ(find(u"gs-"_s + steps(c.done)[i].id) != nullptr, c.expanded);
}

INSTANTIATE_TEST_SUITE_P(All, CardHeader, testing::ValuesIn(headerCases),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(CardTest, OnlyTheNextStepIsFilledAndBoldAndDoneStepsHaveNoButtons)
{
    // Shift is the first open step and so the next one. Printer is open too but comes later, which
    // tells "open" apart from "next": it keeps its button, but outlined and without the bold
    // title.
    build({true, false, false, true}, true);
    struct Row
    {
        QString id;
        bool done;
        bool next;
    };
    const QList<Row> rows = {{u"product"_s, true, false}, {u"shift"_s, false, true},
            {u"printer"_s, false, false}, {u"sale"_s, true, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id.toStdString());
        const QString key = u"gs-"_s + row.id;
        ASSERT_TRUE(find(key));
        auto *title = find<QLabel>(key + u"-title"_s);
        ASSERT_TRUE(title);
        EXPECT_EQ(title->font().bold(), row.next);
        EXPECT_EQ(title->font().strikeOut(), row.done);
        EXPECT_EQ(find(key + u"-subtitle"_s) != nullptr, !row.done);
        auto *go = find<QPushButton>(key + u"-go"_s);
        EXPECT_EQ(go != nullptr, !row.done);
        if (go) {
            EXPECT_EQ(go->property("variant").toString(), row.next ? u"primary"_s : u"outlined"_s);
        }
    }
    EXPECT_EQ(find<QPushButton>(u"gs-shift-go"_s)->text(), u"ເປີດກະ"_s);
    EXPECT_EQ(find<QPushButton>(u"gs-printer-skip"_s)->text(), u"ຂ້າມ"_s);
    EXPECT_EQ(find(u"gs-shift-skip"_s), nullptr) << "no skip without an action for it";
    EXPECT_EQ(find(u"gs-sale-skip"_s), nullptr);
}

TEST_F(CardTest, EachControlRunsItsOwnAction)
{
    const QList<std::pair<QString, QString>> controls = {{u"gs-shift-go"_s, u"shift-go"_s},
            {u"gs-printer-go"_s, u"printer-go"_s}, {u"gs-printer-skip"_s, u"printer-skip"_s},
            {u"gs-dismiss"_s, u"dismiss"_s}, {u"gs-toggle"_s, u"toggle"_s}};
    for (const auto &[name, action] : controls) {
        SCOPED_TRACE(name.toStdString());
        calls.clear();
        // The card is built afresh for each control, with shift and printer open so that their
        // buttons exist. As the counts are cleared first, comparing the whole map also shows that
        // no other action ran.
        build({true, false, false}, true);
        QWidget *control = find(name);
        ASSERT_TRUE(control);
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(calls, (std::map<QString, int>{{action, 1}}));
    }
    calls.clear();
    // The finish button needs every step done and the card expanded; it runs the same action as
    // the close button.
    build({true, true}, true);
    find<QPushButton>(u"gs-finish"_s)->click();
    EXPECT_EQ(calls, (std::map<QString, int>{{u"dismiss"_s, 1}}));
}

} // namespace
