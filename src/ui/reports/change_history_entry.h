#pragma once

// How one audit entry reads on the change-history screen: the kind's chip label, icon and
// colour, the action's label, the changed fields, the note and the footer. Pure apart from
// the kit's colours; event-loop thread.

#include "base/json.h"
#include "core/catalogue/category_def.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace ui {

struct AuditKindLook
{
    QString label; // "ສິນຄ້າ", ..., "ອື່ນໆ" for a kind outside the table
    QString icon;  // a Material icon name
    QColor color;
};

struct AuditChangeLine
{
    QString label; // "ລາຄາ: "
    QString from;  // empty: only the new value is shown
    QString to;
};

struct AuditEntryText
{
    QString key; // "audit-" + id
    bool pending = false;
    AuditKindLook kind;
    QString title; // action label + " · " + target name
    std::vector<AuditChangeLine> changes;
    QString note;   // "ໝາຍເຫດ: ..." or empty
    QString footer; // "👤 who · dd/MM/yyyy HH:mm[ · device]"

    // A category change names the categories by the labels of `categories` (a value none of
    // them has stays as stored).
    static AuditEntryText of(const base::Json &entry, const QList<core::CategoryDef> &categories = {});
};

// The chips, in order: the kind each sets ("" for all) and its label.
struct AuditKindChip
{
    QString kind;
    QString label;
};
const std::vector<AuditKindChip> &auditKindChips();

AuditKindLook auditKindLook(const QString &kind);
QString auditActionLabel(const QString &action);

} // namespace ui
