/*
 * Drives the dialog that asks where labels are to be printed, with its style chips and its
 * preview. open() starts a task that waits for the answer while the test clicks in the dialog; the
 * answer arrives in result as a number, 0 meaning cancelled. Style changes go through the dialog's
 * model into the preferences at once, and each new style is drawn for the preview. The last test
 * uses the model alone, with a renderer that throws.
 */
#include "core/render/label_paper.h"
#include "core/render/label_style.h"
#include "ui/printing/labels/label_destination_dialog.h"
#include "ui/printing/labels/label_destination_model.h"
#include "ui/printing/labels/label_preview_box.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <optional>

#include "printing_fixture.h"

namespace {

const core::LabelPrintData kSample{QStringLiteral("ນ້ຳດື່ມ"), QStringLiteral("600ml"), QStringLiteral("8851234567890"),
        QStringLiteral("5,000"), 1};

// Writes out once the question is answered, so an empty out means it is still open. The
// preferences and out are held by reference across the wait and must outlive the task; the
// currency is kept by value.
QCoro::Task<> pickInto(
        QWidget *context, base::Prefs &prefs, QString currency, std::optional<int> &out)
{
    out = co_await ui::pickLabelDestination(context, prefs, kSample, std::move(currency));
}

class LabelDestination : public uitest::PrintingTest
{
protected:
    void TearDown() override
    {
        // A dialog left open would keep its task waiting past the test.
        if (task && !result)
            closeDialog();
        uitest::PrintingTest::TearDown();
    }

    // Replaces any earlier task, but leaves result as it is: a test that opens twice must reset it
    // first.
    void open(QWidget *context = nullptr)
    {
        task.emplace(pickInto(
                context ? context : root->navigator()->top(), prefs, finance.code(), result));
        testsupport::spin();
    }
    ui::LabelDestinationDialog *dialog() const { return find<ui::LabelDestinationDialog>("labelDestinationDialog"); }
    void closeDialog()
    {
        // With no dialog up, for instance while the settings page covers it, this just waits for
        // the result up to the limit.
        if (auto *d = dialog())
            d->done(false);
        testsupport::spinUntil([this] { return result.has_value(); }, 30000);
    }
    bool checked(const char *name) const
    {
        QAbstractButton *b = button(name);
        return b && b->isChecked();
    }
    QString selectedPreset() const
    {
        // Joins the ids of all checked chips, so two at once would give something like "fullcode"
        // and match no expected id. No checked chip gives an empty string.
        QString id;
        for (const core::LabelPreset &p : core::labelPresets())
            if (checked(("label-preset-" + p.id.toStdString()).c_str()))
                id += p.id;
        return id;
    }

    std::optional<QCoro::Task<>> task;
    std::optional<int> result;
};

TEST_F(LabelDestination, ChipsFollowTheStyleAndEveryChangeIsSaved)
{
    // Saved before open(), because the dialog starts from the stored style.
    core::LabelStyle full = core::labelPresets().front().style;
    full.code = QStringLiteral("qr");
    full.save(prefs);
    open();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(selectedPreset(), QStringLiteral("full")) << "a QR keeps the full preset";
    EXPECT_TRUE(shown("label-qr-note"));
    EXPECT_FALSE(shown("label-preset-custom"));
    EXPECT_TRUE(checked("label-code-qr"));

    struct Step
    {
        const char *click;
        const char *preset; // "" for none: "ປັບເອງ" shows
        const char *code;
        bool codeTextChip;
    };
    // The steps build on each other. Switching the shop off leaves no matching preset but keeps
    // the QR; priceTag drops the code; full brings the barcode back; a QR picked by hand stays
    // through the change to the code preset. The chip for the code's text is hidden exactly where
    // the code is "none".
    const Step steps[] = {
            {"label-opt-shop", "", "qr", true},
            {"label-preset-priceTag", "priceTag", "none", false},
            {"label-preset-full", "full", "barcode", true},
            {"label-code-qr", "full", "qr", true},
            {"label-preset-code", "code", "qr", true},
            {"label-code-none", "", "none", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.click);
        click(s.click);
        EXPECT_EQ(selectedPreset(), QString::fromLatin1(s.preset));
        // An empty preset begins with the terminating zero, so the negation is true and the custom
        // chip is expected.
        EXPECT_EQ(shown("label-preset-custom"), !*s.preset);
        EXPECT_EQ(dialog()->model()->style().code, QString::fromLatin1(s.code));
        EXPECT_TRUE(checked(("label-code-" + std::string(s.code)).c_str()));
        EXPECT_EQ(shown("label-opt-codeText"), s.codeTextChip);
        EXPECT_EQ(shown("label-qr-note"), std::string(s.code) == "qr");
        EXPECT_EQ(core::LabelStyle::load(prefs), dialog()->model()->style()) << "saved at once";
    }

    // Cancelled, the last style stays the device's: every print path loads it.
    const core::LabelStyle shown = dialog()->model()->style();
    click("label-dest-cancel");
    ASSERT_TRUE(testsupport::spinUntil([this] { return result.has_value(); }));
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(core::LabelStyle::load(prefs), shown);
}

TEST_F(LabelDestination, TilesCloseWithTheirCodes)
{
    const struct
    {
        const char *key;
        int code;
    } cases[] = {{"label-dest-roll", 3}, {"label-dest-thermal", 1}, {"label-dest-a4", 2}, {"label-dest-cancel", 0},
            {nullptr, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key ? c.key : "Escape");
        // Without the reset, the wait below would end at once on the code of the previous round.
        result.reset();
        open();
        ASSERT_TRUE(dialog());
        if (c.key)
            click(c.key);
        else
            QTest::keyClick(dialog(), Qt::Key_Escape);
        ASSERT_TRUE(testsupport::spinUntil([this] { return result.has_value(); }));
        EXPECT_EQ(*result, c.code);
        // The closed dialog is deleted before the next round, so dialog() cannot find the old one.
        uitest::flushDeletes();
    }
}

TEST_F(LabelDestination, SettingsPageReopensTheDialogWithTheNewRoll)
{
    // Only the printer's name is set, so the first subtitle shows the default paper. The later one
    // shows the new sizes with the same name, as choosing a roll must not lose the printer.
    core::LabelPaper paper;
    paper.printerName = QStringLiteral("Xprinter");
    paper.save(prefs);
    open();
    EXPECT_EQ(labelText("label-dest-roll-subtitle"),
            QStringLiteral("3 ດວງ · 32×25 mm (ມ້ວນ 102 mm)\nXprinter"));
    click("label-dest-settings");
    ui::Navigator *nav = root->navigator();
    ASSERT_EQ(nav->top()->objectName(), QStringLiteral("labelPrinterSettingsScreen"));
    uitest::flushDeletes();
    EXPECT_FALSE(dialog());
    ASSERT_TRUE(testsupport::spinUntil([this] { return button("label-paper-4") != nullptr; }));
    click("label-paper-4"); // 2 × 50 × 30
    nav->pop();
    uitest::flushDeletes();
    ASSERT_TRUE(testsupport::spinUntil([this] { return dialog() != nullptr; }));
    // The first task is still waiting: a visit to the settings is no answer, and the dialog that
    // came back belongs to the same question.
    EXPECT_FALSE(result);
    // The preview is 220 wide and takes its height from the label: 220 × 30 / 50 = 132.
    EXPECT_EQ(find("label-preview")->size(), QSize(220, 132));
    EXPECT_EQ(labelText("label-dest-roll-subtitle"),
            QStringLiteral("2 ດວງ · 50×30 mm (ມ້ວນ 104 mm)\nXprinter"));
    click("label-dest-a4");
    ASSERT_TRUE(testsupport::spinUntil([this] { return result.has_value(); }));
    EXPECT_EQ(*result, 2);
}

TEST_F(LabelDestination, ViewGoneWhileTheSettingsAreOpenGivesNothing)
{
    ui::Navigator *nav = root->navigator();
    // The caller is a page of its own below the settings, so replaceAll takes both away and the
    // task has no view to come back to. It must still end, with the same 0 as a cancel.
    auto *caller = new QWidget;
    nav->push(caller);
    testsupport::spin();
    open(caller);
    click("label-dest-settings");
    ASSERT_EQ(nav->top()->objectName(), QStringLiteral("labelPrinterSettingsScreen"));
    nav->replaceAll(new QWidget);
    uitest::flushDeletes();
    ASSERT_TRUE(testsupport::spinUntil([this] { return result.has_value(); }));
    EXPECT_EQ(*result, 0);
    EXPECT_FALSE(dialog()) << "no dialog for a caller that has gone";
}

TEST_F(LabelDestination, EachStyleIsDrawnOnceAndShownAgainAtOnce)
{
    open();
    auto *preview = find<ui::LabelPreviewBox>("label-preview");
    ASSERT_TRUE(preview);
    ASSERT_TRUE(testsupport::spinUntil([&] { return preview->hasImage(); }));
    ui::LabelDestinationModel *model = dialog()->model();
    EXPECT_EQ(model->drawings(), 1);
    // 220 × 25 / 32 is 171.875, rounded to 172. The picture itself is 32 × 8 = 256 by 25 × 8 = 200
    // dots.
    EXPECT_EQ(preview->size(), QSize(220, 172)) << "32 × 25 mm";
    EXPECT_EQ(preview->image().size(), QSize(256, 200)) << "8 dots per mm";

    // No event loop runs between this click and the check, so the new drawing cannot have arrived
    // yet.
    button("label-opt-name")->click();
    EXPECT_FALSE(preview->hasImage()) << "empty until the new style is drawn";
    ASSERT_TRUE(testsupport::spinUntil([&] { return preview->hasImage(); }));
    EXPECT_EQ(model->drawings(), 2);
    const QImage withoutName = preview->image();

    button("label-opt-name")->click();
    EXPECT_TRUE(preview->hasImage()) << "the first style's picture, kept";
    // Gives a needless third drawing the time to start and be counted.
    testsupport::spin();
    EXPECT_EQ(model->drawings(), 2);
    EXPECT_NE(preview->image(), withoutName);
}

TEST(LabelDestinationModel, PreviewThatFailsLeavesTheBoxEmpty)
{
    base::MemoryPrefs prefs;
    ui::LabelDestinationModel model(prefs, kSample, core::ShopCurrency::kip);
    int ready = 0;
    QObject::connect(&model, &ui::LabelDestinationModel::previewReady, &model, [&] { ++ready; });
    model.setRenderer([](auto &&...) -> QByteArray { throw std::runtime_error("no picture"); });
    // The first call starts the drawing and returns empty. The failure is still announced once
    // through previewReady, so a view waiting for it is not left hanging.
    EXPECT_TRUE(model.preview().isEmpty());
    testsupport::spin();
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(model.preview().isEmpty());
    EXPECT_EQ(model.drawings(), 1) << "a failed drawing is not retried for the same style";
}

} // namespace
