/*
 * Reads and writes the shop's storefront settings without keeping a copy of the storefront
 * document: load() and save() each fetch it from the repository again. save() and
 * saveStorefrontQrTexts() merge into that same document, so a key that one of them does not name
 * survives its write. Blocked phones go through a guard built on the same repository and clock.
 */
#include "data/storefront/storefront_settings_store.h"

#include "base/clock.h"
#include "base/json_reader.h"
#include "core/storefront/coupon.h"
#include "core/storefront/reply_fields.h"
#include "data/store/pos_repository.h"

namespace data {

namespace {

const QString kSfConfig = QStringLiteral("config");
const QString kSfDocId = QStringLiteral("storefront");

} // namespace

StorefrontSettingsStore::StorefrontSettingsStore(
        PosRepository &repository, const base::Clock &clock, QString currency)
    : _repo(repository), _clock(clock), _currency(std::move(currency)), _guard(repository, clock)
{}

core::StorefrontConfig StorefrontSettingsStore::load()
{
    base::Json doc = _repo.documents().doc(kSfConfig, kSfDocId).value_or(base::Json::object());
    // Erasing by key throws on a JSON value that is not an object, hence the check; a missing
    // document has already become an empty object.
    if (doc.is_object())
        doc.erase("id"); // the repository's, never a key of the document
    return core::StorefrontConfig(std::move(doc));
}

base::Json StorefrontSettingsStore::shopConfig()
{
    return _repo.documents().shopConfig();
}

std::vector<core::Product> StorefrontSettingsStore::products()
{
    return _repo.catalogue().loadProducts(_currency);
}

base::Json StorefrontSettingsStore::save(base::Json sf, const QStringList &fieldTexts)
{
    // The document is read in the same call as the write, with no suspension between, so nothing
    // else on the event loop can change it after this read.
    const base::Json written = core::storefrontSaved(
            std::move(sf), fieldTexts, _clock.nowMs(), _repo.documents().doc(kSfConfig, kSfDocId));
    _repo.documents().setDoc(kSfConfig, kSfDocId, written, PosRepository::Merge::Yes);
    return written;
}

qint64 StorefrontSettingsStore::couponUsed(const QString &code)
{
    // Counted from all the online orders at every call, so the cost grows with their number.
    return core::couponUsedCount(_repo.documents().docs(QStringLiteral("online_orders")), code);
}

std::vector<base::Json> StorefrontSettingsStore::blockedPhones()
{
    return _guard.blockedList();
}

void StorefrontSettingsStore::setBlocked(const QString &phone, bool on, const QString &by, const QString &name)
{
    _guard.setBlocked(phone, on, by, name);
}

void saveStorefrontQrTexts(
        PosRepository &repo, const QString &headline, const QString &subline, const QString &footer)
{
    // A blank text is stored as an empty string, not left out, so that it replaces the earlier one
    // in the merge.
    repo.documents().setDoc(kSfConfig, kSfDocId,
            base::Json{{"qrHeadline", headline.trimmed().toStdString()},
                    {"qrSubline", subline.trimmed().toStdString()},
                    {"qrFooter", footer.trimmed().toStdString()}},
            PosRepository::Merge::Yes);
}

} // namespace data
