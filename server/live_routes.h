#pragma once

// Live selling: a shop opens a live with items under short claim codes, buyers claim ("CF")
// units, first come first served, and each claim that got a unit is held for the live's
// pay-within hours; the others wait in a backup queue per code. The shop comes from the token
// alone; another shop's live or claim reads as missing (404). Every reply that shows a live
// has the shape {session, items, cfs, buyers, liveUrl, overlayUrl}.
//
//   GET  /api/live                     -> {open: live or null, recent: [session + createdMs, items]}
//   POST /api/live/sessions            {title, items, holdHours, deposit, allowCod} -> live
//   GET  /api/live/sessions/{key}      -> live
//   POST /api/live/sessions/{key}      {action: "update", items?, featured?} | {action: "close"}
//   POST /api/live/sessions/{key}/cf   {code, name, phone?} -> {status: "held", heldUntil} |
//                                                              {status: "wait", queue}
//   POST /api/live/cfs/{id}            {action: "extend", hours?} | {action: "cancel"}
// With --enable-faults, POST /api/live/test/{page-cf,ordered,expire} stand in for what buyers
// do on the live page (claim, pay) and for holds running out.
//
// Invariants, per code of a live:
//  1. held + ordered claims never exceed the item's quantity (a lowered quantity keeps the
//     claims already held; new ones wait);
//  2. whenever a unit is free and claims wait, the earliest waiting claim (lowest seq) gets
//     it: after a quantity is raised, a hold is cancelled or expires;
//  3. a closed live takes no change: no claim, update, extension or cancellation (409); its
//     waiting claims were cancelled when it closed.
//  4. a live changes only under its own lock: lives of other shops, or another live, never
//     wait for it.
// Limits: a held claim is extended by 1–168 hours at a time (24 when none is named) and at
// most kMaxExtensions times (409 past it); a shop takes at most kClaimsPerWindow claims in
// kClaimWindowMs (429 past it).
// Lives live in live.db in the data folder: one row per live (its session and items) and one
// row per claim, so a claim reads and writes its own row and counts, never the whole live.

#include "server/shop_rate_limit.h"

#include <memory>

namespace server {

class HttpServer;
struct ServerContext;

class LiveRoutes
{
public:
    static constexpr qint64 kMaxExtensions = 3;
    static constexpr qint64 kMaxExtendHours = 168;
    static constexpr int kClaimsPerWindow = 300;
    static constexpr qint64 kClaimWindowMs = 60 * 1000;

    explicit LiveRoutes(ServerContext &ctx);
    ~LiveRoutes();
    void install(HttpServer &http);

private:
    struct Impl;
    ServerContext &_ctx;
    std::unique_ptr<Impl> _impl;
    ShopRateLimit _claimRate;
};

} // namespace server
