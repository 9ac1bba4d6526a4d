#pragma once

// The cash-on-delivery block lists of `config/sf_blocked`: phones that may no longer choose
// cash on delivery and device addresses that may no longer order. The storefront server
// applies them; this device keeps and shows them. Nothing is cached: each change reads both
// lists and writes the document with exactly "phones" and "ips". Event-loop thread; the
// repository and clock must outlive the guard.

#include "base/json.h"
#include "core/storefront/cod_guard.h"

#include <QString>

#include <vector>

namespace base {
class Clock;
}

namespace data {

class PosRepository;

class CodGuard
{
public:
    CodGuard(PosRepository &repository, const base::Clock &clock);

    // The map entries of "phones" / "ips"; an absent document or a non-list gives none.
    std::vector<base::Json> blockedList();
    std::vector<base::Json> blockedIpList();

    bool isBlocked(const QString &phone);
    bool isIpBlocked(const QString &ip);

    // Removes every entry of the same normalised number and, when `on`, appends a new one
    // at the end. Nothing for a phone without digits.
    void setBlocked(const QString &phone, bool on, const QString &by = {}, const QString &name = {});
    // The same for a device address, compared exactly. Nothing for an empty address.
    void setIpBlocked(const QString &ip, bool on, const QString &by = {});

    // The buyer's record over `orders`, or over every stored online order when none given.
    core::PhoneHistory phoneHistory(const QString &phone, const QString &excludeId,
                                    const std::vector<base::Json> *orders = nullptr);

private:
    base::Json stored();
    void write(base::Json phones, base::Json ips);

    PosRepository &_repo;
    const base::Clock &_clock;
};

} // namespace data
