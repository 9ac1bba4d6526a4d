#pragma once

// A button of the counter's top bar: a white icon over a small white label in a rounded tap
// area, optionally with a red count badge at the icon's upper right (the low-ingredient
// warning, the cart on a narrow window).

#include <QPushButton>

class QLabel;

namespace ui {

class BarAction : public QPushButton
{
    Q_OBJECT
public:
    BarAction(const QString &icon, const QString &label, QWidget *parent = nullptr);

    // Shows `count` in the badge; 0 hides it.
    void setBadge(int count);
    QString label() const;
    QLabel *badgeLabel() const { return _badge; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBadge();

    QLabel *_icon;
    QLabel *_label;
    QLabel *_badge;
};

} // namespace ui
