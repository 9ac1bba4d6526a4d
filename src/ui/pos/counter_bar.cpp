/*
 * Lays out the counter's top bar and turns clicks into signals, leaving what they lead to to the
 * receiver. The constructor creates the widgets once; refresh() then copies the model's state into
 * them and shows or hides the role's buttons. The bar connects to no signal of the model, so a
 * change appears when refresh() is called. The model is held as a plain pointer and read on clicks
 * as well, so it must outlive the bar or be replaced through setModel().
 */
#include "ui/pos/counter_bar.h"

#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/pos/bar_action.h"
#include "ui/cart/counter_model.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/widgets/label_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

CounterBar::CounterBar(QWidget *parent)
    : QFrame(parent)
    , _title(new QLabel(this))
    , _chip(new QPushButton(this))
    , _shift(new QPushButton(this))
    , _low(new BarAction(u"warning"_s, u"ໃກ້ໝົດ"_s, this))
    , _scan(new BarAction(u"qr_code_scanner"_s, u"ສະແກນ"_s, this))
    , _branch(new BarAction(u"swap_horiz"_s, u"ສາຂາ"_s, this))
    , _report(new BarAction(u"bar_chart"_s, u"ລາຍງານ"_s, this))
    , _signOut(new BarAction(u"logout"_s, u"ອອກ"_s, this))
    , _cart(new BarAction(u"shopping_cart"_s, QString(), this))
{
    setObjectName(u"posBar"_s);
    kit::setRole(this, u"brandBar"_s);
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 8, 4);
    row->setSpacing(2);

    auto *menu = new BarAction(u"menu"_s, QString(), this); // opens the side menu
    menu->setObjectName(u"posMenu"_s);
    row->addWidget(menu);
    connect(menu, &QAbstractButton::clicked, this, &CounterBar::menuTapped);

    auto *titleColumn = new QVBoxLayout;
    titleColumn->setSpacing(2);
    _title->setObjectName(u"posShopName"_s);
    kit::setRole(_title, u"posBarTitle"_s);
    // Plain text, so a shop name containing markup is shown as typed.
    _title->setTextFormat(Qt::PlainText);
    // An explicit minimum lets the label get narrower than its text. Otherwise a long shop name
    // would claim its full width and squeeze the buttons on the right.
    _title->setMinimumWidth(40);
    titleColumn->addWidget(_title);
    auto *who = new QHBoxLayout;
    who->setSpacing(6);
    auto *avatar = new QLabel(materialGlyph(u"person"_s), this);
    avatar->setObjectName(u"posAvatar"_s);
    avatar->setFont(materialFont(14));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(20, 20);
    kit::setRole(avatar, u"posAvatar"_s);
    who->addWidget(avatar);
    _chip->setObjectName(u"posCashierChip"_s);
    kit::setRole(_chip, u"posChip"_s);
    _chip->setLayoutDirection(Qt::RightToLeft); // the swap icon after the name
    who->addWidget(_chip);
    _shift->setObjectName(u"posShiftPill"_s);
    kit::setRole(_shift, u"shiftPill"_s);
    who->addWidget(_shift);
    who->addStretch(1);
    titleColumn->addLayout(who);
    row->addLayout(titleColumn, 1);

    // The order here is the order on the bar from left to right, and the names are the lookup keys
    // listed in the header.
    const std::pair<BarAction *, const char *> actions[] = {{_low, "posLowIngredients"},
            {_scan, "posScan"}, {_branch, "posBranch"}, {_report, "posReport"},
            {_signOut, "posSignOut"}, {_cart, "posCartBadge"}};
    for (const auto &[button, name] : actions) {
        button->setObjectName(QString::fromLatin1(name));
        row->addWidget(button);
    }

    // The chip is never disabled, it only loses its icon and hand cursor, so whether a tap counts
    // is asked of the model at the moment of the click.
    connect(_chip, &QPushButton::clicked, this, [this] {
        if (_model && _model->cashierChipTappable())
            Q_EMIT cashierChipTapped();
    });
    connect(_shift, &QPushButton::clicked, this, &CounterBar::shiftTapped);
    connect(_low, &QPushButton::clicked, this, &CounterBar::lowIngredientsTapped);
    connect(_scan, &QPushButton::clicked, this, &CounterBar::scanTapped);
    connect(_branch, &QPushButton::clicked, this, &CounterBar::branchTapped);
    connect(_report, &QPushButton::clicked, this, &CounterBar::reportTapped);
    connect(_signOut, &QPushButton::clicked, this, &CounterBar::signOutTapped);
    connect(_cart, &QPushButton::clicked, this, &CounterBar::cartTapped);
    // There is no model yet, so this hides the buttons that depend on one.
    refresh();
}

QPushButton *CounterBar::signOutButton() const
{
    return _signOut;
}

void CounterBar::setModel(CounterModel *model)
{
    _model = model;
    refresh();
}

// Only the two texts are written. With a model set, the next refresh() replaces them.
void CounterBar::showFallback(const QString &title, const QString &chip)
{
    _title->setText(title);
    _chip->setText(buttonText(chip));
}

// Without a model the title and chip keep their texts, and menu, scan and sign-out stay as they
// are.
void CounterBar::refresh()
{
    if (!_model) {
        _shift->hide();
        for (BarAction *b : {_low, _branch, _report, _cart})
            b->hide();
        return;
    }
    const CounterModel &m = *_model;
    // Shrunk to fit: the smaller title look when the name is too long, then cut.
    const QString title = m.shopTitle();
    // The floor of 80 px covers a label that has no useful width yet: a width of 60 still gives
    // 80, so the name is not cut down to almost nothing.
    const int room = std::max(80, _title->width());
    // Measured in a fixed 18 px bold font, not the label's current size, which may be the small
    // look left by the last refresh. A name 200 px wide with 150 px of room takes the small look.
    QFont large = _title->font();
    large.setPixelSize(18);
    large.setBold(true);
    const bool fits = QFontMetrics(large).horizontalAdvance(title) <= room;
    kit::setRole(_title, fits ? u"posBarTitle"_s : u"posBarTitleSmall"_s);
    // Cut with the font as it is after the role change; the tooltip carries the whole name.
    _title->setText(QFontMetrics(_title->font()).elidedText(title, Qt::ElideRight, room));
    _title->setToolTip(title);
    _chip->setText(buttonText(m.cashierChipText()));
    _chip->setIcon(m.cashierChipTappable() ? materialIcon(u"swap_horiz"_s, AppColors::onFill()) : QIcon());
    _chip->setCursor(m.cashierChipTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _shift->show();
    const bool open = m.shiftOpen();
    // The pill names what a tap leads to, not the present state: an open shift shows the closing
    // text with the stop icon.
    _shift->setText(open ? u"ປິດກະ"_s : u"ເປີດກະ"_s);
    _shift->setIcon(materialIcon(open ? u"stop"_s : u"play_arrow"_s, AppColors::onFill()));
    kit::setState(_shift, "open", open);
    _low->setVisible(m.showLowIngredients());
    _low->setBadge(int(m.lowIngredients().size()));
    _branch->setVisible(m.showBranch());
    _report->setVisible(m.showReport());
    _cart->setVisible(m.showCartBadge());
    _cart->setBadge(m.lineCount());
}

} // namespace ui

#include "moc_counter_bar.cpp"
