/*
 * Turns a JSON audit entry into ready display strings, an icon name and a colour, so the card code
 * needs no knowledge of the entry's field names. AuditEntryText::of reads its text fields through
 * auditText, and looks up the kind and action in fixed tables that fall back to something
 * displayable for unknown codes. Missing fields don't reject an entry; the rest of it is still
 * built. The only state is the constant tables, built on first use.
 */
#include "ui/reports/change_history_entry.h"

#include "base/json_reader.h"
#include "ui/kit/widgets/category_text.h"
#include "ui/kit/theme/app_colors.h"

#include <QDateTime>
#include <QHash>

namespace ui {

namespace {

// An absent key and a JSON null both come back as an empty string, so callers need just one
// isEmpty() test for "nothing there".
QString auditText(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    return base::jTextOf(*it);
}

} // namespace

const std::vector<AuditKindChip> &auditKindChips()
{
    // Built on the first call, then shared by reference. The screen pairs its chip buttons with
    // these rows by index, so the order also decides the object names auditKind0 to auditKind4.
    static const std::vector<AuditKindChip> chips{
            {QString(), QStringLiteral("ທັງໝົດ")},
            {QStringLiteral("product"), QStringLiteral("ສິນຄ້າ")},
            {QStringLiteral("stock"), QStringLiteral("ສະຕັອກ")},
            {QStringLiteral("order"), QStringLiteral("ບິນ")},
            {QStringLiteral("staff"), QStringLiteral("ພະນັກງານ")},
    };
    return chips;
}

AuditKindLook auditKindLook(const QString &kind)
{
    if (kind == QLatin1String("product"))
        return {QStringLiteral("ສິນຄ້າ"), QStringLiteral("sell"), AppColors::brandOrange()};
    if (kind == QLatin1String("stock"))
        return {QStringLiteral("ສະຕັອກ"), QStringLiteral("inventory_2"), AppColors::successGreen()};
    if (kind == QLatin1String("order"))
        return {QStringLiteral("ບິນ"), QStringLiteral("receipt_long"), AppColors::errorRed()};
    if (kind == QLatin1String("staff"))
        return {QStringLiteral("ພະນັກງານ"), QStringLiteral("badge"), AppColors::infoDark()};
    return {QStringLiteral("ອື່ນໆ"), QStringLiteral("history"), AppColors::textMuted()};
}

QString auditActionLabel(const QString &action)
{
    static const QHash<QString, QString> labels{
            {QStringLiteral("add"), QStringLiteral("ເພີ່ມ")},
            {QStringLiteral("edit"), QStringLiteral("ແກ້ໄຂ")},
            {QStringLiteral("delete"), QStringLiteral("ລົບ")},
            {QStringLiteral("adjust"), QStringLiteral("ປັບສະຕັອກ")},
            {QStringLiteral("void"), QStringLiteral("ຍົກເລີກບິນ")},
            {QStringLiteral("payment"), QStringLiteral("ປ່ຽນວິທີຈ່າຍ")},
            {QStringLiteral("perms"), QStringLiteral("ປ່ຽນສິດ")},
            {QStringLiteral("position"), QStringLiteral("ແກ້ຕຳແໜ່ງ")},
    };
    // The code is its own default, so an action outside the table still reads as something:
    // "refund" would show as "refund".
    return labels.value(action, action);
}

AuditEntryText AuditEntryText::of(const base::Json &entry, const QList<core::CategoryDef> &categories)
{
    AuditEntryText t;
    t.key = QStringLiteral("audit-") + auditText(entry, "id");
    const auto pending = entry.find("_pending");
    // Only a real boolean true marks the entry as waiting; get<bool>() is reached after the type
    // check, so a string or number here counts as not pending.
    t.pending = pending != entry.end() && pending->is_boolean() && pending->get<bool>();
    t.kind = auditKindLook(auditText(entry, "kind"));
    t.title = auditActionLabel(auditText(entry, "action")) + QStringLiteral(" · ")
            + auditText(entry, "target_name");
    const auto changes = entry.find("changes");
    if (changes != entry.end() && changes->is_array()) {
        for (const base::Json &c : *changes) {
            if (!c.is_object())
                continue;
            QString from = auditText(c, "from");
            QString to = auditText(c, "to");
            if (auditText(c, "f") == u"category") { // stored as the value products carry
                // An empty old value skips the lookup and stays empty, because the card takes that
                // as the sign to show the new value alone.
                from = from.isEmpty() ? from : categoryText(categories, from);
                to = categoryText(categories, to);
            }
            t.changes.push_back({auditText(c, "l") + QStringLiteral(": "), from, to});
        }
    }
    const QString note = auditText(entry, "note");
    if (!note.isEmpty())
        t.note = QStringLiteral("ໝາຍເຫດ: ") + note;
    const QString who = auditText(entry, "who");
    const auto at = entry.find("at");
    // Milliseconds since the epoch, read as a double so whole and fractional JSON numbers both
    // work, then shown in local time: 1700000000000 reads 15/11/2023 05:13 at UTC+7. A missing
    // time counts as 0.
    const qint64 atMs = at != entry.end() && at->is_number() ? qint64(at->get<double>()) : 0;
    t.footer = QStringLiteral("👤 ") + (who.isEmpty() ? QStringLiteral("-") : who) + QStringLiteral(" · ")
            + QDateTime::fromMSecsSinceEpoch(atMs).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const QString device = auditText(entry, "device");
    if (!device.isEmpty())
        t.footer += QStringLiteral(" · ") + device;
    return t;
}

} // namespace ui
