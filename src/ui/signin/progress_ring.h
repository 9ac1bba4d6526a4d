#pragma once

// A small turning ring that stands for "busy" in place of a button or over a page. It turns
// only while visible. Event-loop thread.

#include <QColor>
#include <QWidget>

class QTimer;

namespace ui {

class ProgressRing : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressRing(QColor color, int diameter = 22, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor _color;
    QTimer *_timer;
    int _angle = 0;
};

} // namespace ui
