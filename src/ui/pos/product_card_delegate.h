#pragma once

// Paints one product card of the counter's grids (product_card.h says what it shows): a
// rounded card with the picture area above and the text area below, the badges over the
// picture in their order, and the name in at most two lines, wrapped between Lao words.
// Nothing is built per product: a card exists only while it is painted. Counts the cards it
// paints, so a test can tell that only the tiles in view are drawn. Event-loop thread.

#include <QCache>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace ui {

class ProductCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ProductCardDelegate(QObject *parent = nullptr);

    // Whether cards show the pencil (the user may edit products).
    void setCanEdit(bool canEdit) { _canEdit = canEdit; }
    bool canEdit() const { return _canEdit; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
            const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The card inside its grid cell, and the pencil's circle inside the card.
    static QRect cardRect(const QRect &cell);
    static QRect pencilRect(const QRect &card);

    int paintedCount() const { return _painted; }
    void resetPaintedCount() { _painted = 0; }

private:
    QPixmap picture(const QString &image) const;
    QPixmap scaledPicture(const QString &image, QSize size) const;

    bool _canEdit = false;
    mutable int _painted = 0;
    mutable QCache<QString, QPixmap> _pictures{200};
    mutable QCache<QString, QPixmap> _scaled{200};
};

} // namespace ui
