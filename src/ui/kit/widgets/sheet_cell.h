#pragma once

// One cell of a printed sheet's preview: its content inside 3 pixels of margin, and a thin
// light-grey border (half a pixel, the theme's sheet rule) around it. An empty cell keeps its
// border, so the preview shows the sheet's grid.

#include <QWidget>

namespace ui::kit {

class SheetCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kBorderWidth = 0.5;
    static constexpr int kInnerMargin = 3;

    // `content` may be null (an empty cell); the cell takes it over.
    explicit SheetCell(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return _content; }
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *_content;
};

} // namespace ui::kit
