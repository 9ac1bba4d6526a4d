#include "base/error.h"
#include "base/module.h"
#include "core/print/pages/page_document.h"
#include "core/print/pages/pdf_raster.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace {

// PDF bytes read back through the reader module beside this program: each page's size, its
// drawing, and the bytes kept as they came.
TEST(PdfModule, ReadsPdfBytesThroughTheModuleBesideTheProgram)
{
    core::PageDocument doc;
    doc.addPage(QSizeF(595.2756, 841.8898)).draw([](QPainter &p) { p.fillRect(QRectF(0, 0, 300, 300), Qt::black); });
    doc.addPage(QSizeF(419.5276, 595.2756));
    const QByteArray pdf = doc.toPdf();

    const core::PageDocument read = core::PageDocument::fromPdf(pdf, 72);
    ASSERT_EQ(read.pages().size(), 2u);
    EXPECT_NEAR(read.pages()[0].sizePt.width(), 595.3, 0.5);
    EXPECT_NEAR(read.pages()[1].sizePt.height(), 595.3, 0.5);
    const QImage first = read.pages()[0].raster;
    ASSERT_FALSE(first.isNull());
    EXPECT_LT(qGray(first.pixel(10, 10)), 60) << "the page's drawing";
    EXPECT_GT(qGray(first.pixel(first.width() - 10, first.height() - 10)), 200);
    EXPECT_EQ(read.toPdf(), pdf);

    for (const QByteArray &bad : {QByteArray(), QByteArray("%PDF-1.4 not really"), pdf.left(pdf.size() / 3)}) {
        try {
            core::PageDocument::fromPdf(bad);
            ADD_FAILURE() << "read " << bad.size() << " bytes of no PDF";
        } catch (const base::DecodeError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("ອ່ານໄຟລ໌ PDF ບໍ່ໄດ້"));
        }
    }
}

// A module is looked for in the program's own folder only, by its absolute path; a missing one,
// or one without the function asked for, is an error in Lao naming the file.
TEST(ProgramModule, IsFoundBesideTheProgramAndAMissingOneIsReportedInLao)
{
    const QString dir = QCoreApplication::applicationDirPath();
    const QString pdfPath = base::modulePath(QString::fromLatin1(core::kPdfModule));
    EXPECT_TRUE(QFileInfo(pdfPath).isAbsolute());
    EXPECT_EQ(QFileInfo(pdfPath).absolutePath(), QDir(dir).absolutePath());
    EXPECT_TRUE(QFileInfo(pdfPath).isFile()) << pdfPath.toStdString();

    struct Case
    {
        const char *module;
        const char *factory;
        QString message;
    };
    const Case cases[] = {
            {"vexlo_nothing", core::kPdfRasterFactory,
                    QStringLiteral("ບໍ່ພົບສ່ວນປະກອບຂອງໂປຣແກຣມ: ") + base::modulePath(QStringLiteral("vexlo_nothing"))},
            {core::kPdfModule, "vexloMakeNothing", QStringLiteral("ເປີດສ່ວນປະກອບຂອງໂປຣແກຣມບໍ່ໄດ້: ") + pdfPath},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        try {
            base::moduleFactory(QString::fromLatin1(c.module), c.factory);
            ADD_FAILURE() << "no error";
        } catch (const base::Error &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The one asked for, once more: the module loaded before is found again.
    const auto raster = base::makeFromModule<core::PdfRaster>(QString::fromLatin1(core::kPdfModule), core::kPdfRasterFactory);
    ASSERT_TRUE(raster);
    EXPECT_FALSE(raster->open(QByteArray("no pdf")));
    EXPECT_EQ(raster->pageCount(), 0);
}

} // namespace
