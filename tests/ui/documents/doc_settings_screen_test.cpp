/*
 * Works the document settings page through its widgets, found by object name, and checks the
 * outcome in the page's model and in the stored shop configuration. Edits stay in the page until
 * Save writes them; leaving by back drops them. The page gets an image picker that answers from
 * nextPick, so a test sets that field before it taps an upload button.
 */
#include "ui/documents/doc_settings_screen.h"

#include "core/documents/doc_image_util.h"
#include "data/images/image_picker.h"
#include "doc_host_fixture.h"
#include "ui/documents/signature_pad_screen.h"
#include "ui/documents/template_picker.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/ui_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using ui::documents::DocImage;
using ui::documents::DocSettingsScreen;

namespace {

// Appends at the end instead of replacing, so blanks at either end reach the field unchanged and
// text already there stays in front.
void typeInto(QPlainTextEdit *field, const QString &text)
{
    field->moveCursor(QTextCursor::End);
    field->insertPlainText(text);
}

QByteArray settingsPng(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Answers at once with fixed bytes, whatever source is asked for. An empty optional plays the
// cancelled picker, while bytes that are no image still come back as a picked file.
class OnePicture : public data::ImagePicker
{
public:
    explicit OnePicture(std::optional<QByteArray> bytes)
        : _bytes(std::move(bytes))
    { }
    QCoro::Task<std::optional<data::PickedFile>> pickImage(data::PickSource) override
    {
        if (!_bytes)
            co_return std::nullopt;
        co_return data::PickedFile{QStringLiteral("/tmp/p.png"), *_bytes};
    }

private:
    std::optional<QByteArray> _bytes;
};

class DocSettingsScreenTest : public doctest::DocHostTest
{
protected:

    void openSettings()
    {
        // The factory copies nextPick each time it is called, so a test can change the answer
        // while the page is already open.
        screen = new DocSettingsScreen(host, [this](QWidget *) -> std::unique_ptr<data::ImagePicker> {
            return std::make_unique<OnePicture>(nextPick);
        });
        QObject::connect(screen.data(), &DocSettingsScreen::closed, [this] { ++closes; });
        root->navigator()->push(screen.data());
        testsupport::spin();
    }
    // Yields null when the page has no such widget or its type differs; the tests use that to see
    // that a button is absent.
    template <typename T = QWidget> T *in(const QString &name) const { return screen->findChild<T *>(name); }
    void tap(const QString &name)
    {
        auto *b = in<QAbstractButton>(name);
        // A failed ASSERT leaves only this helper, so the test body goes on after a missing
        // button.
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
        testsupport::spin();
    }
    base::Json stored() { return repo.shop->documents().shopConfig(); }

    // Becomes null when the page is deleted, so after closing it the tests read stored() instead
    // of the page.
    QPointer<DocSettingsScreen> screen;
    std::optional<QByteArray> nextPick;
    int closes = 0;
};

} // namespace

TEST_F(DocSettingsScreenTest, AFreshShopShowsTheDefaultsAndSavesEveryKeyOnce)
{
    openSettings();
    EXPECT_EQ(in<QLabel>(QStringLiteral("docSettingsLook"))->text(), QStringLiteral("ແບບ: ໂອຊຽນ · ຟອນ: Phetsarath OT"));
    EXPECT_EQ(in<QLabel>(QStringLiteral("docImagePreview-signature"))->text(), QStringLiteral("ລາຍເຊັນ"));
    EXPECT_EQ(in<QLabel>(QStringLiteral("docImagePreview-stamp"))->text(), QStringLiteral("ກາປະທັບ"));
    EXPECT_FALSE(in(QStringLiteral("docImageDelete-signature")));

    auto *terms = in<QPlainTextEdit>(QStringLiteral("docSettingsTerms"));
    typeInto(terms, QStringLiteral("  ລາຄາ 30 ວັນ "));
    tap(QStringLiteral("docTermsChip-invoice"));
    // The text typed first belongs to the quotation, the type selected on opening; the invoice
    // starts empty.
    EXPECT_EQ(terms->toPlainText(), QString());
    typeInto(terms, QStringLiteral("ຈ່າຍ 7 ວັນ"));
    tap(QStringLiteral("docTermsChip-quotation"));
    EXPECT_EQ(terms->toPlainText(), QStringLiteral("  ລາຄາ 30 ວັນ ")) << "each type keeps its own text";
    typeInto(in<QPlainTextEdit>(QStringLiteral("docSettingsBank")), QStringLiteral(" BCEL 010 "));

    tap(QStringLiteral("docSettingsSave"));
    const base::Json config = stored();
    EXPECT_EQ(config.value("docTemplate", ""), "ocean");
    EXPECT_EQ(config.value("docFont", ""), "phetsarath");
    EXPECT_EQ(config.value("docBank", ""), "BCEL 010");
    // Terms are trimmed on saving, though the editor kept the blanks, and types that were never
    // given a text are stored as empty strings.
    EXPECT_EQ(config["docTerms"], (base::Json{{"quotation", "ລາຄາ 30 ວັນ"}, {"invoice", "ຈ່າຍ 7 ວັນ"},
                                          {"receipt", ""}, {"delivery", ""}, {"warranty", ""}}));
    // The fallback "x" tells a stored empty string from a missing key, which would yield "x".
    EXPECT_EQ(config.value("docSignature", "x"), "");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(root->messageBars()->currentText(), QStringLiteral("✅ ບັນທຶກຕັ້ງຄ່າເອກະສານແລ້ວ"));

    // The saved terms reach the next document's seller block through the store's defaults.
    EXPECT_EQ(host.store->prefs().docTerms.value(QStringLiteral("invoice")), QStringLiteral("ຈ່າຍ 7 ວັນ"));
}

TEST_F(DocSettingsScreenTest, UploadsAreScaledDeletedAndBackDiscards)
{
    repo.shop->documents().saveShopConfig(
            {{"docSignature", "bm90IGEgcGljdHVyZQ=="}, {"docStamp", "@@"}});
    const std::string before = stored().dump();
    openSettings();
    EXPECT_TRUE(in(QStringLiteral("docImageDelete-signature"))) << "decodable text offers delete";
    // The character @ is outside the base64 alphabet, so this stamp counts as no image.
    EXPECT_FALSE(in(QStringLiteral("docImageDelete-stamp")));

    struct Case
    {
        QSize upload;
        QSize stored;
    };
    // The longer side is brought down to 500 with the proportions kept: 2000 by 1000 shrinks to a
    // quarter, 500 by 250. The second picture already fits and is not enlarged.
    for (const Case &c : {Case{{2000, 1000}, {500, 250}}, Case{{400, 300}, {400, 300}}}) {
        nextPick = settingsPng(c.upload.width(), c.upload.height());
        tap(QStringLiteral("docImageUpload-stamp"));
        QImage stamp;
        ASSERT_TRUE(stamp.loadFromData(*core::decodeImageB64(screen->model().image(DocImage::Stamp))));
        EXPECT_EQ(stamp.size(), c.stored);
    }
    nextPick = QByteArray("not a picture");
    const QString kept = screen->model().image(DocImage::Stamp);
    tap(QStringLiteral("docImageUpload-stamp"));
    EXPECT_EQ(screen->model().image(DocImage::Stamp), kept);
    nextPick.reset();
    tap(QStringLiteral("docImageUpload-stamp"));
    EXPECT_EQ(screen->model().image(DocImage::Stamp), kept) << "a cancelled picker changes nothing";

    tap(QStringLiteral("docImageDelete-signature"));
    EXPECT_FALSE(in(QStringLiteral("docImageDelete-signature")));
    typeInto(in<QPlainTextEdit>(QStringLiteral("docSettingsBank")), QStringLiteral("BCEL"));

    tap(QStringLiteral("docSettingsBack"));
    // The new stamp, the deleted signature and the bank text were all unsaved, so an identical
    // dump shows that none of them had been written.
    EXPECT_EQ(stored().dump(), before) << "back leaves the configuration as it was";
    EXPECT_EQ(closes, 1);
}

TEST_F(DocSettingsScreenTest, TheLookPickerAndTheSignaturePadFeedThePage)
{
    openSettings();
    tap(QStringLiteral("docSettingsPickLook"));
    auto *picker = find<ui::documents::TemplatePicker>("templatePicker");
    ASSERT_TRUE(picker);
    auto *official = picker->findChild<QAbstractButton *>(QStringLiteral("template-official"));
    ASSERT_TRUE(official);
    official->click();
    testsupport::spin();
    EXPECT_TRUE(in<QLabel>(QStringLiteral("docSettingsLook"))->text().startsWith(QStringLiteral("ແບບ: ")));
    EXPECT_NE(in<QLabel>(QStringLiteral("docSettingsLook"))->text(), QStringLiteral("ແບບ: ໂອຊຽນ · ຟອນ: Phetsarath OT"));
    // The tapped template has already reached the page; closing with false does not take it back,
    // as the save below shows.
    picker->done(false);
    testsupport::spin();

    // A pad closed with dots only keeps the old signature; a drawn one replaces it.
    tap(QStringLiteral("docImageDraw-signature"));
    auto *pad = qobject_cast<ui::documents::SignaturePadScreen *>(root->navigator()->top());
    ASSERT_TRUE(pad);
    pad->save();
    testsupport::spin();
    EXPECT_EQ(screen->model().image(DocImage::Signature), QString());
    tap(QStringLiteral("docImageDraw-signature"));
    pad = qobject_cast<ui::documents::SignaturePadScreen *>(root->navigator()->top());
    ASSERT_TRUE(pad);
    // Two points put straight into the canvas make a line, which counts as a drawing where an
    // empty canvas does not.
    pad->canvas()->strokes().start(QPointF(20, 20));
    pad->canvas()->strokes().extend(QPointF(80, 40));
    pad->save();
    testsupport::spin();
    EXPECT_TRUE(screen->model().hasImage(DocImage::Signature));
    EXPECT_TRUE(in(QStringLiteral("docImageDelete-signature")));
    tap(QStringLiteral("docSettingsSave"));
    EXPECT_NE(stored().value("docTemplate", ""), "ocean");
    EXPECT_NE(stored().value("docSignature", ""), "");
}
