/*
 * Builds, once and in the constructor, a single scrolling column: icon, title, hint, the failure
 * text in a box, and the boot log when there is one. Nothing is updated afterwards, so both texts
 * must be complete when the screen is made. The message is also kept as a member, so it can be
 * read back without going through the label.
 */
#include "ui/kit/pages/startup_error_screen.h"

#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"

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
    // Child widgets inherit this locale, so the screen does not depend on the system's regional
    // settings.
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    resize(900, 720);

    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    kit::setRole(this, QStringLiteral("tintPage"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // The page follows the viewport's width, so the wrapped labels break into more lines on a
    // narrow window instead of being laid out at a fixed width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("startupErrorPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    kit::setRole(page, QStringLiteral("tintPage"));
    // The scroll area takes ownership of the page, which was made without a parent.
    scroll->setWidget(page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 32, 28, 28);
    layout->setSpacing(14);

    auto *icon = new QLabel(materialGlyph(QStringLiteral("error_outline")), page);
    icon->setObjectName(QStringLiteral("startupErrorIcon"));
    icon->setFont(materialFont(64));
    icon->setAlignment(Qt::AlignCenter);
    kit::setRole(icon, QStringLiteral("errorIcon"));
    layout->addWidget(icon);

    auto *title = new QLabel(page);
    title->setObjectName(QStringLiteral("startupErrorTitle"));
    setWrappedText(title, QStringLiteral("ເປີດແອັບບໍ່ສຳເລັດ"));
    title->setAlignment(Qt::AlignCenter);
    kit::setTone(title, kit::Tone::Display);
    layout->addWidget(title);

    auto *hint = new QLabel(page);
    hint->setObjectName(QStringLiteral("startupErrorHint"));
    setWrappedText(hint, QStringLiteral("ກະລຸນາເຊັກອິນເຕີເນັດ ແລ້ວເປີດໃໝ່ · ຫຼື ຖ່າຍຮູບຂໍ້ຄວາມຂ້າງລຸ່ມສົ່ງໃຫ້ຜູ້ດູແລ"));
    hint->setAlignment(Qt::AlignCenter);
    kit::setTone(hint, kit::Tone::Muted);
    layout->addWidget(hint);

    auto *box = new QFrame(page);
    box->setObjectName(QStringLiteral("startupErrorBox"));
    kit::setRole(box, QStringLiteral("errorBox"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    auto *text = new QLabel(box);
    text->setObjectName(QStringLiteral("startupErrorMessage"));
    setWrappedText(text, message);
    // Makes the failure text selectable by mouse and keyboard, so it can be copied as well as
    // photographed.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    kit::setRole(text, QStringLiteral("errorText"));
    boxLayout->addWidget(text);
    layout->addWidget(box);

    // An empty log leaves out the heading too, so no caption stands over an empty box.
    if (!bootLogText.isEmpty()) {
        auto *label = new QLabel(QStringLiteral("ຂັ້ນຕອນການເປີດແອັບ:"), page);
        label->setObjectName(QStringLiteral("startupBootLogLabel"));
        kit::setTone(label, kit::Tone::Strong);
        layout->addWidget(label);
        auto *log = new QPlainTextEdit(page);
        log->setObjectName(QStringLiteral("startupBootLog"));
        log->setReadOnly(true);
        log->setPlainText(bootLogText);
        // The log stays between 120 and 260 pixels high; a longer one scrolls inside its own box.
        log->setMaximumHeight(260);
        log->setMinimumHeight(120);
        kit::setRole(log, QStringLiteral("bootLog"));
        layout->addWidget(log);
    }
    // Takes up spare height, which keeps the column at the top of a tall window.
    layout->addStretch();
}

} // namespace ui

#include "moc_startup_error_screen.cpp"
