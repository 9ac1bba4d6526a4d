#pragma once

// Small building blocks the catalogue screens share: choice chips, role-tagged labels and
// labelled fields. Looks come from the theme through the "uiRole", "variant" and "selected"
// properties; nothing here sets a colour. UI thread.

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {

// A choice chip; "selected" drives its highlighted look.
QPushButton *makeChip(const QString &text, QWidget *parent);
void setChipSelected(QPushButton *chip, bool selected);
bool isChipSelected(const QPushButton *chip);

// A label with a theme role ("sectionTitle", "hint", "warnHint", ...).
QLabel *roleLabel(const QString &text, const char *role, QWidget *parent);

// A button of a variant ("primary", "text", "danger"), with a Material icon name for the theme.
QPushButton *variantButton(
        const QString &text, const char *variant, QWidget *parent, const QString &iconName = {});

// Re-applies the style after a property the theme selects on changed.
void repolish(QWidget *widget);

// What a report page shows while it reads (an indeterminate bar named `key` + "-loading") and
// when its read failed: the common title "ເກີດຂໍ້ຜິດພາດ" over the error's text (`key` + "-error",
// its text `key` + "-error-text").
struct ReportStates
{
    QWidget *loading = nullptr;
    QWidget *error = nullptr;
    QLabel *errorText = nullptr;
};
ReportStates makeReportStates(const QString &key, QWidget *parent);

// A caption over a line edit, in a widget of its own; the edit carries `objectName`.
QWidget *labelledField(const QString &caption, QLineEdit *edit, QWidget *parent);

} // namespace ui
