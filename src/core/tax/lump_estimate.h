#pragma once

// The lump-sum tax on turnover for small businesses: its three types with their rates, and
// the estimate of a year. A turnover of 50,000,000 or less pays none; above 400,000,000 the
// shop has to move to VAT. Stateless; any thread.

#include "base/money.h"

#include <QList>
#include <QString>

#include <optional>

namespace core {

struct LumpType
{
    QString key;
    QString label;
    double rate = 0; // percent of turnover
};

// "production", "trade", "service", in that order.
const QList<LumpType> &lumpTypes();
std::optional<LumpType> lumpTypeOf(const QString &key);

struct LumpEstimate
{
    base::Money revenue; // in kip
    double rate = 0; // percent that applies
    bool overLimit = false;
};

// Any other type takes the rate of "trade".
LumpEstimate lumpEstimate(const QString &lumpType, const base::Money &revenue);

} // namespace core
