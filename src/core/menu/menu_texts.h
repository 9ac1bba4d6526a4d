#pragma once

// Two-language texts of the grouped menu and the menu editor that depend on a count.

#include <QString>

namespace core {

// "<n> new" / "<n> ໃໝ່"
QString menuBadgeText(int n, const QString &lang);
// The edit-menu row of the grouped menu, by the number of hidden offered items.
QString editMenuRowTitle(int hiddenCount, const QString &lang);
// The editor's save button, by the number of offered ids it hides.
QString menuSaveLabel(int hiddenCount, const QString &lang);

QString menuEditorTitle(const QString &lang);
QString menuShowAllLabel(const QString &lang);
QString menuEditorExplanation(const QString &lang);
QString menuAlwaysShownText(const QString &lang);

} // namespace core
