#pragma once

// The shop's documents the storefront settings read and write, through the shop's repository:
// the storefront document `config/storefront`, the shop document `config/main` (read only),
// the online orders (for coupon use counts) and the cash-on-delivery blocked phones of
// `config/sf_blocked`. Every write is local and immediate; the repository sends it on.
// Event-loop thread; the repository must outlive the store.

#include "base/json.h"
#include "core/catalogue/product.h"
#include "core/storefront/storefront_config.h"
#include "data/storefront/cod_guard.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace base {
class Clock;
}

namespace data {

class PosRepository;

class StorefrontSettingsStore
{
public:
    // `currency`: the shop's, which its products are read in.
    StorefrontSettingsStore(PosRepository &repository, const base::Clock &clock, QString currency);

    // The stored document; an empty one when there is none.
    core::StorefrontConfig load();
    base::Json shopConfig();
    // Which products are offered and their names, read in the shop's currency.
    std::vector<core::Product> products();

    // Puts the settings' ten field texts into `sf` and merges it into the stored document.
    // The QR materials texts are taken from the stored document as it is now, since that
    // screen stores them at once while the settings hold an older copy. Returns what was
    // written.
    base::Json save(base::Json sf, const QStringList &fieldTexts);

    // How often the shop's online orders used `code` (rejected and cancelled ones aside).
    qint64 couponUsed(const QString &code);

    // The entries of "phones" in `config/sf_blocked` that are maps.
    std::vector<base::Json> blockedPhones();
    // Adds (`on`) or removes `phone` through the cash-on-delivery guard.
    void setBlocked(const QString &phone, bool on, const QString &by = {}, const QString &name = {});

private:
    PosRepository &_repo;
    const base::Clock &_clock;
    QString _currency;
    CodGuard _guard;
};

// The QR materials' texts, trimmed, merged into the stored storefront document at once as
// `qrHeadline`, `qrSubline` and `qrFooter` (save() keeps what it finds there).
void saveStorefrontQrTexts(
        PosRepository &repo, const QString &headline, const QString &subline, const QString &footer);

} // namespace data
