#pragma once

// Opening a live, or adding items to the open one: the title, payment hours, deposit and
// cash-on-delivery of a new live, then one row per product or variant picked (quantity, live
// price, code), checked before anything is sent. The rules are core::LiveSetupDraft's.

#include "core/storefront/live_setup.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace data {
class LiveApi;
}

namespace ui {

// The products to sell from: a search, then for a product with variants the variants to add.
class LivePickerSheet : public ModalDialog
{
    Q_OBJECT
public:
    // Prices are in `currency`, the shop's base currency.
    LivePickerSheet(QList<core::Product> products, QString currency);
    // The product tapped and its chosen variants (ascending; empty for a product without).
    std::optional<std::pair<core::Product, QList<int>>> picked() const { return _picked; }
    void choose(int row);
    void showVariants(const core::Product &product);

private:
    void refill();

    QList<core::Product> _products;
    QString _currency;
    QList<core::Product> _shown;
    QLineEdit *_search;
    QListWidget *_list;
    QWidget *_variants;
    std::optional<std::pair<core::Product, QList<int>>> _picked;
};

class LiveSetupScreen : public QWidget
{
    Q_OBJECT
public:
    // `open`: the live items are added to (add mode); none opens a new live. Prices are in
    // `currency`, the shop's base currency.
    LiveSetupScreen(std::vector<core::Product> products, data::LiveApi *api,
            std::optional<core::LiveDetail> open, QString currency, QWidget *parent = nullptr);

    core::LiveSetupDraft &draft() { return _draft; }
    void addPicked(const core::Product &product, const QList<int> &variants);
    QCoro::Task<> pickProducts();
    QCoro::Task<> save();
    const QString &lastMessage() const { return _lastMessage; }

Q_SIGNALS:
    // The server's live after a save; sent once, then the page closes.
    void saved(const core::LiveDetail &live);

private:
    void rebuildRows();
    void say(const QString &text, bool error);

    QList<core::Product> _products;
    QString _currency;
    data::LiveApi *_api;
    std::optional<core::LiveDetail> _open;
    core::LiveSetupDraft _draft;
    QLineEdit *_title = nullptr;
    QLineEdit *_deposit = nullptr;
    QCheckBox *_cod = nullptr;
    qint64 _hours = 24;
    QLabel *_heading;
    QWidget *_rows;
    QPushButton *_save;
    bool _busy = false;
    QString _lastMessage;
};

} // namespace ui
