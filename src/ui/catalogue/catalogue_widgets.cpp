/*
 * Builds plain Qt widgets and tags them with dynamic properties that a style can select on. The
 * makers take a parent, so Qt's parent ownership deletes the widgets. A chip's choice lives only
 * in its "selected" property: setChipSelected writes it and calls repolish, isChipSelected reads
 * it back.
 */
#include "ui/catalogue/catalogue_widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace ui {

QPushButton *makeChip(const QString &text, QWidget *parent)
{
    auto *chip = new QPushButton(text, parent);
    chip->setProperty("uiRole", "chip");
    chip->setProperty("selected", false);
    chip->setCursor(Qt::PointingHandCursor);
    return chip;
}

void setChipSelected(QPushButton *chip, bool selected)
{
    // An unchanged chip skips the restyle, so a dialog can pass its whole set of chips through
    // here on every refresh.
    if (chip->property("selected").toBool() == selected)
        return;
    chip->setProperty("selected", selected);
    repolish(chip);
}

bool isChipSelected(const QPushButton *chip)
{
    return chip->property("selected").toBool();
}

QLabel *roleLabel(const QString &text, const char *role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("uiRole", role);
    label->setWordWrap(true);
    return label;
}

QPushButton *variantButton(
        const QString &text, const char *variant, QWidget *parent, const QString &iconName)
{
    auto *button = new QPushButton(text, parent);
    button->setProperty("variant", variant);
    if (!iconName.isEmpty())
        button->setProperty("iconName", iconName);
    return button;
}

void repolish(QWidget *widget)
{
    // Property selectors are evaluated when a widget is polished; setting the property alone would
    // leave the old look on screen.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QWidget *labelledField(const QString &caption, QLineEdit *edit, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *label = new QLabel(caption, box);
    // Built from the edit's own name, so that must be set before the call: "category-name" gives
    // "category-name-label".
    label->setObjectName(edit->objectName() + QStringLiteral("-label"));
    label->setProperty("uiRole", "fieldLabel");
    layout->addWidget(label);
    // The box takes over the edit from its former parent and deletes it along with itself.
    edit->setParent(box);
    layout->addWidget(edit);
    return box;
}

ReportStates makeReportStates(const QString &key, QWidget *parent)
{
    ReportStates out;
    auto *loading = new QProgressBar(parent);
    loading->setObjectName(key + QStringLiteral("-loading"));
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    out.loading = loading;
    out.error = new QWidget(parent);
    out.error->setObjectName(key + QStringLiteral("-error"));
    auto *column = new QVBoxLayout(out.error);
    column->addWidget(roleLabel(QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), "sectionTitle", out.error));
    // Starts empty; the text of a failed read goes in through errorText.
    out.errorText = roleLabel(QString(), "errorText", out.error);
    out.errorText->setObjectName(key + QStringLiteral("-error-text"));
    column->addWidget(out.errorText);
    column->addStretch(1);
    return out;
}

} // namespace ui
