/*
 * Runs the preview screen with its outer ends replaced: saving and sharing go to a recorder, and
 * printing to a coroutine that notes the job and waits on the manual clock. The page is really
 * laid out and the PDF really written, into a temporary folder. The tests read the result from the
 * recorder, from the drawn page and from the document itself, which the screen changes when the
 * signature and stamp are placed or dragged.
 */
#include "ui/documents/doc_preview_screen.h"

#include "data/images/file_share.h"
#include "data/images/share_ui.h"
#include "docs/doc_page_fixture.h"
#include "docs/doc_page_kit.h"
#include "ui/documents/drag_box.h"
#include "ui/kit/pages/navigator.h"
#include "ui/ui_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using core::DocType;

namespace {

// Stands in for the system's save and share dialogs. It answers at once and keeps what it was
// given; with fail set, asking for a path or sharing files throws instead.
class RecordingShareUi : public data::ShareUi
{
public:
    QCoro::Task<std::optional<QString>> askSavePath(QString title, QString suggestedName) override
    {
        // Noted before the failure check, so a failed attempt still leaves its suggested name here
        // but nothing in saved.
        names << suggestedName;
        if (fail)
            throw std::runtime_error("the save dialog broke");
        co_return dir + QLatin1Char('/') + suggestedName;
    }
    QCoro::Task<> fileSaved(QString path) override
    {
        saved << path;
        co_return;
    }
    QCoro::Task<> shareFiles(QStringList paths, QString text) override
    {
        if (fail)
            throw std::runtime_error("no share sheet");
        shared << paths;
        texts << text;
        co_return;
    }
    QCoro::Task<> shareText(QString text) override
    {
        texts << text;
        co_return;
    }

    QString dir;
    bool fail = false;
    QStringList names, saved, shared, texts;
};

void dragBy(QWidget *w, QPointF from, QPointF by)
{
    // The global start is taken once, before the press. If the box moves under the pointer during
    // the drag, the global distance is still exactly the one asked for.
    const QPointF g = w->mapToGlobal(from);
    QMouseEvent press(QEvent::MouseButtonPress, from, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    // A move event names no button of its own; the held left button is given in the buttons state,
    // as Qt does for a real drag.
    QMouseEvent move(QEvent::MouseMove, from + by, g + by, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, from + by, g + by, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

class DocPreviewTest : public uitest::RootTest
{
protected:
    ui::documents::DocPreviewScreen *open(int lines, core::CompanySettings company = {})
    {
        // No number is set, so the screen treats the document as a sample and names files after
        // its type.
        doc = std::make_shared<core::InvoiceDoc>(QStringLiteral("d1"), QStringLiteral("ocean"),
                QStringLiteral("phetsarath"), QString(), clock.nowMs());
        doc->type = DocType::invoice;
        for (int i = 0; i < lines; ++i)
            doc->items.append(core::LineItem::of(QStringLiteral("L%1").arg(i + 1), 1000, 1));
        shareUi.dir = tmp.path();
        ui::documents::DocPreviewServices services;
        services.print = [this](core::PageDocument pdf, QString job, core::PageFormat format) -> QCoro::Task<> {
            // Job and page count are noted before the wait, so a started print is visible while
            // the printer is still busy.
            jobs << job;
            pages << int(pdf.pages().size());
            co_await base::delay(clock, 1000); // the printer takes a moment
        };
        services.share = &files;
        services.tempDir = tmp.path();
        auto *screen = new ui::documents::DocPreviewScreen(doc, company, services);
        root->navigator()->push(screen);
        testsupport::spin();
        return screen;
    }

    template <typename T> T *on(const char *name) { return find<T>(name); }

    // The folder and the recorder are declared before the file share, which is built from both;
    // members are initialised in this order.
    QTemporaryDir tmp;
    RecordingShareUi shareUi;
    data::FileShare files{&shareUi, tmp.path()};
    std::shared_ptr<core::InvoiceDoc> doc;
    QStringList jobs;
    QList<int> pages;
};

// The sizes matter: the signature's width to height ratio of 240 / 100 = 2.4 is used in the
// placement test, and the stamp is square.
core::CompanySettings withPictures()
{
    core::CompanySettings c;
    c.signatureB64 = doctest::pngB64(240, 100);
    c.stampB64 = doctest::pngB64(100, 100);
    return c;
}

} // namespace

TEST_F(DocPreviewTest, UnnumberedInvoiceIsASampleSavedAsInvoicePdf)
{
    open(2);
    EXPECT_EQ(labelText("docPreviewTitle"), QStringLiteral("ຕົວຢ່າງ"));
    EXPECT_FALSE(on<QLabel>("docPreviewPagesNotice"));
    EXPECT_FALSE(on<QLabel>("docPreviewDragNotice")); // no pictures
    EXPECT_FALSE(on<QWidget>("docPreviewSigBox"));
    on<QToolButton>("docPreviewPdf")->click();
    testsupport::spin();
    EXPECT_EQ(shareUi.names, QStringList{QStringLiteral("invoice.pdf")});
    ASSERT_EQ(shareUi.saved.size(), 1);
    QFile pdf(shareUi.saved[0]);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    on<QToolButton>("docPreviewPng")->click();
    testsupport::spin();
    ASSERT_EQ(shareUi.shared.size(), 1);
    EXPECT_TRUE(shareUi.shared[0].endsWith(QStringLiteral("invoice.png")));
    // The shared text is the type's title, a space and the number; the number is empty here, so
    // the space is left at the end.
    EXPECT_EQ(shareUi.texts.last(), core::docTypeTitle(DocType::invoice) + QLatin1Char(' '));
}

TEST_F(DocPreviewTest, LongDocumentShowsItsFirstPageAndStaysPut)
{
    // Sixteen lines are just enough for a second page: L15 is the last on the first page, and L16
    // and the total go over.
    auto *screen = open(16, withPictures());
    EXPECT_EQ(labelText("docPreviewPagesNotice"),
            QStringLiteral("📄 ເອກະສານ 2 ໜ້າ — ຕົວຢ່າງນີ້ສະແດງໜ້າທຳອິດ, ພິມ/PDF ອອກຄົບທຸກໜ້າ"));
    EXPECT_TRUE(on<QLabel>("docPreviewDragNotice"));
    EXPECT_DOUBLE_EQ(doc->sigY, 0.83); // no automatic placement
    QStringList texts;
    for (const core::DrawItem &i : screen->page().picture.items())
        if (i.kind == core::DrawItem::Kind::Text)
            texts << i.text.text();
    EXPECT_TRUE(texts.contains(QStringLiteral("L15")));
    EXPECT_FALSE(texts.contains(QStringLiteral("L16")));
    EXPECT_FALSE(texts.contains(QStringLiteral("ລວມທັງໝົດ / Total")));

    // Two quick presses: one job, of both pages.
    on<QPushButton>("docPreviewPrint")->click();
    // Pressed before the event loop runs again, so the second press must be turned away while the
    // first job is under way.
    on<QPushButton>("docPreviewPrint")->click();
    testsupport::spin();
    EXPECT_FALSE(on<QPushButton>("docPreviewPrint")->isEnabled());
    // Ends the printer's wait of 1,000 ms exactly; until then the button stays disabled.
    clock.advance(1000);
    testsupport::spin();
    EXPECT_EQ(jobs, QStringList{QStringLiteral("invoice")});
    EXPECT_EQ(pages, QList<int>{2});
    EXPECT_TRUE(on<QPushButton>("docPreviewPrint")->isEnabled());
}

TEST_F(DocPreviewTest, ShortDocumentLiftsThePicturesUnderItsContentOnce)
{
    auto *screen = open(2, withPictures());
    const double h = screen->page().contentHeight;
    const double H = docs::pageHeight(QStringLiteral("a4"));
    // The signature's height is 0.18 * 794 / 2.4 = 59.55, so its top lies 58 + 59.55 - 8 = 109.55
    // above the content height h. The stamp's lies 58 + 0.7 * 0.13 * 794 = 130.25 above it. Both
    // are stored as fractions of the page height H.
    EXPECT_NEAR(doc->sigY, (h - 58 - 0.18 * 794 / 2.4 + 8) / H, 1e-9);
    EXPECT_NEAR(doc->stampY, (h - 58 - 0.7 * 0.13 * 794) / H, 1e-9);
    EXPECT_DOUBLE_EQ(doc->sigX, 0.1);

    // A document moved before does not move.
    ui::documents::DocPreviewModel moved(std::make_shared<core::InvoiceDoc>(*doc), withPictures());
    // Works on a copy of the document and puts back the starting heights. Placement is allowed
    // only from the untouched positions, so a sigX of 0.2 alone counts as moved by hand and blocks
    // it.
    moved.doc().sigY = 0.83;
    moved.doc().stampY = 0.81;
    moved.doc().sigX = 0.2;
    EXPECT_FALSE(moved.autoPlace(h));
    moved.doc().sigX = 0.1;
    EXPECT_FALSE(moved.autoPlace(0.95 * H)); // content fills the page
    EXPECT_TRUE(moved.autoPlace(h));
}

TEST_F(DocPreviewTest, DraggingStopsAtTheEdges)
{
    open(2, withPictures());
    auto *stamp = on<ui::documents::DragBox>("docPreviewStampBox");
    auto *sig = on<ui::documents::DragBox>("docPreviewSigBox");
    ASSERT_TRUE(stamp && sig);
    // 5,000 pixels is far past the page, so the result is the limit itself and not a measured
    // distance. The rectangles are read again for each drag because the box has moved or changed
    // size since the last one.
    dragBy(stamp, stamp->frameRect().center(), QPointF(5000, 5000));
    EXPECT_DOUBLE_EQ(doc->stampX, 0.95);
    EXPECT_DOUBLE_EQ(doc->stampY, 0.97);
    // The handle changes the scale and not the position. The stamp is held between 0.05 and 0.5,
    // while the signature may grow to 0.6.
    dragBy(stamp, stamp->handleRect().center(), QPointF(-5000, 0));
    EXPECT_DOUBLE_EQ(doc->stampScale, 0.05);
    dragBy(stamp, stamp->handleRect().center(), QPointF(5000, 0));
    EXPECT_DOUBLE_EQ(doc->stampScale, 0.5);
    dragBy(sig, sig->handleRect().center(), QPointF(5000, 0));
    EXPECT_DOUBLE_EQ(doc->sigScale, 0.6);
    dragBy(sig, sig->frameRect().center(), QPointF(-5000, -5000));
    EXPECT_DOUBLE_EQ(doc->sigX, 0);
    EXPECT_DOUBLE_EQ(doc->sigY, 0);
}

TEST_F(DocPreviewTest, FailedShareShowsItsDialogAndTheScreenStaysUsable)
{
    auto *screen = open(2);
    shareUi.fail = true;
    on<QToolButton>("docPreviewPdf")->click();
    testsupport::spin();
    auto *dialog = root->findChild<ui::ActionDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(ui::plainText(dialog->findChild<QLabel *>(QStringLiteral("actionTitle"))), QStringLiteral("ສ້າງ PDF ບໍ່ໄດ້"));
    // The busy state has to be cleared on the failure path too, otherwise the buttons would stay
    // disabled after the dialog.
    EXPECT_FALSE(screen->busy());
    dialog->findChild<QPushButton *>(QStringLiteral("action-close"))->click();
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_TRUE(on<QToolButton>("docPreviewPdf")->isEnabled());
    shareUi.fail = false;
    on<QToolButton>("docPreviewPdf")->click();
    testsupport::spin();
    // Only the second attempt reached a saved file, so the count is 1.
    EXPECT_EQ(shareUi.saved.size(), 1);
}
