#pragma once

// A small pill of bold text in an order's data colour (a status, a payment kind, a buyer's
// record) on that colour at 12 % opacity. The colours are the orders' own, so the pill paints
// them rather than taking them from the theme.

#include "core/online/online_orders_view.h"

#include <QColor>
#include <QLabel>

namespace ui {

class OnlinePill : public QLabel
{
    Q_OBJECT
public:
    // `color` "#RRGGBB"; `darkColor` replaces it in the dark theme when given.
    OnlinePill(const QString &text, const QString &color, const QString &darkColor = {}, QWidget *parent = nullptr);
    explicit OnlinePill(const core::OnlineChip &chip, QWidget *parent = nullptr);

    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QColor _color;
};

// A wrapping label in a theme role (none when empty), named `key` when given.
QLabel *onlineTextLabel(const QString &text, const QString &role, QWidget *parent, const QString &key = {});

} // namespace ui
