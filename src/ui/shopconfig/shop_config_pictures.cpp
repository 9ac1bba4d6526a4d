// The configuration page's pictures: the logo and payment QR picture chosen from the gallery,
// the bank's QR scanned into the EMV field, and the sample job ticket's preview.

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "core/common/image_png.h"
#include "core/money/lao_qr.h"
#include "core/render/hold_a5.h"
#include "data/images/image_loader.h"
#include "data/images/image_pick.h"
#include "data/images/image_picker.h"
#include "data/images/image_ref.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/widgets/zoom_image_view.h"
#include "ui/services/camera_scan.h"
#include "ui/shopconfig/shop_config_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The picture of an inline reference ("data:...;base64,..."), for the page's small boxes.
std::optional<QImage> inlinePicture(const std::optional<QString> &ref)
{
    // An absent reference, or one in another form such as a web address, gives nullopt, so the box
    // falls back to text.
    if (!ref || !ref->startsWith(u"data:"))
        return std::nullopt;
    // The first comma ends the header: in "data:image/png;base64,iVBO" the payload starts at
    // "iVBO". With no comma there is nothing to decode.
    const qsizetype comma = ref->indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    return core::decodeUiImage(QByteArray::fromBase64(ref->mid(comma + 1).toLatin1()));
}

// The box has three states: the decoded picture, a tick when a reference is set but yields no
// picture here, and the `empty` label when none is set. Icon and text are both written each time,
// so nothing remains from the previous state.
void showBoxPicture(QPushButton *box, const std::optional<QString> &ref, const QString &empty)
{
    if (const std::optional<QImage> image = inlinePicture(ref)) {
        box->setIcon(QIcon(QPixmap::fromImage(*image)));
        box->setText(QString());
    } else {
        box->setIcon(QIcon());
        box->setText(ref ? QStringLiteral("✓") : empty);
    }
}

} // namespace

void ShopConfigDialog::showPictures()
{
    showBoxPicture(_logoBox, _form.logo, QStringLiteral("+"));
    showBoxPicture(_qrBox, _form.qr, QStringLiteral("QR"));
}

QCoro::Task<> ShopConfigDialog::pickPicture(bool qr)
{
    if (!_tools.pickers)
        co_return;
    // The page can be destroyed while the chooser is open, so after the await members are reached
    // through this guarded pointer.
    QPointer<ShopConfigDialog> self(this);
    // Owned by the coroutine frame, because the task works on the raw pointer until the await
    // finishes.
    std::unique_ptr<data::ImagePicker> picker = _tools.pickers(this);
    auto task = data::pickImageAsBase64(picker.get(), qr ? 500 : 300, qr ? 88 : 82);
    const std::optional<QString> ref = co_await task;
    // A pick without a result leaves the earlier picture in the form.
    if (!self || !ref)
        co_return;
    (qr ? self->_form.qr : self->_form.logo) = *ref;
    // The form already holds the new reference, and the boxes are drawn from the form.
    self->showPictures();
    self->refresh();
}

QCoro::Task<> ShopConfigDialog::scanBankQr()
{
    QPointer<ShopConfigDialog> self(this);
    auto task = scanBarcodeCamera(this);
    const std::optional<QString> code = co_await task;
    if (!self || !code || code->trimmed().isEmpty())
        co_return;
    // The check and the field both use the trimmed text; a rejected code leaves the field as it
    // was.
    if (core::laoQrIsValid(code->trimmed()))
        self->_emv->setText(code->trimmed());
    else
        showMessageBar(self, QStringLiteral("QR ນີ້ບໍ່ແມ່ນ QR ຮັບເງິນມາດຕະຖານ (EMV) — ລອງສະແກນ QR ຮັບເງິນຂອງທະນາຄານ"),
                MessageKind::Error, 4000);
}

void ShopConfigDialog::previewHoldA5()
{
    base::spawn(showHoldA5Preview(), QStringLiteral("job ticket preview"));
}

QCoro::Task<> ShopConfigDialog::showHoldA5Preview()
{
    QPointer<ShopConfigDialog> self(this);
    // Comes before any use of the form, so the sample reflects its current state, saved or not.
    readFields();
    std::optional<QImage> logo;
    if (_form.logo && !_form.logo->isEmpty()) {
        data::ImageLoader loader(_tools.images); // without a cache, a web logo is left out
        auto task = loader.loadImageBytesAny(*_form.logo, data::ImageOrigin::Device);
        // A logo that fails to load or decode stays empty, and the ticket is still drawn.
        if (const std::optional<QByteArray> bytes = co_await task)
            logo = core::decodeUiImage(*bytes);
        // Checked inside this block because without a logo the coroutine never suspends before the
        // drawing.
        if (!self)
            co_return;
    }
    QImage page;
    try {
        const core::HoldA5Data sample = core::holdA5Sample(self->_form, self->_clock.nowLocal(), logo);
        page = QImage::fromData(core::buildHoldA5Png(sample, self->_form.holdA5Style), "PNG");
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("job ticket preview not drawn: ") + QString::fromUtf8(e.what()));
        co_return;
    }
    // Also keeps the zoom division below from meeting a zero width.
    if (page.isNull())
        co_return;
    auto *dialog = new ModalDialog;
    dialog->setObjectName(QStringLiteral("hold-a5-preview-dialog"));
    dialog->setMaxCardWidth(720);
    auto *col = new QVBoxLayout(dialog->card());
    // The page fitted to the view's width first, then zoomed with the wheel and panned by dragging.
    auto *image = new ZoomImageView(page, dialog->card());
    image->setObjectName(QStringLiteral("hold-a5-image"));
    image->setMinimumHeight(480);
    // A page 1280 pixels wide gets the factor 0.5, which brings it to 640, inside the 720 card
    // limit.
    image->zoomBy(640.0 / page.width());
    col->addWidget(image, 1);
    auto *close = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ປິດ"), dialog->card());
    close->setObjectName(QStringLiteral("hold-a5-close"));
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    col->addWidget(close);
    dialog->open(self);
}

} // namespace ui
