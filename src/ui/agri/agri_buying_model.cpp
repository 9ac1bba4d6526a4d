/*
 * Follows the shop's open crop session through a live query and sends the operator's writes to the
 * session book. The writes do not touch the state here: a change comes back as a snapshot, which
 * replaces the session and emits changed(). The actions other than open() need a session and throw
 * without one.
 */
#include "ui/agri/agri_buying_model.h"

#include "base/error.h"
#include "core/docstore/watch/query_watch.h"

#include <QPointer>

namespace ui {

AgriBuyingModel::AgriBuyingModel(data::CropSessionBook &book, QString operatorName, base::Clock &clock, QObject *parent)
    : QObject(parent), _book(book), _operator(std::move(operatorName)), _clock(clock)
{
    _listener = _book.openSession().snapshots()->listen(this, [this](const core::QuerySnapshot &snapshot) {
        const std::vector<core::CropSession> open = data::CropSessionBook::sessionsOf(snapshot);
        // Should several sessions be open, the first one delivered is taken and the others are
        // ignored.
        if (open.empty()) {
            _session.reset();
            _state = State::NoSession;
        } else {
            _session = open.front();
            _state = State::Running;
        }
        Q_EMIT changed();
    });
}

// Without a session this gives the figures of empty buckets and no entries, so callers need no
// check.
core::CropFigures AgriBuyingModel::figures() const
{
    return _session ? core::cropFigures(*_session) : core::cropFigures(core::CropBuckets(), {});
}

QCoro::Task<> AgriBuyingModel::open(core::CropBuckets capital)
{
    auto opening = _book.open(_operator, capital);
    co_await opening;
}

QCoro::Task<> AgriBuyingModel::add(
        QString name, double weightKg, core::UnitCost pricePerKg, QString method, QString ccy)
{
    if (!_session)
        throw base::Error(QStringLiteral("ບໍ່ມີສາງທີ່ເປີດຢູ່"));
    // Copied before the wait, during which a snapshot can replace or clear _session.
    const QString id = _session->id;
    auto adding = _book.addEntry(id, core::CropEntry::purchase(name, weightKg, pricePerKg, method, ccy, _clock.nowMs()));
    co_await adding;
}

QCoro::Task<bool> AgriBuyingModel::remove(qint64 ms, QString name)
{
    if (!_session)
        throw base::Error(QStringLiteral("ບໍ່ມີສາງທີ່ເປີດຢູ່"));
    const QString id = _session->id;
    auto removing = _book.removeEntry(id, ms, name);
    const bool removed = co_await removing;
    co_return removed;
}

// Stores the caller's figures without working them out again.
QCoro::Task<> AgriBuyingModel::close(core::CropFigures figures)
{
    if (!_session)
        throw base::Error(QStringLiteral("ບໍ່ມີສາງທີ່ເປີດຢູ່"));
    const QString id = _session->id;
    auto closing = _book.close(id, _operator, std::move(figures));
    co_await closing;
}

} // namespace ui

#include "moc_agri_buying_model.cpp"
