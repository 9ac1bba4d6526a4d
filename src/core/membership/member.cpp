/*
 * Turns a member's JSON into a Member and back. Both readers take the identity fields themselves
 * and leave the rest to one shared helper, so they agree on points, balance and prizes. Writing
 * folds the separate prize fields into the one rewardHistory list, so a map made by toJson has no
 * prize_ keys and reading it back counts no prize twice.
 */
#include "core/membership/member.h"

#include "core/common/field_reader.h"
#include "core/common/record_docs.h"
#include "core/money/shop_currency.h"

namespace core {

namespace {

// Appends to m.rewardHistory and does not clear it first, so m has to arrive with an empty
// history.
void readMemberCommon(const base::Json &map, Member &m, const QString &currency)
{
    const FieldReader r(map);
    m.points = r.integer("points");
    m.freeSpins = r.integer("freeSpins");
    m.balance = shopMoney(r.real("balance"), currency);
    m.isWholesale = r.isExactlyTrue("isWholesale");
    if (const base::Json *history = r.find("rewardHistory")) {
        // A missing list leaves the history empty, but a value of another type fails the whole
        // read. A prize field that is not text is merely skipped.
        if (!history->is_array())
            FieldReader::fail("rewardHistory", "list", history);
        for (const base::Json &e : *history)
            m.rewardHistory << FieldReader::textOf(e);
    }
    // Prizes won since each went into a field of its own, in the order of their keys.
    if (map.is_object())
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it.key().starts_with(kMemberPrizePrefix) && it.value().is_string())
                m.rewardHistory << QString::fromStdString(it.value().get<std::string>());
}

} // namespace

Member Member::fromJson(const base::Json &map, const QString &currency)
{
    const FieldReader r(map);
    Member m(r.anyText("id"), r.anyText("name"), r.anyText("phone"));
    readMemberCommon(map, m, currency);
    return m;
}

Member Member::fromFirestore(const QString &docId, const base::Json &data, const QString &currency)
{
    requireDocData(data, QStringLiteral("member"), docId);
    const FieldReader r(data);
    Member m(docIdOf(docId), r.text("name"), r.text("phone"));
    readMemberCommon(data, m, currency);
    return m;
}

base::Json Member::toJson() const
{
    base::Json out = base::Json::object();
    out["id"] = base::toStd(id);
    out["name"] = base::toStd(name);
    out["phone"] = base::toStd(phone);
    out["points"] = points;
    out["freeSpins"] = freeSpins;
    // The currency is not written, so the map has to be read back with the same one for the
    // balance to keep its meaning.
    out["balance"] = base::jReal(balance.toDouble());
    out["isWholesale"] = isWholesale;
    base::Json history = base::Json::array();
    for (const QString &h : rewardHistory)
        history.push_back(base::toStd(h));
    out["rewardHistory"] = std::move(history);
    return out;
}

} // namespace core
