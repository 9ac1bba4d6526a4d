#pragma once

// The shop's products by expiry date: expired, due within 30 days, and later, each with its
// days left or past. Read-only; it follows the live catalogue while open. The grouping lives
// in core::ExpiryOverviewModel. A failed read shows the error in place of the list until the
// next answer. UI thread.

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace base {
class Clock;
}

namespace core {
class ExpiryOverviewModel;
class ProductWatchSource;
}

namespace ui {

class ExpiryScreen : public QWidget
{
    Q_OBJECT
public:
    // `products` (borrowed) starts the live product list, read in `currency`, the shop's.
    ExpiryScreen(const QString &shopId, core::ProductWatchSource &products, const base::Clock &clock,
            const QString &currency, QWidget *parent = nullptr);
    ~ExpiryScreen() override;

    core::ExpiryOverviewModel &model() { return *_model; }

private:
    void sync();
    void rebuildList();

    core::ExpiryOverviewModel *_model;
    QWidget *_loading;
    QWidget *_error;
    QLabel *_errorText;
    QWidget *_empty;
    QWidget *_content;
    QVBoxLayout *_listLayout;
};

} // namespace ui
