#pragma once

// How the sync driver reaches the shop's server: a factory of push/pull targets for the
// store's outbox and a factory of realtime links. serverSyncLinks gives the server's own;
// tests give fakes.

#include "local_core/sync/pull_paging.h"

#include <QString>

#include <functional>
#include <memory>

namespace base {
class Clock;
class Prefs;
class Random;
} // namespace base

namespace local_core {
class LocalDb;
class SyncTarget;
} // namespace local_core

namespace data {

class RealtimeLink;

struct SyncLinks
{
    // A target that pushes `store`'s outbox to `serverUrl` with `token`. Throws the address
    // guard's error (core::ArgumentError or core::StateError) for a refused address.
    std::function<std::unique_ptr<local_core::SyncTarget>(
            const QString &serverUrl, const QString &token, local_core::LocalDb &store)>
            makeTarget;
    // A realtime link to `serverUrl` calling `onChange` shortly after change events; throws
    // as makeTarget for a refused address.
    std::function<std::unique_ptr<RealtimeLink>(
            const QString &serverUrl, std::function<void()> onChange)>
            makeRealtime;
    // The pages pulls read; the driver's tests take small ones.
    local_core::PullPaging paging;

    explicit operator bool() const { return makeTarget && makeRealtime; }
};

// The record and stock targets and the realtime channel of the shop server; timers of the
// realtime channel run on `clock`. With `prefs` and `random` (the secure source the device id
// is made from once; both must outlive the links), a device that is no print station pulls
// only its own print jobs (PocketBaseTarget::printJobScope), as the relay preferences say at
// each pull.
SyncLinks serverSyncLinks(base::Clock &clock, base::Prefs *prefs = nullptr, base::Random *random = nullptr);

} // namespace data
