#pragma once

// The state of the crop-buying screen: the open session as the live query last delivered it
// (none while it has not answered, then the first open session or nothing), its figures, and
// the awaited writes of the operator's actions. Everything shown is worked out again from each
// snapshot; a write's failure reaches the caller. Event-loop thread.

#include "core/agri/crop_session.h"
#include "core/docstore/watch/snapshot_listener.h"
#include "data/agri/crop_session_book.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <optional>

namespace ui {

class AgriBuyingModel : public QObject
{
    Q_OBJECT
public:
    enum class State { Loading, NoSession, Running };

    AgriBuyingModel(data::CropSessionBook &book, QString operatorName, base::Clock &clock, QObject *parent = nullptr);

    State state() const { return _state; }
    const std::optional<core::CropSession> &session() const { return _session; }
    core::CropFigures figures() const;
    const QString &operatorName() const { return _operator; }

    QCoro::Task<> open(core::CropBuckets capital);
    QCoro::Task<> add(
            QString name, double weightKg, core::UnitCost pricePerKg, QString method, QString ccy);
    // False when the entry was gone already.
    QCoro::Task<bool> remove(qint64 ms, QString name);
    QCoro::Task<> close(core::CropFigures figures);

Q_SIGNALS:
    void changed();

private:
    data::CropSessionBook &_book;
    QString _operator;
    base::Clock &_clock;
    State _state = State::Loading;
    std::optional<core::CropSession> _session;
    core::SnapshotListener _listener;
};

} // namespace ui
