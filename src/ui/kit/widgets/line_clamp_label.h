#pragma once

// Wrapped text cut to at most N lines, the last one ending in an ellipsis when the text is
// longer: the detail box of the action dialog, which may hold a long technical error.

#include <QWidget>

class QTextLayout;

namespace ui {

class LineClampLabel : public QWidget
{
    Q_OBJECT
public:
    LineClampLabel(QString text, int maxLines, QWidget *parent = nullptr);

    const QString &text() const { return _text; }
    int maxLines() const { return _maxLines; }
    // True when the text needs more than maxLines lines at `width`.
    bool isClampedAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out at `width`; returns the number of lines it needs.
    int layoutAt(QTextLayout &layout, int width) const;

    QString _text;
    QString _shown;
    int _maxLines;
};

} // namespace ui
