/*
 * Builds a centred card with an icon, a title, a message and optional parts, and closes it with a
 * yes or a no. The constructor assembles everything once from the options: the card holds a scroll
 * area, and the scroll area holds the body in which the rows are stacked. The main button ends the
 * dialog with done(true), the close button with done(false). Help text is built hidden together
 * with the button that asks for it, and showHelp swaps the two. The card's height is measured on
 * the body, so a row added there counts towards it.
 */
#include "ui/shell/action_dialog.h"

#include "ui/shell/app_colors.h"
#include "ui/shell/label_text.h"
#include "ui/shell/line_clamp_label.h"
#include "ui/shell/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

QString rgba(const QColor &c, double alpha)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue())
            .arg(int(alpha * 255));
}

constexpr int cardMargin = 24;

} // namespace

// The base class is constructed first, so card() can already be the scroll area's parent. _body
// starts without a parent and passes to the scroll area in setWidget.
ActionDialog::ActionDialog(const QString &icon, const QString &message, const QString &title,
        ActionDialogOptions options)
    : ModalDialog(Placement::Center)
    , _accent(options.color.value_or(AppColors::brandOrange()))
    , _body(new QWidget)
    , _scroll(new QScrollArea(card()))
{
    setObjectName(QStringLiteral("actionDialog"));
    setMaxCardWidth(380);

    auto *cardLayout = new QVBoxLayout(card());
    cardLayout->setContentsMargins(0, 0, 0, 0);
    // The body follows the viewport's width, so long text wraps instead of running off sideways,
    // and a body that is too tall scrolls vertically.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->setWidget(_body);
    // setWidget turns the fill on; the card's rounded surface shows through instead.
    _body->setAutoFillBackground(false);
    cardLayout->addWidget(_scroll);

    auto *layout = new QVBoxLayout(_body);
    layout->setContentsMargins(cardMargin, cardMargin, cardMargin, 16);
    layout->setSpacing(12);

    auto *circle = new QLabel(materialGlyph(icon), _body);
    circle->setObjectName(QStringLiteral("actionIcon"));
    circle->setProperty("iconName", icon);
    circle->setFixedSize(64, 64);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFont(materialFont(34));
    // The radius is half of the fixed 64 pixel side, which turns the square label into a circle;
    // change the two together.
    circle->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 32px;")
                                  .arg(rgba(_accent, 0.12), _accent.name()));
    layout->addWidget(circle, 0, Qt::AlignHCenter);

    auto *titleLabel = new QLabel(_body);
    titleLabel->setObjectName(QStringLiteral("actionTitle"));
    titleLabel->setProperty("uiRole", "dialogTitle");
    setWrappedText(titleLabel, title);
    titleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(titleLabel);

    auto *messageLabel = new QLabel(_body);
    messageLabel->setObjectName(QStringLiteral("actionMessage"));
    setWrappedText(messageLabel, message, 145);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setStyleSheet(
            QStringLiteral("color: %1; font-size: 14px;").arg(AppColors::textMuted().name()));
    layout->addWidget(messageLabel);

    // A detail made of nothing but whitespace counts as none, so no empty box appears.
    if (options.detail && !options.detail->trimmed().isEmpty()) {
        auto *box = new QFrame(_body);
        box->setObjectName(QStringLiteral("actionDetailBox"));
        // The id selector keeps the background on the frame itself; a bare declaration would also
        // apply to the label inside.
        box->setStyleSheet(
                QStringLiteral("#actionDetailBox { background: %1; border-radius: 10px; }")
                        .arg(AppColors::surfaceMuted().name()));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(12, 10, 12, 10);
        auto *detail = new LineClampLabel(options.detail->trimmed(), 6, box);
        detail->setObjectName(QStringLiteral("actionDetail"));
        QFont f = detail->font();
        f.setPixelSize(12);
        detail->setFont(f);
        QPalette pal = detail->palette();
        pal.setColor(QPalette::WindowText, AppColors::textMuted());
        detail->setPalette(pal);
        boxLayout->addWidget(detail);
        layout->addWidget(box);
    }

    if (options.help) {
        auto *box = new QFrame(_body);
        box->setObjectName(QStringLiteral("actionHelpBox"));
        box->setStyleSheet(QStringLiteral("#actionHelpBox { background: %1; border-radius: 10px; }")
                                   .arg(rgba(_accent, 0.10)));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(12, 10, 12, 10);
        auto *help = new QLabel(box);
        help->setObjectName(QStringLiteral("action-help-text"));
        setWrappedText(help, *options.help);
        help->setStyleSheet(
                QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::textBody().name()));
        boxLayout->addWidget(help);
        // The explicit hide keeps the box closed when the dialog is shown, and a hidden widget
        // takes no room in the layout.
        box->hide();
        layout->addWidget(box);
        _helpBox = box;
    }

    if (options.actionLabel) {
        auto *primary = new QPushButton(*options.actionLabel, _body);
        primary->setObjectName(QStringLiteral("action-primary"));
        primary->setIcon(materialIcon(
                options.actionIcon.value_or(QStringLiteral("arrow_forward")), Qt::white));
        primary->setIconSize(QSize(20, 20));
        // A widget's own sheet wins over the application's, so the accent also stays while the
        // pointer hovers over the button.
        primary->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                               " border-radius: 14px; padding: 13px 20px; }")
                        .arg(_accent.name()));
        primary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(primary, &QPushButton::clicked, this, [this] { done(true); });
        layout->addWidget(primary);
    }

    auto *row = new QHBoxLayout;
    row->addStretch();
    // The help button is made under the same condition as the help box, which lets showHelp use it
    // after checking the box alone.
    if (_helpBox) {
        _helpButton = new QPushButton(QStringLiteral("ແມ່ນຫຍັງ?"), _body);
        _helpButton->setObjectName(QStringLiteral("action-help"));
        _helpButton->setProperty("variant", "text");
        _helpButton->setStyleSheet(QStringLiteral("color: %1;").arg(_accent.name()));
        connect(_helpButton, &QPushButton::clicked, this, &ActionDialog::showHelp);
        row->addWidget(_helpButton);
    }
    auto *close = new QPushButton(options.closeLabel, _body);
    close->setObjectName(QStringLiteral("action-close"));
    close->setProperty("variant", "text");
    close->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textMuted().name()));
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    row->addWidget(close);
    row->addStretch();
    layout->addLayout(row);
}

// Asks the body's layout rather than the scroll area, whose size hint does not follow wrapped
// text. Margins are included: at a width of 380 the 24 on either side leave 332 for the rows.
int ActionDialog::cardHeightForWidth(int width) const
{
    return _body->layout()->totalHeightForWidth(width);
}

// Works one way and once: the help stays open and its button stays hidden for the rest of the
// dialog's life.
void ActionDialog::showHelp()
{
    if (_helpShown || !_helpBox)
        return;
    _helpShown = true;
    _helpBox->show();
    _helpButton->hide();
    // Needed after the swap, because the body's height has changed while the card still has its
    // old size.
    relayout();
}

} // namespace ui
