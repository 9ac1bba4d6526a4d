/*
 * Keeps a customer display document in step with the counter's cart. Cart changes go through the
 * writer's debounce to pushCart, which settles a queue number, then to pushDisplay, which builds
 * the document from a snapshot of the cart and hands it to the writer. Switching the display on
 * and showing a paid sale go straight to pushDisplay. While a paid sale is shown, new cart changes
 * are not scheduled, and a timer brings back the cart or idle view. The coroutines may outlast
 * this object, so they check a guarded pointer after a wait before touching members again.
 */
#include "ui/notices/display_push.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/prefs.h"
#include "core/counter/counter_prefs.h"
#include "core/display/customer_display.h"
#include "data/display/display_board.h"
#include "data/orders/sale_booking.h"
#include "data/store/pos_repository.h"
#include "ui/cart/counter_model.h"

#include <QPointer>

#include <exception>

using namespace Qt::StringLiterals;

namespace ui {

DisplayPush::DisplayPush(Services services, QObject *parent)
    : QObject(parent)
    , _repo(services.repo)
    , _prefs(services.prefs)
    , _clock(services.clock)
    , _counter(services.counter)
    , _peekQueue(std::move(services.peekQueue))
    , _makeThumb(std::move(services.makeThumb))
    , _shopName(std::move(services.shopName))
    , _writer(services.clock, core::DisplaySource::Counter,
              [this](const QString &key, const base::Json &doc) {
                  data::DisplayBoard(_repo).push(key, doc);
              })
{ }

DisplayPush::~DisplayPush()
{
    // The timer's callback uses members, so a waiting one must not outlive them; 0 means none is
    // waiting.
    if (_paidTimer != 0)
        _clock.cancel(_paidTimer);
}

void DisplayPush::setTarget(bool on, const QString &displayKey)
{
    _writer.setTarget(on, displayKey);
}

void DisplayPush::setDisplayOn(bool on)
{
    core::counterPrefs::customerDisplayOn.write(_prefs, on);
    _writer.setTarget(on, _writer.displayKey());
    if (!on)
        return;
    // The cart may have the same line count and total as before the display went off, and an old
    // signature could then make the next scheduled push look like no change.
    _writer.clearSignature();
    const auto state =
            _counter.cart().isEmpty() ? core::DisplayState::Idle : core::DisplayState::Cart;
    base::spawn(pushDisplay(state), u"DisplayPush: switched on"_s);
}

void DisplayPush::scheduleDisplayPush()
{
    if (_showingPaid)
        return; // the cart as it is then is shown when the paid state ends
    const core::Cart &cart = _counter.cart();
    // Three lines totalling 45000 give "3|45000.00". The first number counts lines, not pieces.
    const QString signature =
            QString::number(cart.lines().size()) + u'|' + QString::number(cart.total().toDouble(), 'f', 2);
    QPointer self(this);
    _writer.schedule(signature, [self] {
        if (self)
            base::spawn(self->pushCart(), u"DisplayPush: cart"_s);
    });
}

QCoro::Task<> DisplayPush::pushCart()
{
    QPointer self(this);
    qint64 queue = 0;
    if (!_counter.cart().isEmpty()) {
        const qint64 reserved = _counter.cartModel().reservedQueueNo();
        // A reserved number of 1 or more wins over the preview; an empty cart keeps queue 0 and
        // asks for no number.
        if (reserved >= 1) {
            queue = reserved;
        } else {
            // The preview number stays with the cart until it is cleared.
            if (_counter.cartModel().previewQueueNo() < 1 && _peekQueue) {
                const qint64 peeked = co_await _peekQueue();
                if (!self)
                    co_return;
                _counter.cartModel().setPreviewQueueNo(peeked);
            }
            queue = _counter.cartModel().previewQueueNo();
        }
    }
    // Decided after the wait, so a cart emptied meanwhile is shown as idle.
    const auto state =
            _counter.cart().isEmpty() ? core::DisplayState::Idle : core::DisplayState::Cart;
    Extras extras;
    extras.queue = queue;
    co_await pushDisplay(state, extras);
}

QCoro::Task<> DisplayPush::pushDisplay(core::DisplayState state, Extras extras)
{
    // Checked first so that no thumbnails are made for a document that cannot be written.
    if (!_writer.canWrite())
        co_return;
    QPointer self(this);
    // The lines as they are now: the cart may change while thumbnails are made.
    const QList<core::CartItem> lines = _counter.cart().lines();
    // Taken together with the lines, before the first wait, so the total and the lines describe
    // the same cart.
    const base::Money cartTotal = _counter.cart().total();
    core::DisplayDocument doc;
    doc.state = state;
    doc.shopName = _shopName ? _shopName() : QString();
    if (doc.shopName.trimmed().isEmpty())
        doc.shopName = core::defaultDisplayShopName();
    // Lines past the limit are left out and get no thumbnail, while the total still covers the
    // whole cart.
    const int count = std::min(int(lines.size()), core::DisplayDocument::maxLines);
    for (int i = 0; i < count; ++i) {
        const core::CartItem &item = lines[i];
        core::DisplayLine line =
                core::DisplayLine::fromCartItem(item, core::DisplaySource::Counter);
        line.thumbnail = co_await thumbFor(item.product.image);
        if (!self)
            co_return;
        doc.items.push_back(std::move(line));
    }
    // A paid sale passes its amount due here: with a cart total of 50000 and 45000 due, the
    // display shows 45000.
    doc.total = extras.amountOverride.value_or(cartTotal);
    doc.change = extras.change;
    doc.queue = extras.queue;
    doc.memberName = extras.memberName;
    doc.pointsEarned = extras.pointsEarned;
    doc.pointsTotal = extras.pointsTotal;
    _writer.write(doc);
}

QCoro::Task<QString> DisplayPush::thumbFor(QString image)
{
    if (image.isEmpty())
        co_return QString();
    if (!image.startsWith(u"data:"_s))
        co_return core::displayImageAddress(image);
    // The key is the whole inline picture text, so products with the same picture share one entry.
    if (const auto it = _thumbCache.constFind(image); it != _thumbCache.constEnd())
        co_return *it;
    QPointer self(this);
    QString thumb;
    if (_makeThumb) {
        try {
            thumb = co_await _makeThumb(image);
        } catch (const std::exception &) {
            thumb.clear();
        }
    }
    // An empty result is cached too, so a picture that failed is not tried again during this
    // object's life. The return below needs only the local value.
    if (self)
        self->_thumbCache.insert(image, thumb);
    co_return thumb;
}

DisplayPush::Extras DisplayPush::paidExtras(const data::BookedSale &sale)
{
    Extras e;
    e.amountOverride = sale.due;
    e.change = sale.change;
    e.queue = sale.order.queueNumber;
    e.memberName = sale.order.memberName;
    e.pointsEarned = sale.pointsEarned;
    e.pointsTotal = sale.pointsTotal;
    return e;
}

QCoro::Task<> DisplayPush::showPaid(Extras extras)
{
    QPointer self(this);
    // Set before the first wait, so cart changes that arrive during the push are already held
    // back.
    _showingPaid = true;
    _writer.cancelPending(); // a cart push still waiting would replace the paid state
    co_await pushDisplay(core::DisplayState::Paid, extras);
    if (!self)
        co_return;
    // A second sale within the hold restarts it: paid at 0 s and again at 3 s, the display returns
    // at about 11 s, not at 8 s.
    if (_paidTimer != 0)
        _clock.cancel(_paidTimer);
    _paidTimer = _clock.callAfter(paidHoldMs, this, [this] {
        _paidTimer = 0;
        _showingPaid = false;
        // The paid document has replaced the cart's, so the old signature no longer describes what
        // is shown.
        _writer.clearSignature();
        const auto state =
                _counter.cart().isEmpty() ? core::DisplayState::Idle : core::DisplayState::Cart;
        base::spawn(pushDisplay(state), u"DisplayPush: after the sale"_s);
    });
}

} // namespace ui

#include "moc_display_push.cpp"
