/*
 * Translates between the set of hidden menu ids and the two lists stored in the shop
 * configuration. Reading takes the ids of menuHidden, then adds each default-hidden id that
 * menuShown does not name; writing splits the set the same way. An always-shown or default-hidden
 * id found in menuHidden is ignored, so that list can neither hide the settings nor overrule
 * menuShown.
 */
#include "core/menu/menu_hidden_set.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace core {

namespace {

// Fixed order of the default-hidden ids, so reading is deterministic.
const QStringList &defaultHiddenInOrder()
{
    static const QStringList ids = {u"tickets"_s, u"rent"_s};
    return ids;
}

// A QSet iterates in no fixed order, so without the sort equal sets could give different JSON.
base::Json sortedList(QStringList ids)
{
    ids.sort();
    base::Json out = base::Json::array();
    for (const QString &id : ids)
        out.push_back(id.toStdString());
    return out;
}

// The pointer leads into config and is valid only while config lives unchanged.
const base::Json *listAt(const base::Json &config, const char *key)
{
    if (!config.is_object())
        return nullptr;
    auto it = config.find(key);
    if (it == config.end() || !it->is_array())
        return nullptr;
    return &*it;
}

} // namespace

const MenuIdSet &alwaysShownMenuIds()
{
    static const MenuIdSet ids = {u"pos"_s, u"shift"_s, u"settings"_s, u"manual"_s, u"admin"_s};
    return ids;
}

const MenuIdSet &defaultHiddenMenuIds()
{
    static const MenuIdSet ids(defaultHiddenInOrder().begin(), defaultHiddenInOrder().end());
    return ids;
}

// For example, menuHidden [debt, pos, rent] with menuShown [rent] gives {debt, tickets}: pos and
// rent are skipped in the first list, and tickets is added because menuShown lacks it.
MenuIdSet menuHiddenOf(const base::Json &config)
{
    MenuIdSet hidden;
    if (const base::Json *list = listAt(config, "menuHidden")) {
        for (const base::Json &v : *list) {
            if (!v.is_string())
                continue;
            const QString id = QString::fromStdString(v.get<std::string>());
            if (!alwaysShownMenuIds().contains(id) && !defaultHiddenMenuIds().contains(id))
                hidden.insert(id);
        }
    }
    const base::Json *shown = listAt(config, "menuShown");
    for (const QString &id : defaultHiddenInOrder()) {
        const bool switchedOn =
                shown && std::any_of(shown->begin(), shown->end(), [&id](const base::Json &v) {
                    return v.is_string() && v.get<std::string>() == id.toStdString();
                });
        if (!switchedOn)
            hidden.insert(id);
    }
    return hidden;
}

base::Json menuConfigOf(const MenuIdSet &hidden)
{
    QStringList off;
    for (const QString &id : hidden) {
        if (!defaultHiddenMenuIds().contains(id))
            off << id;
    }
    QStringList on;
    for (const QString &id : defaultHiddenInOrder()) {
        if (!hidden.contains(id))
            on << id;
    }
    // Both keys are present even when their lists are empty. The set {debt, tickets} gives
    // menuHidden [debt] and menuShown [rent].
    base::Json out = base::Json::object();
    out["menuHidden"] = sortedList(off);
    out["menuShown"] = sortedList(on);
    return out;
}

// Tests the always-shown ids again, because a set that did not come from menuHiddenOf may contain
// them.
bool isMenuIdHidden(const QString &id, const MenuIdSet &hidden)
{
    return hidden.contains(id) && !alwaysShownMenuIds().contains(id);
}

} // namespace core
