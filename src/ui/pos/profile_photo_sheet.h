#pragma once

// The sheet that changes the profile photo of the person at the counter: "ເລືອກຈາກຄັງຮູບ",
// "ຖ່າຍຮູບ" and, only when a photo exists, "ລຶບຮູບ". Keys: profilePhotoSheet, photoGallery,
// photoCamera, photoRemove.

#include <QCoro/QCoroTask>

#include <QString>

class QWidget;

namespace ui {

// "gallery", "camera" or "remove"; empty when the sheet was dismissed.
QCoro::Task<QString> askProfilePhotoChoice(QWidget *context, QString actingName, bool hasPhoto);

} // namespace ui
