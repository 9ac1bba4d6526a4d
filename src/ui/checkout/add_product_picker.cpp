/*
 * Shows a product list in a modal card and reports the chosen product through a callback. A change
 * of the search text runs refresh(), which empties the list layout and fills it again from
 * core::matchingProducts() over the fixed `_products`, with row() building one clickable entry per
 * match. The rows keep nothing but a copy of their product, so the field's text alone decides what
 * is on show. A click on a row finishes the dialog first and calls `_onPick` after it; the close
 * button finishes it without that call.
 */
#include "ui/checkout/add_product_picker.h"

#include "base/money.h"
#include "core/checkout/order_edit.h"
#include "core/money/shop_currency.h"
#include "data/images/image_loader.h"
#include "ui/images/custom_image_view.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The 26-pixel icon sits centred in the same 48-pixel square a real picture gets, 11 pixels free
// on each side, so names start at the same place with or without a picture.
QWidget *placeholderPicture(QWidget *parent)
{
    auto *box = new QLabel(parent);
    box->setFixedSize(48, 48);
    box->setAlignment(Qt::AlignCenter);
    kit::setRole(box, u"tileIcon"_s);
    box->setPixmap(materialIcon(u"fastfood"_s, AppColors::brandOrange()).pixmap(26, 26));
    return box;
}

} // namespace

AddProductPicker::AddProductPicker(QList<core::Product> products, QString currency,
        std::function<void(const core::Product &)> onPick, data::ImageLoader *images)
    : _products(std::move(products))
    , _currency(std::move(currency))
    , _onPick(std::move(onPick))
    , _images(images)
{
    setObjectName(u"add-product-picker"_s);
    setMaxCardWidth(480);
    setMaxCardHeightRatio(0.8);
    kit::setRole(card(), u"dialogCard"_s);
    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(16, 12, 16, 16);

    auto *head = new QHBoxLayout;
    head->addWidget(new kit::LaoLabel(u"ເລືອກສິນຄ້າເພີ່ມ"_s, kit::Tone::Title, card()), 1);
    auto *close = new QToolButton(card());
    close->setObjectName(u"add-product-close"_s);
    close->setIcon(materialIcon(u"close"_s, AppColors::textBody()));
    close->setAutoRaise(true);
    head->addWidget(close);
    connect(close, &QToolButton::clicked, this, [this] { done(false); });
    outer->addLayout(head);

    _search = new QLineEdit(card());
    _search->setObjectName(u"add-product-search"_s);
    _search->setPlaceholderText(u"ຄົ້ນຫາຊື່ ຫຼື ບາໂຄດ..."_s);
    _search->addAction(
            materialIcon(u"search"_s, AppColors::textMuted()), QLineEdit::LeadingPosition);
    outer->addWidget(_search);
    // refresh() works on `_list`, which is made further down, so the field's text must not be set
    // before that. The first fill is the explicit refresh() near the end.
    connect(_search, &QLineEdit::textChanged, this, [this] { refresh(); });

    auto *scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Just under five rows at their minimum height: 5 × 64 plus 4 dividers is 324.
    scroll->setMinimumHeight(320);
    _listHost = new QWidget(scroll);
    _list = new QVBoxLayout(_listHost);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(0);
    scroll->setWidget(_listHost);
    outer->addWidget(scroll, 1);

    refresh();
    // The field takes the keys once the picker is on screen.
    QTimer::singleShot(0, _search, [search = _search] { search->setFocus(); });
}

QString AddProductPicker::search() const
{
    return _search->text();
}

void AddProductPicker::refresh()
{
    // takeAt() hands over the layout item but does not delete its widget, so both are released
    // here. deleteLater() waits for the event loop, and hide() keeps the old row out of sight
    // until then. The closing stretch has no widget, so only its item is deleted.
    while (QLayoutItem *item = _list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<core::Product> shown = core::matchingProducts(_products, _search->text());
    if (shown.isEmpty()) {
        auto *none = new kit::LaoLabel(u"ບໍ່ພົບສິນຄ້າ"_s, kit::Tone::Muted, _listHost);
        none->setObjectName(u"add-product-empty"_s);
        none->setAlignment(Qt::AlignCenter);
        _list->addWidget(none);
    }
    for (int i = 0; i < shown.size(); ++i) {
        // Dividers stand between rows only: three matches give row, line, row, line, row.
        if (i > 0) {
            auto *line = new QFrame(_listHost);
            kit::setRole(line, u"divider"_s);
            line->setFixedHeight(1);
            _list->addWidget(line);
        }
        _list->addWidget(row(shown[i], _listHost));
    }
    _list->addStretch(1);
}

QWidget *AddProductPicker::row(const core::Product &product, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(u"add-product-"_s + product.id);
    kit::setRole(button, u"cartLine"_s);
    button->setFlat(true);
    // The 48-pixel picture and the 8-pixel margins above and below it make exactly 64.
    button->setMinimumHeight(64);
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(4, 8, 4, 8);
    QWidget *picture = nullptr;
    if (!product.image.isEmpty() && _images)
        picture = makeCustomImageView(
                _images->buildCustomImage(product.image, 48, 48), _images->netCache(),
                [](QWidget *p, const QString &) { return placeholderPicture(p); }, button);
    else
        picture = placeholderPicture(button);
    picture->setFixedSize(48, 48);
    layout->addWidget(picture);
    auto *name = new kit::LaoLabel(product.name, kit::Tone::Body, button);
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2); // at most two lines
    layout->addWidget(name, 1);
    auto *price =
            new QLabel(core::shopMoney(product.priceM.toDouble(), _currency).format() + u' ' + core::ccySign(_currency), button);
    kit::setRole(price, u"accent"_s);
    layout->addWidget(price);
    auto *plus = new QLabel(button);
    plus->setPixmap(materialIcon(u"add_circle_outline"_s, AppColors::brandOrange()).pixmap(22, 22));
    layout->addWidget(plus);
    // Lets a press on the picture, name or price reach the button itself. It covers the children
    // that exist at this moment, so anything added to the row must be created above this loop.
    for (QWidget *child : button->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // `product` refers into the list local to refresh(), which is gone by the time of a click, so
    // the slot keeps its own copy.
    const core::Product picked = product;
    connect(button, &QPushButton::clicked, this, [this, picked] {
        // A second click that arrives after the dialog has finished must not report another
        // product.
        if (isFinished())
            return;
        auto onPick = _onPick;
        done(true);
        if (onPick)
            onPick(picked);
    });
    return button;
}

} // namespace ui

#include "moc_add_product_picker.cpp"
