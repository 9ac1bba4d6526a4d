/*
 * Tests the searchable pick sheet, whose coroutine yields the index of the tapped entry, or
 * nothing when it is dismissed. The fixture starts it and stores the outcome; a test then acts on
 * the widgets and waits for done before it reads the result.
 */
#include "ui/documents/pick_sheet.h"

#include "ui/ui_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

class PickSheetTest : public uitest::RootTest
{
protected:
    // Opens the sheet and keeps what it yields.
    void open(QList<ui::documents::PickEntry> entries)
    {
        done = false;
        result.reset();
        // Everything is passed as a parameter because parameters are copied into the coroutine's
        // frame. Captures would live in this temporary lambda, which is gone before the coroutine
        // resumes.
        auto task = [](PickSheetTest *self, QWidget *ctx, QList<ui::documents::PickEntry> e)
                -> QCoro::Task<> {
            auto t = ui::documents::pickFromSheet(ctx, QStringLiteral("ເລືອກລູກຄ້າ"), std::move(e));
            self->result = co_await t;
            self->done = true;
        }(this, root.get(), std::move(entries));
        testsupport::spin();
        pending.emplace(std::move(task));
    }

    std::optional<QCoro::Task<>> pending;
    std::optional<int> result;
    bool done = false;
};

} // namespace

TEST_F(PickSheetTest, SearchesAndYieldsTheTappedRow)
{
    open({{QStringLiteral("KEO"), QStringLiteral("020 5555 1234")},
            {QStringLiteral("Noy"), QStringLiteral("030 777")}});
    auto *search = find<QLineEdit>("pickSearch");
    ASSERT_TRUE(search);
    EXPECT_EQ(search->placeholderText(), QStringLiteral("ເລືອກລູກຄ້າ"));
    EXPECT_TRUE(search->hasFocus());
    auto *list = find<QListWidget>("pickList");
    EXPECT_EQ(list->count(), 2);
    search->setText(QStringLiteral(" 777 "));
    ASSERT_EQ(list->count(), 1);
    Q_EMIT list->itemClicked(list->item(0));
    ASSERT_TRUE(testsupport::spinUntil([&] { return done; }));
    // The filter left Noy at row 0, yet the result is 1, the position in the list passed in.
    EXPECT_EQ(result, 1);
}

TEST_F(PickSheetTest, EmptyListSaysNotFoundAndLongListsStopAt200)
{
    open({});
    EXPECT_TRUE(find<QLabel>("pickEmpty")->isVisible());
    EXPECT_FALSE(find<QListWidget>("pickList")->isVisible());
    find<ui::ModalDialog>("pickSheet")->done(false); // dismissed
    ASSERT_TRUE(testsupport::spinUntil([&] { return done; }));
    EXPECT_FALSE(result.has_value());
    testsupport::spin();
    // Clears away the first sheet so that the lookups below find the second one.
    uitest::flushDeletes();

    QList<ui::documents::PickEntry> many;
    for (int i = 0; i < 250; ++i)
        many.append({QStringLiteral("item %1").arg(i), QString()});
    open(many);
    // Of 250 entries only 200 become rows.
    EXPECT_EQ(find<QListWidget>("pickList")->count(), 200);
    EXPECT_FALSE(find<QLabel>("pickEmpty")->isVisible());
    find<ui::ModalDialog>("pickSheet")->done(false);
    testsupport::spinUntil([&] { return done; });
}
