/*
 * Checks and edits two block lists kept side by side in one document. Queries read the document
 * afresh through stored() and compare entry by entry. An edit reads it once, rebuilds the list it
 * changes without the old entry, carries the other list over and hands both to write().
 * phoneHistory joins the current block state of a phone to its record of orders.
 */
#include "data/storefront/cod_guard.h"

#include "base/clock.h"
#include "base/json_reader.h"
#include "core/storefront/reply_fields.h"
#include "data/store/pos_repository.h"

namespace data {

namespace {

const QString kGuardCollection = QStringLiteral("config");
const QString kGuardDocId = QStringLiteral("sf_blocked");

// Copies the list an edit leaves alone. Entries that are not maps are dropped here, so the first
// edit of either list also tidies the other.
base::Json guardListOf(const base::Json &doc, const char *key)
{
    base::Json out = base::Json::array();
    for (base::Json &e : core::replyObjects(doc, key))
        out.push_back(std::move(e));
    return out;
}

} // namespace

CodGuard::CodGuard(PosRepository &repository, const base::Clock &clock)
    : _repo(repository)
    , _clock(clock)
{
}

// Gives an object in every case, so callers can look up keys without testing for an absent or
// malformed document.
base::Json CodGuard::stored()
{
    base::Json doc =
            _repo.documents().doc(kGuardCollection, kGuardDocId).value_or(base::Json::object());
    return doc.is_object() ? doc : base::Json::object();
}

// The document is built from these two arguments alone, so a caller changing one list must pass
// the current content of the other; an empty array would clear it.
void CodGuard::write(base::Json phones, base::Json ips)
{
    base::Json doc = base::Json::object();
    doc["phones"] = std::move(phones);
    doc["ips"] = std::move(ips);
    _repo.documents().setDoc(kGuardCollection, kGuardDocId, doc);
}

std::vector<base::Json> CodGuard::blockedList()
{
    return core::replyObjects(stored(), "phones");
}

std::vector<base::Json> CodGuard::blockedIpList()
{
    return core::replyObjects(stored(), "ips");
}

bool CodGuard::isBlocked(const QString &phone)
{
    const QString p = core::normPhone(phone);
    // Without this return, an entry whose own phone normalises to nothing would match an empty
    // input.
    if (p.isEmpty())
        return false;
    for (const base::Json &e : blockedList())
        if (core::normPhone(base::jAnyText(e, "phone")) == p)
            return true;
    return false;
}

bool CodGuard::isIpBlocked(const QString &ip)
{
    if (ip.isEmpty())
        return false;
    for (const base::Json &e : blockedIpList())
        if (base::jAnyText(e, "ip") == ip)
            return true;
    return false;
}

void CodGuard::setBlocked(const QString &phone, bool on, const QString &by, const QString &name)
{
    const QString p = core::normPhone(phone);
    if (p.isEmpty())
        return;
    // Both lists come from this single read, so they belong to the same state of the document.
    const base::Json doc = stored();
    base::Json phones = base::Json::array();
    // Dropping the old entry first keeps one entry per number: with A and B listed, blocking A
    // again gives B, A, with A's name, time and author renewed. Unblocking stops after this loop.
    for (base::Json &e : core::replyObjects(doc, "phones"))
        if (core::normPhone(base::jAnyText(e, "phone")) != p)
            phones.push_back(std::move(e));
    if (on)
        phones.push_back(base::Json{{"phone", p.toStdString()},
                                    {"name", name.toStdString()},
                                    {"ms", _clock.nowMs()},
                                    {"by", by.toStdString()}});
    write(std::move(phones), guardListOf(doc, "ips"));
}

void CodGuard::setIpBlocked(const QString &ip, bool on, const QString &by)
{
    if (ip.isEmpty())
        return;
    const base::Json doc = stored();
    base::Json ips = base::Json::array();
    for (base::Json &e : core::replyObjects(doc, "ips"))
        if (base::jAnyText(e, "ip") != ip)
            ips.push_back(std::move(e));
    if (on)
        ips.push_back(base::Json{{"ip", ip.toStdString()}, {"ms", _clock.nowMs()}, {"by", by.toStdString()}});
    write(guardListOf(doc, "phones"), std::move(ips));
}

core::PhoneHistory CodGuard::phoneHistory(const QString &phone, const QString &excludeId,
                                          const std::vector<base::Json> *orders)
{
    const bool blocked = isBlocked(phone);
    // The pointer is tested, not the size: an empty vector means a history over no orders, while
    // null loads the stored ones.
    if (orders)
        return core::phoneHistoryOf(*orders, phone, excludeId, blocked);
    return core::phoneHistoryOf(
            _repo.documents().docs(QStringLiteral("online_orders")), phone, excludeId, blocked);
}

} // namespace data
