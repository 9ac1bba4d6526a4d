#pragma once

// The counter's orange top bar: the shop's name over the avatar, the cashier chip and the
// shift pill, and on the right the buttons the current role may use, in their order (low
// ingredients, scan, branch, report, sign-out, and the cart badge on a narrow window). Shows
// what CounterModel says; every tap leaves as a signal.
// Keys: posBar, posMenu, posShopName, posCashierChip, posShiftPill, posLowIngredients, posScan,
// posBranch, posReport, posSignOut, posCartBadge.

#include <QFrame>

class QLabel;
class QPushButton;

namespace ui {

class BarAction;
class CounterModel;

class CounterBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHeight = 62;

    explicit CounterBar(QWidget *parent = nullptr);

    // Follows `model` from now on; null shows the fallback title and chip only.
    void setModel(CounterModel *model);
    // The bar of a counter that could not open: a title and a chip.
    void showFallback(const QString &title, const QString &chip);
    void refresh();

    QPushButton *signOutButton() const;

Q_SIGNALS:
    void menuTapped();
    void cashierChipTapped();
    void shiftTapped();
    void lowIngredientsTapped();
    void scanTapped();
    void branchTapped();
    void reportTapped();
    void signOutTapped();
    void cartTapped();

private:
    CounterModel *_model = nullptr;
    QLabel *_title;
    QPushButton *_chip;
    QPushButton *_shift;
    BarAction *_low;
    BarAction *_scan;
    BarAction *_branch;
    BarAction *_report;
    BarAction *_signOut;
    BarAction *_cart;
};

} // namespace ui
