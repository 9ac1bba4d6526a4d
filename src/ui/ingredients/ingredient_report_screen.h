#pragma once

// What sales used of each ingredient in a period (from the stock movements of sales), and the
// ingredient cost and profit of one portion of every menu. It opens on today up to the moment
// it opened; a picked period runs from its first day's start through the last microsecond of
// its last day. Every build reads the store again. Event-loop thread.

#include <QDateTime>
#include <QWidget>

class QVBoxLayout;

namespace base {
class Clock;
}

namespace data {
class IngredientBook;
}

namespace ui {

class IngredientReportScreen : public QWidget
{
    Q_OBJECT
public:
    // `book` must outlive the screen; `currency` is the shop's, of the costs and profits.
    IngredientReportScreen(data::IngredientBook &book, const base::Clock &clock, QString currency,
            QWidget *parent = nullptr);

    // Sets the period to whole days and rebuilds.
    void setDays(QDate from, QDate to);
    void pickRange();

private:
    void rebuild();

    data::IngredientBook &_book;
    const base::Clock &_clock;
    QString _currency;
    QString _fromIso;
    QString _toIso;
    QDate _fromDay;
    QDate _toDay;
    QVBoxLayout *_bodyLayout;
    QWidget *_body = nullptr;
};

} // namespace ui
