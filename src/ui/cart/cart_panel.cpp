/*
 * Draws the cart as a header, a scrolling list of lines and a foot with totals, chips and the main
 * button, and turns clicks into calls on CounterModel. The constructor builds the fixed frame
 * once, while rebuild() sets the texts, visibility and enabled states that vary and makes the line
 * rows anew. A click goes to the model, and the model's cartChanged brings control back to
 * rebuild(), so no handler here edits the widgets itself. The one state of its own is the compact
 * flag, which resizeEvent() keeps and buildLine() reads.
 */
#include "ui/cart/cart_panel.h"

#include "core/sale/cart.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/cart/counter_model.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/widgets/label_text.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The icon is coloured once, when the button is made, so a change of colour needs a new button.
// The size is fixed at the touch target, larger than the drawn 18 px icon needs, to keep
// neighbouring buttons easy to hit.
QToolButton *roundButton(QWidget *parent, const QString &icon, const QString &role,
        const QColor &color, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(materialIcon(icon, color));
    b->setIconSize(QSize(18, 18));
    b->setFixedSize(kit::kTouchTarget, kit::kTouchTarget);
    kit::setRole(b, role);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// Widgets made here with the panel as parent move under the header or foot frame when that frame's
// layout takes them in. The line body starts without a parent and belongs to the scroll area from
// setWidget() on.
CartPanel::CartPanel(CounterModel &model, QWidget *parent)
    : QFrame(parent)
    , _model(model)
    , _header(new QLabel(this))
    , _clear(new QToolButton(this))
    , _scroll(new QScrollArea(this))
    , _lines(new QWidget)
    , _linesLayout(new QVBoxLayout(_lines))
    , _total(new QLabel(this))
    , _thb(new QLabel(this))
    , _hold(new kit::LaoLabel(kit::Tone::Body, this))
{
    kit::setRole(this, u"cartPanel"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // 1. The header bar.
    auto *header = new QFrame(this);
    kit::setRole(header, u"cartHeaderBar"_s);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 8, 8, 8);
    _header->setObjectName(u"cartHeader"_s);
    kit::setRole(_header, u"cartHeader"_s);
    headerRow->addWidget(_header, 1);
    _clear->setObjectName(u"cartClear"_s);
    _clear->setToolTip(u"ລ້າງກະຕ່າ"_s);
    _clear->setIconSize(QSize(22, 22));
    _clear->setMinimumSize(kit::kTouchTarget, kit::kTouchTarget);
    kit::setRole(_clear, u"cartIconButton"_s);
    headerRow->addWidget(_clear);
    column->addWidget(header);

    // 2. The lines.
    _scroll->setObjectName(u"cartLines"_s);
    // The body follows the viewport's width, so long texts have to fit the panel; with the
    // horizontal bar off, there is no way to scroll sideways to them.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _lines->setObjectName(u"cartLinesBody"_s);
    kit::setRole(_lines, u"cartLinesBody"_s);
    _linesLayout->setContentsMargins(10, 6, 10, 6);
    _linesLayout->setSpacing(6);
    // The body already has its layout at this point, which QScrollArea asks for before it takes a
    // widget.
    _scroll->setWidget(_lines);
    // Only this part stretches, so a long cart scrolls while the header and the foot stay in view.
    column->addWidget(_scroll, 1);

    // 3.-6. The foot: totals, held bill, chips, main button.
    auto *foot = new QFrame(this);
    kit::setRole(foot, u"cartFoot"_s);
    auto *footColumn = new QVBoxLayout(foot);
    footColumn->setContentsMargins(12, 8, 12, 12);
    footColumn->setSpacing(6);
    auto *totalRow = new QHBoxLayout;
    _totalCaption = new QLabel(u"ລວມ:"_s, foot);
    _totalCaption->setObjectName(u"cartTotalCaption"_s);
    kit::setRole(_totalCaption, u"cartTotalCaption"_s);
    totalRow->addWidget(_totalCaption);
    totalRow->addStretch(1);
    _total->setObjectName(u"cartTotal"_s);
    kit::setRole(_total, u"cartTotal"_s);
    totalRow->addWidget(_total);
    footColumn->addLayout(totalRow);
    _thb->setObjectName(u"cartThbLine"_s);
    kit::setTone(_thb, kit::Tone::Caption);
    _thb->setAlignment(Qt::AlignRight);
    footColumn->addWidget(_thb);
    _hold->setObjectName(u"cartHoldBanner"_s);
    kit::setRole(_hold, u"holdBanner"_s);
    footColumn->addWidget(_hold);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    _holdChip = chip("cartHoldChip", u"assignment_turned_in"_s, u"chipHold"_s);
    _tableChip = chip("cartTableChip", u"table_restaurant"_s, u"chipTable"_s);
    _docChip = chip("cartDocChip", u"description"_s, u"chipDoc"_s);
    // This label is fixed; the other two chips get theirs from the model in rebuild().
    _docChip->setText(u"ໃບສະເໜີ / A4"_s);
    // Equal stretch shares the row evenly, and a hidden chip takes no room: with one hidden, the
    // other two get half each.
    for (QPushButton *c : {_holdChip, _tableChip, _docChip})
        chips->addWidget(c, 1);
    footColumn->addLayout(chips);
    _main = new QPushButton(foot);
    _main->setObjectName(u"cartMainButton"_s);
    _main->setFixedHeight(52);
    // Enter on the focused pay button presses it, as Space does.
    _main->setAutoDefault(true);
    kit::setRole(_main, u"cartMain"_s);
    footColumn->addWidget(_main);
    column->addWidget(foot);
    // By keyboard the panel starts at the pay button, so a cashier at the search reaches it
    // right after the product grid; the chips, the clear button and the lines come after it.
    QWidget *const keyOrder[] = {_main, _holdChip, _tableChip, _docChip, _clear, _scroll};
    // Six widgets make five pairs: i = 1 links the main button to the hold chip, i = 5 the clear
    // button to the lines.
    for (std::size_t i = 1; i < std::size(keyOrder); ++i)
        setTabOrder(keyOrder[i - 1], keyOrder[i]);

    connect(_clear, &QToolButton::clicked, this, &CartPanel::askToClear);
    // The chips and the main button only pass the request on; what it leads to is up to the model.
    connect(_holdChip, &QPushButton::clicked, &_model, &CounterModel::requestHold);
    connect(_tableChip, &QPushButton::clicked, &_model, &CounterModel::requestSendToTable);
    connect(_docChip, &QPushButton::clicked, &_model, &CounterModel::requestCartDocument);
    connect(_main, &QPushButton::clicked, &_model, &CounterModel::requestMainAction);
    connect(&_model, &CounterModel::cartChanged, this, &CartPanel::rebuild);
    // The first fill has to come last, as it touches the chips and the main button, which have no
    // value until they are created above.
    rebuild();
}

QPushButton *CartPanel::chip(const char *name, const QString &icon, const QString &role)
{
    auto *c = new QPushButton(this);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumHeight(52);
    c->setIcon(materialIcon(icon, AppColors::textBody()));
    kit::setRole(c, role);
    // Keeps the icon's name readable on the widget, which the finished QIcon does not offer.
    c->setProperty("chipIcon", icon);
    return c;
}

void CartPanel::askToClear()
{
    // An empty cart leaves nothing to ask about, also when the call does not come from the clear
    // button.
    if (_model.cart().isEmpty())
        return;
    ActionDialogOptions options;
    options.actionLabel = u"ລ້າງ"_s;
    options.actionIcon = u"delete_sweep"_s;
    options.closeLabel = u"ບໍ່"_s;
    options.color = AppColors::errorRed();
    ActionDialog *dialog = showActionDialog(
            this, u"delete_sweep"_s, _model.clearQuestion(), u"ລ້າງກະຕ່າ?"_s, options);
    if (!dialog)
        return;
    dialog->setObjectName(u"cartClearDialog"_s);
    // The connection's context is the model, not the panel, so the answer does not depend on this
    // panel still existing. The guarded pointer is checked again before use.
    QPointer<CounterModel> model(&_model);
    connect(dialog, &ModalDialog::finished, &_model, [model](bool clear) {
        if (clear && model)
            model->clearCart();
    });
}

void CartPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Measures the font against 10 pt and never goes below 1. At 12 pt the scale is 1.2, so 390 px
    // count as 325 and are compact, while 400 px count as about 333 and are not. A font sized in
    // pixels reports -1 points and gets scale 1.
    const qreal scale = std::max(1.0, font().pointSizeF() / 10.0);
    const bool compact = width() / scale < kNarrowPanel;
    // Rows are rebuilt only when the width crosses the limit, not at each step of a drag.
    if (compact != _compact) {
        _compact = compact;
        rebuild();
    }
}

// Builds the widgets of one line; `row` must be a valid index into the cart's lines. The click
// handlers keep that index by value, which holds only until the cart changes, so rows must be
// remade after every change rather than reused.
QWidget *CartPanel::buildLine(int row)
{
    const core::CartItem &item = _model.cart().lines().at(row);
    auto *line = new QFrame(_lines);
    line->setObjectName(u"cartLine%1"_s.arg(row));
    kit::setRole(line, u"cartLine"_s);
    auto *outer = new QHBoxLayout(line);
    outer->setContentsMargins(8, 6, 6, 6);
    outer->setSpacing(8);
    auto *qty = new QLabel(u"×%1"_s.arg(item.quantity), line);
    qty->setObjectName(u"cartLineQty%1"_s.arg(row));
    kit::setRole(qty, u"cartQtyBox"_s);
    qty->setAlignment(Qt::AlignCenter);
    qty->setMinimumWidth(34);
    outer->addWidget(qty, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new kit::LaoLabel(_model.lineTitle(row), kit::Tone::Strong, line);
    title->setObjectName(u"cartLineTitle%1"_s.arg(row));
    texts->addWidget(title);
    auto *detail = new kit::LaoLabel(_model.lineDetail(row), kit::Tone::Caption, line);
    texts->addWidget(detail);
    if (!item.addOnTo.isEmpty()) {
        auto *addOn = new kit::LaoLabel(u"➕ ໃສ່ "_s + item.addOnTo, kit::Tone::Caption, line);
        kit::setRole(addOn, u"cartAddOn"_s);
        texts->addWidget(addOn);
    }
    if (!item.note.isEmpty()) {
        auto *note = new kit::LaoLabel(u"ໝາຍເຫດ: "_s + item.note, kit::Tone::Caption, line);
        kit::setRole(note, u"cartNote"_s);
        texts->addWidget(note);
    }

    auto *controls = new QHBoxLayout;
    controls->setSpacing(4);
    auto *total = new QLabel(_model.lineTotal(row), line);
    total->setObjectName(u"cartLineTotal%1"_s.arg(row));
    kit::setRole(total, u"cartLineTotal"_s);
    controls->addWidget(total);
    // Under the texts, the stretch keeps the total at the left and pushes the buttons to the right
    // edge.
    if (_compact)
        controls->addStretch(1);
    auto *minus = roundButton(line, u"remove"_s, u"qtyButton"_s, AppColors::brandOrange(),
            u"cartLineMinus%1"_s.arg(row));
    controls->addWidget(minus);
    // Stays null when the model allows no plus for this line, so it is checked again before
    // connecting.
    QToolButton *plus = nullptr;
    if (_model.lineHasPlus(row)) {
        plus = roundButton(line, u"add"_s, u"qtyButton"_s, AppColors::brandOrange(),
                u"cartLinePlus%1"_s.arg(row));
        controls->addWidget(plus);
    }
    auto *remove = roundButton(line, u"delete_outline"_s, u"cartIconButton"_s,
            AppColors::errorRed(), u"cartLineDelete%1"_s.arg(row));
    controls->addWidget(remove);

    // The same controls go either into the text column, below the note, or beside it as a column
    // of their own.
    if (_compact) {
        texts->addLayout(controls);
        outer->addLayout(texts, 1);
    } else {
        outer->addLayout(texts, 1);
        outer->addLayout(controls);
    }
    // Each change rebuilds the rows; the old ones are deleted later, after the click returns.
    connect(minus, &QToolButton::clicked, line, [m = &_model, row] { m->changeQty(row, -1); });
    if (plus)
        connect(plus, &QToolButton::clicked, line, [m = &_model, row] { m->changeQty(row, 1); });
    connect(remove, &QToolButton::clicked, line, [m = &_model, row] { m->removeLine(row); });
    return line;
}

// Brings every varying part in line with the model. It can run inside the click of a row's own
// button, since that click changes the cart, so it must not delete the old rows directly.
void CartPanel::rebuild()
{
    const bool hasLines = !_model.cart().isEmpty();
    _header->setText(_model.cartHeaderText());
    _clear->setEnabled(hasLines);
    _clear->setIcon(materialIcon(u"delete_sweep"_s,
            hasLines ? AppColors::errorRed() : AppColors::textFaint()));

    // takeAt() hands over the layout item but not its widget, so each is released separately. The
    // trailing stretch has no widget and only its item is deleted.
    while (QLayoutItem *item = _linesLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Gone from the keys at once; deleted after the click that may be running in it.
            w->setObjectName(QString());
            // The new rows reuse names such as cartLine0 while the old ones are still children of
            // the body, so a search by name could otherwise find a dying widget. The search covers
            // nested children too.
            for (QWidget *child : w->findChildren<QWidget *>())
                child->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (int row = 0; row < _model.lineCount(); ++row)
        _linesLayout->addWidget(buildLine(row));
    // Holds the rows at the top when they do not fill the area; the loop above removed the
    // previous stretch along with the rows.
    _linesLayout->addStretch(1);

    _totalCaption->setText(_model.totalCaption());
    _total->setText(_model.totalText());
    const QString thb = _model.thbLine();
    _thb->setText(thb);
    _thb->setVisible(!thb.isEmpty());
    // The held bill's box needs both a text and lines in the cart. The text is dereferenced below
    // only when this is true.
    const bool showHold = _model.activeHoldText() && hasLines;
    ui::setWrappedText(_hold, showHold ? *_model.activeHoldText() : QString());
    _hold->setVisible(showHold);

    _holdChip->setVisible(_model.showHoldChip());
    _holdChip->setText(buttonText(_model.holdChipLabel()));
    _tableChip->setVisible(_model.showTableChip());
    _tableChip->setText(buttonText(_model.tableChipLabel()));
    // Visibility and enabling are separate: a chip the model shows still stays disabled while the
    // cart is empty.
    for (QPushButton *c : {_holdChip, _tableChip, _docChip})
        c->setEnabled(hasLines);

    _main->setText(buttonText(_model.mainButtonText()));
    // The tooltip takes the model's text as it is and adds the key in parentheses, as in "(F12)".
    // The key is only named here; the panel sets up no shortcut for it.
    _main->setToolTip(_model.mainButtonText() + u" ("_s
            + QKeySequence(kMainKey).toString(QKeySequence::NativeText) + u')');
    // An order target switches the button from the print icon to the kitchen one, and the "table"
    // state is set both ways so that it also resets.
    const bool table = _model.orderFor().has_value();
    _main->setIcon(materialIcon(table ? u"soup_kitchen"_s : u"print"_s, AppColors::onFill()));
    kit::setState(_main, "table", table);
    _main->setEnabled(hasLines);
}

} // namespace ui

#include "moc_cart_panel.cpp"
