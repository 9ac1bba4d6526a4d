#pragma once

// A grid of product cards: a list view in icon mode over a ProductGridModel, painted by
// ProductCardDelegate, with tiles at most 210 wide, 12 apart, a width-to-height ratio of
// 0.82 and 100 free at the bottom for the floating add button. Only tiles in view are
// painted. A tap asks for the product's sale, a long press or the pencil for its editor
// (when editing is allowed). By keyboard, the current card wears the theme's focus ring, the
// arrows move it and Enter sells it as a tap does. Event-loop thread.

#include <QListView>

#include <utility>

class QTimer;

namespace ui {

class ProductCardDelegate;
class ProductGridModel;

class ProductGridView : public QListView
{
    Q_OBJECT
public:
    static constexpr int kMaxTileWidth = 210;
    static constexpr int kGap = 12;
    static constexpr double kRatio = 0.82;
    static constexpr int kBottomFree = 100;
    static constexpr int kLongPressMs = 500;

    explicit ProductGridView(QWidget *parent = nullptr);

    void setGridModel(ProductGridModel *model);
    ProductGridModel *gridModel() const { return _model; }
    ProductCardDelegate *cardDelegate() const { return _delegate; }
    void setCanEdit(bool canEdit);

    // The rows whose tiles are in view now: the first and one past the last.
    std::pair<int, int> rowsInView() const;

    // The cell size (tile plus gap) at a viewport width.
    static QSize cellSizeFor(int viewportWidth);

Q_SIGNALS:
    void productTapped(int row);
    void productEditRequested(int row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void fitCells();

    ProductGridModel *_model = nullptr;
    ProductCardDelegate *_delegate;
    QTimer *_longPress;
    QPersistentModelIndex _pressed;
    bool _longPressFired = false;
};

} // namespace ui
