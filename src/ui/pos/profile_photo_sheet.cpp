/*
 * Shows a bottom sheet of photo choices and suspends the coroutine until the sheet finishes. The
 * picked button leaves its word in a shared string, which becomes the result: "gallery", "camera"
 * or "remove", and an empty string when nothing was chosen.
 */
#include "ui/pos/profile_photo_sheet.h"

#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace ui {

QCoro::Task<QString> askProfilePhotoChoice(QWidget *context, QString actingName, bool hasPhoto)
{
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(u"profilePhotoSheet"_s);
    kit::setRole(sheet->card(), u"sheetCard"_s);
    auto *column = new QVBoxLayout(sheet->card());
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(4);
    auto *handle = new QFrame(sheet->card());
    handle->setFixedSize(40, 4);
    kit::setRole(handle, u"divider"_s);
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addWidget(new kit::LaoLabel(u"ຮູບໂປຣໄຟລ໌ຂອງ "_s + actingName, kit::Tone::Title,
            sheet->card()));
    // Outlives the sheet, which deletes itself once it has finished.
    auto choice = std::make_shared<QString>();
    auto option = [&](const char *name, const QString &icon, const QString &text,
                          const char *value, bool danger) {
        auto *b = new QPushButton(materialIcon(icon, danger ? AppColors::errorRed()
                                                            : AppColors::textBody()),
                text, sheet->card());
        b->setObjectName(QString::fromLatin1(name));
        kit::setRole(b, danger ? u"dangerText"_s : u"sheetOption"_s);
        column->addWidget(b);
        // The helper's parameters are gone by the time a button is clicked, so the handler copies
        // what it needs. Copying the bare pointer in value is enough because the words passed
        // below are string literals, which last as long as the program.
        QObject::connect(b, &QPushButton::clicked, sheet, [sheet, choice, value] {
            *choice = QString::fromLatin1(value);
            // Comes after the word is stored, since finishing the sheet lets the waiting coroutine
            // go on to read it.
            sheet->done(true);
        });
    };
    option("photoGallery", u"photo_library"_s, u"ເລືອກຈາກຄັງຮູບ"_s, "gallery", false);
    option("photoCamera", u"photo_camera"_s, u"ຖ່າຍຮູບ"_s, "camera", false);
    if (hasPhoto)
        option("photoRemove", u"delete_outline"_s, u"ລຶບຮູບ"_s, "remove", true);
    // A sheet that did not open gives no result to wait for, so this counts as no choice.
    if (!sheet->open(context))
        co_return QString();
    const bool chosen = co_await dialogResult(QPointer<ModalDialog>(sheet));
    // The word counts only with a true result; a sheet closed without a pick gives the empty
    // string.
    co_return chosen ? *choice : QString();
}

} // namespace ui
