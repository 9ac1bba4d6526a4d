/*
 * Fills a window with the reason the program could not start: an icon, a title, a hint, the error
 * text in a red frame and, when there is one, the log of the start-up steps. Everything is built
 * in the constructor and sits on one page inside a scroll area, so long texts stay reachable in a
 * small window. The colours are set on the widgets here instead of being left to the application's
 * style sheet.
 */
#include "ui/shell/startup_error_screen.h"

#include "ui/shell/app_colors.h"
#include "ui/shell/label_text.h"
#include "ui/shell/material_icons.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

StartupErrorScreen::StartupErrorScreen(
        const QString &message, const QString &bootLogText, QWidget *parent)
    : QWidget(parent)
    , _message(message)
{
    setObjectName(QStringLiteral("startupErrorScreen"));
    setWindowTitle(QStringLiteral("Vexlo POS"));
    // Child widgets inherit this locale, so the screen does not depend on the system's language
    // settings.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    resize(900, 720);

    const QString red = AppColors::errorRed().name();
    // A plain QWidget subclass does not paint a style sheet background without this attribute; the
    // inner page needs it for the same reason.
    setAttribute(Qt::WA_StyledBackground);
    // Naming the two widgets by id keeps the tint from spreading to the labels and boxes inside
    // them.
    setStyleSheet(QStringLiteral("#startupErrorScreen, #startupErrorPage { background: %1; }")
                          .arg(AppColors::primaryTint().name()));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("startupErrorPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    scroll->setWidget(page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 32, 28, 28);
    layout->setSpacing(14);

    auto *icon = new QLabel(materialGlyph(QStringLiteral("error_outline")), page);
    icon->setObjectName(QStringLiteral("startupErrorIcon"));
    icon->setFont(materialFont(64));
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(red));
    layout->addWidget(icon);

    auto *title = new QLabel(page);
    title->setObjectName(QStringLiteral("startupErrorTitle"));
    setWrappedText(title, QStringLiteral("ເປີດແອັບບໍ່ສຳເລັດ"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: bold;")
                                 .arg(AppColors::textStrong().name()));
    layout->addWidget(title);

    auto *hint = new QLabel(page);
    hint->setObjectName(QStringLiteral("startupErrorHint"));
    setWrappedText(hint, QStringLiteral("ກະລຸນາເຊັກອິນເຕີເນັດ ແລ້ວເປີດໃໝ່ · ຫຼື ຖ່າຍຮູບຂໍ້ຄວາມຂ້າງລຸ່ມສົ່ງໃຫ້ຜູ້ດູແລ"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(
            QStringLiteral("color: %1; font-size: 14px;").arg(AppColors::textMuted().name()));
    layout->addWidget(hint);

    auto *box = new QFrame(page);
    box->setObjectName(QStringLiteral("startupErrorBox"));
    box->setStyleSheet(QStringLiteral("#startupErrorBox { background: %1; border: 1px solid %2;"
                                      " border-radius: 12px; }")
                               .arg(AppColors::surface().name(), red));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    auto *text = new QLabel(box);
    text->setObjectName(QStringLiteral("startupErrorMessage"));
    setWrappedText(text, message);
    // Lets the user select and copy the error text with the mouse or the keyboard.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(red));
    boxLayout->addWidget(text);
    layout->addWidget(box);

    // With an empty log both the heading and the box are left out, so no heading stands above
    // nothing.
    if (!bootLogText.isEmpty()) {
        auto *label = new QLabel(QStringLiteral("ຂັ້ນຕອນການເປີດແອັບ:"), page);
        label->setObjectName(QStringLiteral("startupBootLogLabel"));
        label->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: bold;")
                                     .arg(AppColors::textBody().name()));
        layout->addWidget(label);
        auto *log = new QPlainTextEdit(page);
        log->setObjectName(QStringLiteral("startupBootLog"));
        log->setReadOnly(true);
        log->setPlainText(bootLogText);
        // The box stays between 120 and 260 pixels high; a longer log scrolls inside it instead of
        // stretching the page.
        log->setMaximumHeight(260);
        log->setMinimumHeight(120);
        log->setStyleSheet(
                QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3;"
                               " border-radius: 10px; padding: 8px; font-size: 11px; }")
                        .arg(AppColors::surface().name(), AppColors::textBody().name(),
                                AppColors::border().name()));
        layout->addWidget(log);
    }
    // Spare height collects below the last row, so the content stays together at the top.
    layout->addStretch();
}

} // namespace ui
