#pragma once

// The cart panel: the header with the clear button (which asks first), the lines with their
// minus, plus and delete buttons, the total with the baht line, the held bill's box, the
// action chips and the main button. It draws what CounterModel holds and redraws on every
// change of the cart, so the panel beside the grid and the one in the narrow window's sheet
// always agree. Below 330 px of width (per text scale) a line's controls go under its texts.
// Tab enters the panel at the main button.
// Keys (inside the panel): cartHeader, cartClear, cartLines, cartLine<N>, cartLineTitle<N>,
// cartLineTotal<N>, cartLineMinus<N>, cartLinePlus<N>, cartLineDelete<N>, cartTotal,
// cartThbLine, cartHoldBanner, cartHoldChip, cartTableChip, cartDocChip, cartMainButton.

#include <QFrame>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace ui {

class CounterModel;

class CartPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kNarrowPanel = 330;
    // The counter's key for the main button (pay, or send to the table), wherever the focus is.
    static constexpr Qt::Key kMainKey = Qt::Key_F12;

    explicit CartPanel(CounterModel &model, QWidget *parent = nullptr);

    // Asks "ລ້າງກະຕ່າ?" and clears on "ລ້າງ".
    void askToClear();
    bool isCompact() const { return _compact; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    QWidget *buildLine(int row);
    QPushButton *chip(const char *name, const QString &icon, const QString &role);

    CounterModel &_model;
    QLabel *_header;
    QToolButton *_clear;
    QScrollArea *_scroll;
    QWidget *_lines;
    QVBoxLayout *_linesLayout;
    QLabel *_totalCaption;
    QLabel *_total;
    QLabel *_thb;
    QLabel *_hold;
    QPushButton *_holdChip;
    QPushButton *_tableChip;
    QPushButton *_docChip;
    QPushButton *_main;
    bool _compact = false;
};

} // namespace ui
