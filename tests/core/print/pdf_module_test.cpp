#include "base/error.h"
#include "base/module.h"
#include "core/print/pages/page_document.h"
#include "core/print/pages/pdf_raster.h"
#include "support/system_services.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// PDF bytes read back through the reader module beside this program: each page's size, its
// drawing, and the bytes kept as they came.
TEST(PdfModule, ReadsPdfBytesThroughTheModuleBesideTheProgram)
{
    core::PageDocument doc;
    doc.addPage(QSizeF(595.2756, 841.8898)).draw([](QPainter &p) { p.fillRect(QRectF(0, 0, 300, 300), Qt::black); });
    doc.addPage(QSizeF(419.5276, 595.2756));
    const QByteArray pdf = doc.toPdf();

    const base::Modules modules = testsupport::programModules();
    const core::PageDocument read = core::PageDocument::fromPdf(pdf, modules, 72);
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
            core::PageDocument::fromPdf(bad, modules);
            ADD_FAILURE() << "read " << bad.size() << " bytes of no PDF";
        } catch (const base::DecodeError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("ອ່ານໄຟລ໌ PDF ບໍ່ໄດ້"));
        }
    }
}

// A module is looked for in the loader's folder only, by its absolute path; a missing one, or
// one without the function asked for, is an error in Lao naming the file. A folder with no
// modules, or none that is absolute, finds none, however the program was started.
TEST(ProgramModule, IsFoundBesideTheProgramAndAMissingOneIsReportedInLao)
{
    const base::Modules modules = testsupport::programModules();
    const QString pdf = QString::fromLatin1(core::kPdfModule);
    const QString pdfPath = modules.path(pdf);
    EXPECT_TRUE(QFileInfo(pdfPath).isAbsolute());
    EXPECT_EQ(QFileInfo(pdfPath).absolutePath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
    EXPECT_TRUE(QFileInfo(pdfPath).isFile()) << pdfPath.toStdString();

    QTemporaryDir empty;
    const base::Modules none(empty.path());
    const QString missing = QStringLiteral("ບໍ່ພົບສ່ວນປະກອບຂອງໂປຣແກຣມ: ");
    // The test program's own folder, relative, as a working directory beside it would find it.
    const QString relative = QDir::current().relativeFilePath(QCoreApplication::applicationDirPath());
    struct Case
    {
        const char *name;
        base::Modules modules;
        QString module;
        const char *factory;
        QString message;
    };
    const Case cases[] = {
            {"no such module", modules, QStringLiteral("vexlo_nothing"), core::kPdfRasterFactory,
                    missing + modules.path(QStringLiteral("vexlo_nothing"))},
            {"no such function", modules, pdf, "vexloMakeNothing",
                    QStringLiteral("ເປີດສ່ວນປະກອບຂອງໂປຣແກຣມບໍ່ໄດ້: ") + pdfPath},
            {"an empty folder", none, pdf, core::kPdfRasterFactory,
                    missing + QDir(empty.path()).filePath(QFileInfo(pdfPath).fileName())},
            {"no folder", base::Modules(QString()), pdf, core::kPdfRasterFactory,
                    missing + QFileInfo(pdfPath).fileName()},
            {"a relative folder", base::Modules(relative.isEmpty() ? QStringLiteral(".") : relative), pdf,
                    core::kPdfRasterFactory, missing + QFileInfo(pdfPath).fileName()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.modules.factory(c.module, c.factory);
            ADD_FAILURE() << "no error";
        } catch (const base::Error &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // The PDF reader reads through the loader it is handed.
    try {
        core::PageDocument::fromPdf(core::PageDocument().addPage(QSizeF(100, 100)).toPdf(), none);
        ADD_FAILURE() << "read a PDF with no reader";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), missing + none.path(pdf));
    }
    // The one asked for, once more: the module loaded before is found again.
    const auto raster = modules.make<core::PdfRaster>(pdf, core::kPdfRasterFactory);
    ASSERT_TRUE(raster);
    EXPECT_FALSE(raster->open(QByteArray("no pdf")));
    EXPECT_EQ(raster->pageCount(), 0);
}

} // namespace
