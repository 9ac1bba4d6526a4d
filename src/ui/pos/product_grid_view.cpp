#include "ui/pos/product_grid_view.h"

#include "ui/pos/product_card_delegate.h"
#include "ui/pos/product_grid_model.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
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

// The grid as a list of the cards in view (the list view's own cells can only be selected, and
// the grid sells on a tap, not on a selection). Only the tiles on screen are children: a
// catalogue of 20,000 products gives a screen reader a screenful, not 20,000 nodes.
class ProductGridAccessible : public QAccessibleWidget
{
public:
    static constexpr int kKeptCards = 256;

    explicit ProductGridAccessible(ProductGridView *view) : QAccessibleWidget(view, QAccessible::List) {}
    ~ProductGridAccessible() override
    {
        for (QAccessible::Id id : std::as_const(_cards))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override
    {
        const auto [from, to] = view()->rowsInView();
        return to - from;
    }
    QAccessibleInterface *child(int index) const override
    {
        const auto [from, to] = view()->rowsInView();
        if (index < 0 || index >= to - from)
            return nullptr;
        const int row = from + index;
        if (auto it = _cards.constFind(row); it != _cards.constEnd())
            return QAccessible::accessibleInterface(*it);
        if (_cards.size() >= kKeptCards)
            dropCardsOutside(from, to);
        auto *card = new ProductCardAccessible(view(), row);
        _cards.insert(row, QAccessible::registerAccessibleInterface(card));
        return card;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto [from, to] = view()->rowsInView();
        for (auto it = _cards.constBegin(); it != _cards.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() >= from && it.key() < to ? it.key() - from : -1;
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QModelIndex at = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        const auto [from, to] = view()->rowsInView();
        return at.isValid() && at.row() >= from && at.row() < to ? child(at.row() - from) : nullptr;
    }

private:
    ProductGridView *view() const { return static_cast<ProductGridView *>(widget()); }
    // Cards scrolled away are let go, so scrolling a long list keeps a bounded few.
    void dropCardsOutside(int from, int to) const
    {
        for (auto it = _cards.begin(); it != _cards.end();) {
            if (it.key() < from || it.key() >= to) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = _cards.erase(it);
            } else {
                ++it;
            }
        }
    }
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

std::pair<int, int> ProductGridView::rowsInView() const
{
    const QAbstractItemModel *m = model();
    const int n = m ? m->rowCount() : 0;
    const QSize cell = gridSize();
    if (n == 0 || !cell.isValid() || cell.height() <= 0)
        return {0, n};
    // The tiles flow left to right in lines of one height: the lines in view follow from the
    // first tile's place, the line's length from the tiles sharing its top.
    const int top = visualRect(m->index(0, 0)).top();
    int perLine = 1;
    while (perLine < n && visualRect(m->index(perLine, 0)).top() == top)
        ++perLine;
    const QRect shown = viewport()->rect();
    const int firstLine = std::max(0, (shown.top() - top) / cell.height());
    const int lastLine = std::max(0, (shown.bottom() - top) / cell.height());
    int from = std::min(n, firstLine * perLine);
    int to = std::min(n, (lastLine + 1) * perLine);
    // The edges checked against the tiles' own places.
    while (from < to && !visualRect(m->index(from, 0)).intersects(shown))
        ++from;
    while (to > from && !visualRect(m->index(to - 1, 0)).intersects(shown))
        --to;
    return {from, to};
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
    // The item view scrolls a pressed card fully into view a double-click interval after the
    // press: the grid would move under the finger after the sale (a card half shown at the
    // bottom jumps up), so a press scrolls nothing; the keys still bring the current card in.
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    QListView::mousePressEvent(event);
    setAutoScroll(scrolls);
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

void ProductGridView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // Tabbing in lands on a card, so the ring shows where Enter would sell: the first card in
    // view, without scrolling. A tap that gives the grid the focus leaves the grid where it is,
    // or the press would land on whatever card the scroll brought under the finger.
    if (event->reason() == Qt::MouseFocusReason || currentIndex().isValid() || !model()
            || model()->rowCount() == 0)
        return;
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    setCurrentIndex(model()->index(rowsInView().first, 0));
    setAutoScroll(scrolls);
}

void ProductGridView::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        event->accept();
        Q_EMIT productTapped(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace ui

#include "moc_product_grid_view.cpp"
