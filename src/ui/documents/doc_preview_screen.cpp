/*
 * Shows the first page of a document scaled to the window, lets the user drag and resize its stamp
 * and signature, and prints it or shares it as PDF or PNG. A drag changes the model, then the page
 * is built anew, painted on the sheet, and the drag boxes are put back over the pictures. After
 * the sheet's first paint the pictures of a short document may be moved once under its content.
 * The three buttons share one runner that lets a single action run at a time and reports failures
 * in a dialog. Those actions work from the whole document, not from the page on screen.
 */
#include "ui/documents/doc_preview_screen.h"

#include "base/async.h"
#include "core/print/pages/doc_printer.h"
#include "data/images/file_share.h"
#include "docs/doc_page_kit.h"
#include "docs/doc_pdf.h"
#include "ui/documents/drag_box.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ui::documents {

// The white sheet the page is painted on, scaled.
class DocSheet : public QWidget
{
public:
    explicit DocSheet(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("docPreviewSheet"));
    }

    // Takes a picture in page units and fixes the widget at its scaled size, since the scroll area
    // shows the sheet at the size it has. The explicit update() is needed because a new picture of
    // the same size causes no resize.
    void show(const core::Picture &picture, double scale)
    {
        _picture = picture;
        _scale = scale;
        setFixedSize(int(std::lround(docs::kPageWidth * scale)),
                int(std::lround(picture.size().height() * scale)));
        update();
    }
    std::function<void()> firstPainted;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.scale(_scale, _scale);
        _picture.paint(p);
        // The painter is ended before the callback, so no painting is active on the widget while
        // outside code runs.
        p.end();
        if (firstPainted) {
            // Moved out and cleared before the call, so it runs for one paint only, even if the
            // callback leads to another.
            auto fn = std::move(firstPainted);
            firstPainted = nullptr;
            fn();
        }
    }

private:
    core::Picture _picture;
    double _scale = 1;
};

namespace {

QLabel *previewNotice(const QString &key, const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(12.5);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    // The background is the text colour at 10% opacity; it shows only because autoFillBackground
    // is switched on below.
    QColor tint = color;
    tint.setAlphaF(0.1);
    pal.setColor(QPalette::Window, tint);
    label->setPalette(pal);
    label->setAutoFillBackground(true);
    label->setContentsMargins(8, 6, 8, 6);
    return label;
}

} // namespace

DocPreviewServices docPreviewServices(core::PrintSystem sys, data::FileShare *share)
{
    DocPreviewServices s;
    // The print system is captured by value, so the function can outlive this call. The share
    // pointer below is only borrowed and must outlive the screen's use of it.
    s.print = [sys](core::PageDocument doc, QString jobName, core::PageFormat format) {
        return core::printDocumentPdf(std::move(doc), std::move(jobName), sys, format);
    };
    s.share = share;
    s.tempDir = sys.tempDir;
    return s;
}

DocPreviewScreen::DocPreviewScreen(std::shared_ptr<core::InvoiceDoc> doc, core::CompanySettings company,
        DocPreviewServices services, QWidget *parent)
    : QWidget(parent)
    , _model(std::move(doc), std::move(company))
    , _services(std::move(services))
{
    setObjectName(QStringLiteral("docPreviewScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PageBar bar = makePageBar(this, QStringLiteral("docPreviewBack"), _model.title());
    bar.title->setObjectName(QStringLiteral("docPreviewTitle"));
    _png = kit::makeIconButton(QStringLiteral("docPreviewPng"), QStringLiteral("image"), AppColors::textStrong(), bar.bar);
    _png->setToolTip(QStringLiteral("ສົ່ງເປັນຮູບ"));
    _pdf = kit::makeIconButton(QStringLiteral("docPreviewPdf"), QStringLiteral("picture_as_pdf"), AppColors::textStrong(), bar.bar);
    _pdf->setToolTip(QStringLiteral("ສົ່ງ / ບັນທຶກ PDF"));
    _print = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ພິມ"), bar.bar);
    _print->setObjectName(QStringLiteral("docPreviewPrint"));
    _print->setIcon(materialIcon(QStringLiteral("print"), Qt::white));
    _print->setIconSize(QSize(18, 18));
    bar.row->addWidget(_png);
    bar.row->addWidget(_pdf);
    bar.row->addWidget(_print);
    layout->addWidget(bar.bar);

    if (const QString pages = _model.pagesNotice(); !pages.isEmpty())
        layout->addWidget(previewNotice(QStringLiteral("docPreviewPagesNotice"), pages, AppColors::warningDark(), this));
    // Notices and drag boxes are decided here once; later changes to the document don't add or
    // remove them.
    if (_model.movable())
        layout->addWidget(previewNotice(QStringLiteral("docPreviewDragNotice"),
                QStringLiteral("✋ ຈັບເລື່ອນ ລາຍເຊັນ/ກາປະທັບ ໄດ້ · ລາກມຸມສີຟ້າ ເພື່ອຂະຫຍາຍ"), AppColors::infoDark(), this));

    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("docPreviewScroll"));
    _scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // No sideways scrolling is needed, as relayout() shrinks the page to the viewport's width.
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setBackgroundRole(QPalette::Mid);
    _sheet = new DocSheet(_scroll);
    _scroll->setWidget(_sheet);
    layout->addWidget(_scroll, 1);

    if (_model.movable()) {
        const QColor handle = AppColors::infoDark();
        if (_model.hasStamp()) {
            _stampBox = new DragBox(handle, _sheet);
            _stampBox->setObjectName(QStringLiteral("docPreviewStampBox"));
            // The model limits the move first, and rebuild() then places the box from the stored
            // values, so box and picture stop together at the page's edge.
            connect(_stampBox, &DragBox::moved, this, [this](double dx, double dy) {
                _model.moveStamp(dx, dy);
                rebuild();
            });
            connect(_stampBox, &DragBox::resized, this, [this](double d) {
                _model.resizeStamp(d);
                rebuild();
            });
        }
        if (_model.hasSignature()) {
            // Created after the stamp box on the same sheet, so it lies on top and gets the mouse
            // where the two overlap.
            _sigBox = new DragBox(handle, _sheet);
            _sigBox->setObjectName(QStringLiteral("docPreviewSigBox"));
            connect(_sigBox, &DragBox::moved, this, [this](double dx, double dy) {
                _model.moveSignature(dx, dy);
                rebuild();
            });
            connect(_sigBox, &DragBox::resized, this, [this](double d) {
                _model.resizeSignature(d);
                rebuild();
            });
        }
    }

    connect(_print, &QPushButton::clicked, this, [this] {
        runAction(QStringLiteral("ພິມບໍ່ໄດ້"), [this] { return printNow(); });
    });
    connect(_pdf, &QToolButton::clicked, this, [this] {
        runAction(QStringLiteral("ສ້າງ PDF ບໍ່ໄດ້"), [this] { return pdfNow(); });
    });
    connect(_png, &QToolButton::clicked, this, [this] {
        runAction(QStringLiteral("ສົ່ງຮູບບໍ່ໄດ້"), [this] { return pngNow(); });
    });
    // The zero timer lets paintEvent return before a rebuild can resize the sheet, and with this
    // as its context the call is dropped if the screen is gone. It is set before rebuild() so that
    // it is ready for the first paint.
    _sheet->firstPainted = [this] { QTimer::singleShot(0, this, [this] { afterFirstPaint(); }); };
    rebuild();
}

DocPreviewScreen::~DocPreviewScreen() = default;

void DocPreviewScreen::rebuild()
{
    // The page must be built before relayout(), which reads its picture and paper height. A window
    // resize calls relayout() alone, as the page itself doesn't depend on the width.
    _page = docs::InvoiceDocument(_model.firstPage(), _model.company()).build();
    relayout();
}

void DocPreviewScreen::relayout()
{
    const double avail = _scroll->viewport()->width();
    // A viewport half as wide as the page gives 0.5; one twice as wide stays at 1.0, so the page
    // is never enlarged.
    const double scale = std::clamp(avail / docs::kPageWidth, 0.1, 1.0);
    _sheet->show(_page.picture, scale);
    // The boxes are measured against the paper's height, while the sheet takes the picture's
    // height.
    const QSizeF shown(docs::kPageWidth * scale, _page.paperHeight * scale);
    const core::InvoiceDoc &d = _model.doc();
    if (_stampBox)
        _stampBox->place(d.stampX, d.stampY, d.stampScale, _model.stampAspect(), shown);
    if (_sigBox)
        _sigBox->place(d.sigX, d.sigY, d.sigScale, _model.signatureAspect(), shown);
}

void DocPreviewScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DocPreviewScreen::afterFirstPaint()
{
    // One attempt per screen: pictures later dragged back to their first places are not moved
    // again.
    if (_placed)
        return;
    _placed = true;
    if (_model.autoPlace(_page.contentHeight))
        rebuild();
}

void DocPreviewScreen::setBusy(bool busy)
{
    // Only the buttons are disabled; the stamp and signature can still be dragged while an action
    // runs.
    _busy = busy;
    _png->setEnabled(!busy);
    _pdf->setEnabled(!busy);
    _print->setEnabled(!busy);
}

void DocPreviewScreen::runAction(const QString &failTitle, std::function<QCoro::Task<>()> action)
{
    if (_busy)
        return;
    setBusy(true);
    QPointer<DocPreviewScreen> self(this);
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine's frame. The action therefore stays alive across the await, even after runAction()
    // has returned.
    auto run = [](QPointer<DocPreviewScreen> self, QString title, std::function<QCoro::Task<>()> action) -> QCoro::Task<> {
        try {
            auto task = action();
            co_await task;
        } catch (const std::exception &e) {
            // The screen may be destroyed during the await, so the guarded pointer is checked
            // before the dialog and again before the buttons are enabled.
            if (self)
                showErrorDialog(self, title, e);
        }
        if (self)
            self->setBusy(false);
    };
    base::spawn(run(self, failTitle, std::move(action)), QStringLiteral("document preview"));
}

QCoro::Task<> DocPreviewScreen::printNow()
{
    // What the job needs is copied from the screen before the first await, and the screen isn't
    // touched after it. A drag made meanwhile doesn't change this print.
    const core::InvoiceDoc doc = _model.doc();
    const core::CompanySettings company = _model.company();
    const QString job = _model.baseName();
    const core::PageFormat format = docs::docPageFormat(doc.paper);
    auto print = _services.print;
    auto built = docs::buildInvoicePdfDocument(doc, company);
    core::PageDocument pdf = co_await built;
    // Thrown rather than ignored, so the missing service appears in runAction()'s error dialog.
    if (!print)
        throw std::runtime_error("no document printer");
    auto task = print(std::move(pdf), job, format);
    co_await task;
}

QCoro::Task<> DocPreviewScreen::pdfNow()
{
    const QString name = _model.baseName() + QStringLiteral(".pdf");
    const QString text = _model.pdfShareText();
    // Name, text and share pointer are read before the await, so the rest runs without the screen.
    data::FileShare *share = _services.share;
    auto built = docs::buildInvoicePdf(_model.doc(), _model.company());
    QByteArray bytes = co_await built;
    if (!share)
        throw std::runtime_error("no way to save files");
    auto task = share->saveAndShareBytes(std::move(bytes), name, text);
    co_await task;
}

QCoro::Task<> DocPreviewScreen::pngNow()
{
    // The name may come from the document's number and is joined to a folder path below, so it is
    // made fit for a file name first.
    const QString name = data::FileShare::safeFileName(_model.baseName() + QStringLiteral(".png"));
    const QString text = _model.pngShareText();
    const QString folder = _services.tempDir.isEmpty() ? QDir::tempPath() : _services.tempDir;
    data::FileShare *share = _services.share;
    auto built = docs::buildInvoicePng(_model.doc(), _model.company());
    const QByteArray png = co_await built;
    if (!share)
        throw std::runtime_error("no way to share files");
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    // write() returns the bytes taken or -1, so a partial write fails too and no cut-off picture
    // is shared. WriteOnly empties a file left there under the same name.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        throw std::runtime_error("cannot write the picture to share");
    // Closing flushes the buffered bytes, so the file is complete before its path is handed on.
    file.close();
    QStringList paths; // built by append: GCC 12 miscompiles an initializer list in a coroutine
    paths.append(path);
    auto task = share->shareFiles(paths, text);
    co_await task;
}

} // namespace ui::documents

#include "moc_doc_preview_screen.cpp"
