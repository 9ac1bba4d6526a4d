#include "ui/pos/product_grid_view.h"

#include "ui/pos/product_card_delegate.h"
#include "ui/pos/product_grid_model.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

namespace ui {

namespace {

// One card of the grid as a screen reader or an automation tool sees it: a button named after
// the product whose press sells it, as a tap does. The card is its row; it reads the model live.
class ProductCardAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ProductCardAccessible(ProductGridView *view, int row) : _view(view), _row(row) {}

    bool isValid() const override
    {
        return _view && _view->model() && _row < _view->model()->rowCount();
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _view ? _view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return _view ? QAccessible::queryAccessibleInterface(_view.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return _view->model()->index(_row, 0).data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = _view->visualRect(_view->model()->index(_row, 0));
        return QRect(_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QRect r = _view->visualRect(_view->model()->index(_row, 0));
        s.offscreen = !_view->viewport()->rect().intersects(r);
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                 : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            Q_EMIT _view->productTapped(_row);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<ProductGridView> _view;
    int _row;
};

// The grid as a list of its cards (the list view's own cells can only be selected, and the
// grid sells on a tap, not on a selection).
class ProductGridAccessible : public QAccessibleWidget
{
public:
    explicit ProductGridAccessible(ProductGridView *view) : QAccessibleWidget(view, QAccessible::List) {}
    ~ProductGridAccessible() override
    {
        for (QAccessible::Id id : std::as_const(_cards))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        const QAbstractItemModel *m = view()->model();
        return m ? m->rowCount() : 0;
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (auto it = _cards.constFind(index); it != _cards.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto *card = new ProductCardAccessible(view(), index);
        _cards.insert(index, QAccessible::registerAccessibleInterface(card));
        return card;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = _cards.constBegin(); it != _cards.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return at.isValid() ? child(at.row()) : nullptr;
    }

private:
    ProductGridView *view() const { return static_cast<ProductGridView *>(widget()); }
    mutable QHash<int, QAccessible::Id> _cards;
};

QAccessibleInterface *productGridAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(ProductGridView::staticMetaObject.className()))
        if (auto *view = qobject_cast<ProductGridView *>(object))
            return new ProductGridAccessible(view);
    return nullptr;
}

} // namespace

ProductGridView::ProductGridView(QWidget *parent)
    : QListView(parent)
    , _delegate(new ProductCardDelegate(this))
    , _longPress(new QTimer(this))
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(productGridAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    setItemDelegate(_delegate);
    // The free band under the last row, so the floating add button covers no card.
    setViewportMargins(kGap / 2, kGap / 2, kGap / 2, kBottomFree);
    verticalScrollBar()->setSingleStep(24);
    _longPress->setSingleShot(true);
    _longPress->setInterval(kLongPressMs);
    connect(_longPress, &QTimer::timeout, this, [this] {
        if (!_pressed.isValid() || !_delegate->canEdit())
            return;
        _longPressFired = true;
        Q_EMIT productEditRequested(_pressed.row());
    });
}

void ProductGridView::setGridModel(ProductGridModel *model)
{
    _model = model;
    setModel(model);
    fitCells();
}

void ProductGridView::setCanEdit(bool canEdit)
{
    if (_delegate->canEdit() == canEdit)
        return;
    _delegate->setCanEdit(canEdit);
    viewport()->update();
}

QSize ProductGridView::cellSizeFor(int viewportWidth)
{
    // Columns so that no tile is wider than the maximum; the cell holds the tile and one gap.
    const int avail = std::max(viewportWidth, kMaxTileWidth / 2);
    const int columns = std::max(1, int(std::ceil(double(avail) / (kMaxTileWidth + kGap))));
    const int cellWidth = avail / columns;
    const int tileWidth = cellWidth - kGap;
    const int tileHeight = int(std::round(tileWidth / kRatio));
    return {cellWidth, tileHeight + kGap};
}

void ProductGridView::fitCells()
{
    // Keep a pixel spare, or the wrapped row can spill onto a scroll bar's worth of width.
    const QSize cell = cellSizeFor(viewport()->width() - 1);
    if (gridSize() != cell)
        setGridSize(cell);
}

void ProductGridView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    fitCells();
}

void ProductGridView::mousePressEvent(QMouseEvent *event)
{
    _pressed = indexAt(event->position().toPoint());
    _longPressFired = false;
    if (_pressed.isValid() && event->button() == Qt::LeftButton)
        _longPress->start();
    QListView::mousePressEvent(event);
}

void ProductGridView::mouseMoveEvent(QMouseEvent *event)
{
    if (_pressed.isValid() && indexAt(event->position().toPoint()) != _pressed)
        _longPress->stop();
    QListView::mouseMoveEvent(event);
}

void ProductGridView::mouseReleaseEvent(QMouseEvent *event)
{
    _longPress->stop();
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const bool fired = std::exchange(_longPressFired, false);
    QListView::mouseReleaseEvent(event);
    if (fired || event->button() != Qt::LeftButton || !index.isValid() || index != _pressed)
        return;
    const QRect card = ProductCardDelegate::cardRect(visualRect(index));
    if (!card.contains(at))
        return;
    if (_delegate->canEdit() && ProductCardDelegate::pencilRect(card).contains(at)) {
        Q_EMIT productEditRequested(index.row());
        return;
    }
    Q_EMIT productTapped(index.row());
}

} // namespace ui
