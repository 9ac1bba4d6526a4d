/*
 * Builds the whole dialog in the constructor, from the options given, as one column inside a
 * scroll area on the card. The buttons end it through done, true for the primary action and false
 * for close. The base class places the card at the height cardHeightForWidth reports, which is
 * measured on the column itself and not on the scroll area. The help box starts hidden and
 * showHelp reveals it, so the height has to be asked for again at that point.
 */
#include "ui/kit/dialogs/action_dialog.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/icon_badge.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/widgets/line_clamp_label.h"
#include "ui/kit/theme/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// Replaces the colour's alpha and does not scale it: 0.12 gives about 31 of 255 even for a colour
// that was half transparent before.
QColor faded(const QColor &c, double alpha)
{
    QColor out = c;
    out.setAlphaF(float(alpha));
    return out;
}

constexpr int cardMargin = 24;

} // namespace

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
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the body here, which was created without a parent.
    _scroll->setWidget(_body);
    // setWidget turns the fill on; the card's rounded surface shows through instead.
    _body->setAutoFillBackground(false);
    cardLayout->addWidget(_scroll);

    auto *layout = new QVBoxLayout(_body);
    layout->setContentsMargins(cardMargin, cardMargin, cardMargin, 16);
    layout->setSpacing(12);

    auto *circle = new kit::IconBadge(materialGlyph(icon), -1, _body);
    circle->setObjectName(QStringLiteral("actionIcon"));
    // The badge draws a font glyph, so the readable icon name is kept as a property.
    circle->setProperty("iconName", icon);
    circle->setFixedSize(64, 64);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFont(materialFont(34));
    circle->setColors(faded(_accent, 0.12), _accent);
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
    kit::setRole(messageLabel, QStringLiteral("dialogMessage"));
    layout->addWidget(messageLabel);

    // A detail of only blanks counts as none and leaves no empty box.
    if (options.detail && !options.detail->trimmed().isEmpty()) {
        auto *box = new QFrame(_body);
        box->setObjectName(QStringLiteral("actionDetailBox"));
        kit::setRole(box, QStringLiteral("helpBox"));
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

    // Only presence is tested: an empty help string still makes the box and its button.
    if (options.help) {
        auto *box = new QFrame(_body);
        box->setObjectName(QStringLiteral("actionHelpBox"));
        kit::setRole(box, QStringLiteral("tintCard"));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(12, 10, 12, 10);
        auto *help = new QLabel(box);
        help->setObjectName(QStringLiteral("action-help-text"));
        setWrappedText(help, *options.help);
        kit::setTone(help, kit::Tone::Body);
        boxLayout->addWidget(help);
        // A layout skips hidden widgets, so the help adds nothing to the card's first height.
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
        // The button's look follows from the accent by exact colour equality: the palette's red
        // gives Danger, its green the success variant, and every other accent, a slightly
        // different red included, gives Primary.
        if (_accent == AppColors::errorRed())
            kit::setButtonKind(primary, kit::ButtonKind::Danger);
        else if (_accent == AppColors::successGreen())
            primary->setProperty("variant", QStringLiteral("success"));
        else
            kit::setButtonKind(primary, kit::ButtonKind::Primary);
        primary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(primary, &QPushButton::clicked, this, [this] { done(true); });
        layout->addWidget(primary);
        // Enter reaches the action only through the default button, which the base class clicks in
        // its key handler.
        if (options.enterPressesAction)
            setDefaultButton(primary);
    }

    // A stretch at each end keeps the text buttons centred, whether there are one or two.
    auto *row = new QHBoxLayout;
    row->addStretch();
    if (_helpBox) {
        _helpButton = new QPushButton(QStringLiteral("ແມ່ນຫຍັງ?"), _body);
        _helpButton->setObjectName(QStringLiteral("action-help"));
        kit::setButtonKind(_helpButton, kit::ButtonKind::Text);
        connect(_helpButton, &QPushButton::clicked, this, &ActionDialog::showHelp);
        row->addWidget(_helpButton);
    }
    auto *close = new QPushButton(options.closeLabel, _body);
    close->setObjectName(QStringLiteral("action-close"));
    close->setProperty("variant", QStringLiteral("muted"));
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    row->addWidget(close);
    row->addStretch();
    layout->addLayout(row);
}

// The scroll area is not registered with setScrollBody, so the base calculation would see only its
// capped size hint. The body's own height equals the card's because the card layout has zero
// margins; margins added there must be added here too.
int ActionDialog::cardHeightForWidth(int width) const
{
    return _body->layout()->totalHeightForWidth(width);
}

// Works once and in one direction; later calls return at the guard. The box is shown before
// relayout, since the height is taken from visible widgets, and relayout is needed because the
// card's geometry is set by hand and does not follow its content.
void ActionDialog::showHelp()
{
    if (_helpShown || !_helpBox)
        return;
    _helpShown = true;
    _helpBox->show();
    // Never null here: the button is created exactly when the help box is.
    _helpButton->hide();
    relayout();
}

} // namespace ui

#include "moc_action_dialog.cpp"
