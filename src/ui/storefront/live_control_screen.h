#pragma once

// Running one live, and looking back at a past one: the figures, the codes as a grid of tiles,
// the buyers with their payment messages and every claim, all read again every 3 seconds
// while the live is open (LiveControlModel). While open, a quick claim bar takes one typed
// comment claim after another ("A12 ແກ້ວ 020…", the focus back in the field after each), a
// tapped code opens its sheet (its claims, a claim form, the overlay button, the quantity),
// and the bar's menu adds items, shows the overlay link for the streaming software or closes
// the live. Sharing, copying and chat links go through the outputs the opener gives.

#include "core/catalogue/product.h"
#include "core/storefront/live_records.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace base {
class Clock;
}
namespace core {
class UrlOpener;
}
namespace data {
class LiveApi;
}

namespace ui {

class LiveControlModel;

// What the page reaches outside itself.
struct LiveControlOutputs
{
    std::function<std::vector<core::Product>()> products; // for adding items
    std::function<void(const QString &)> shareText;       // the share sheet
    core::UrlOpener *urls = nullptr;                       // chat links; none opens nothing
};

// The quantity of one code: the item's quantity to start with; below 0 is refused in the
// dialog (it stays open), a text that is no whole number answers nothing.
class LiveQtyDialog : public ModalDialog
{
    Q_OBJECT
public:
    explicit LiveQtyDialog(const core::LiveItem &item);
    std::optional<qint64> answer() const { return _answer; }
    void save();

private:
    QLineEdit *_field;
    QLabel *_error;
    std::optional<qint64> _answer;
};

class LiveControlScreen;

// One code: its claims, and while the live is open the claim form, the overlay button and the
// quantity button (which closes the sheet answering true). Drawn again from the page's live
// after each change.
class LiveCodeSheet : public ModalDialog
{
    Q_OBJECT
public:
    LiveCodeSheet(LiveControlScreen &page, core::LiveItem item, core::LiveDetail opened);
    void redraw();
    QCoro::Task<> claim();

private:
    core::LiveDetail current() const;

    LiveControlScreen &_page;
    core::LiveItem _item;
    core::LiveDetail _opened;
    QVBoxLayout *_column;
    QLineEdit *_name = nullptr;
    QLineEdit *_phone = nullptr;
};

class LiveControlScreen : public QWidget
{
    Q_OBJECT
public:
    // `api` and `clock` must outlive the page; amounts are in `currency`, the shop's base
    // currency.
    LiveControlScreen(data::LiveApi &api, base::Clock &clock, QString key,
            LiveControlOutputs outputs, QString currency, QWidget *parent = nullptr);
    ~LiveControlScreen() override;

    LiveControlModel &model() const { return *_model; }
    const QString &currency() const { return _currency; }
    // Reads the quick claim field and sends it.
    QCoro::Task<> sendQuick();
    // One staff claim; `clear` empties the quick field once the server took it.
    QCoro::Task<> cf(QString code, QString name, QString phone, bool clear = false);
    QCoro::Task<> codeSheet(core::LiveItem item);
    QCoro::Task<> editQty(core::LiveItem item);
    QCoro::Task<> closeLive();
    QCoro::Task<> addItems();
    void showOverlay();
    void share();
    void copyLink();
    // The tile of one claim, its menu acting at once; `onChanged` runs after a change.
    QWidget *cfTile(const core::LiveCf &cf, QWidget *parent, std::function<void()> onChanged = {});
    int codeColumns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void redraw();
    void drawFigures();
    void drawCodes();
    void drawBuyers();
    void drawClaims();
    void say(const QString &text, bool error);

    LiveControlModel *_model;
    LiveControlOutputs _outputs;
    QString _currency;
    QWidget *_bar;
    QLabel *_title;
    QToolButton *_share;
    QToolButton *_copy;
    QToolButton *_menu;
    QStackedWidget *_stack;
    QLabel *_failure;
    QWidget *_quick;
    QLineEdit *_quickField;
    QPushButton *_quickCf;
    QWidget *_figures;
    QTabWidget *_tabs;
    QWidget *_codes;
    QWidget *_buyers;
    QWidget *_claims;
    int _columns = 0;
};

} // namespace ui
