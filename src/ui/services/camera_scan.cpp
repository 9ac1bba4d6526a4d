/*
 * Answers a camera scan request with a hint instead of a code.
 */
#include "ui/services/camera_scan.h"

#include "ui/kit/dialogs/message_bar_host.h"

namespace ui {

QCoro::Task<std::optional<QString>> scanBarcodeCamera(QWidget *context)
{
    showMessageBar(context, QStringLiteral("ກ້ອງສະແກນໃຊ້ໄດ້ເທິງມືຖື/ເວັບ — ເທິງຄອມໃຊ້ເຄື່ອງຍິງບາໂຄດ (ພິມໃນຊ່ອງ)"),
            MessageKind::Info, 4000);
    // Given without awaiting the message bar.
    co_return std::nullopt;
}

} // namespace ui
