#include "ui/kit/inputs/chips.h"

#include "ui/kit/theme/style_role.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace ui::kit {

namespace {

constexpr const char *kChipProperty = "kitChip";

// What a chip's label reads as: "&&" is one "&" shown, a single "&" marks the mnemonic.
QString chipLabelRead(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            out += text.at(i);
        else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
            out += text.at(++i);
    }
    return out;
}

// A chip as assistive technology and automation see it: a checkable button whose press and
// toggle actions are both a real click, so the caller's clicked handler chooses the chip as
// a tap would. (The stock interface of a checkable button only toggles it: the chip looked
// chosen while nothing was chosen.)
class ChipAccessible final : public QAccessibleWidget
{
public:
    explicit ChipAccessible(QPushButton *chip)
        : QAccessibleWidget(chip, QAccessible::Button)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = chip()->isChecked();
        s.pressed = chip()->isDown();
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && chip()->accessibleName().isEmpty())
            return chipLabelRead(chip()->text());
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (chip()->isEnabled())
            names = QStringList{pressAction(), toggleAction()} + names;
        return names;
    }
    void doAction(const QString &action) override
    {
        if ((action == pressAction() || action == toggleAction()) && chip()->isEnabled()) {
            chip()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QPushButton *chip() const { return static_cast<QPushButton *>(widget()); }
};

QAccessibleInterface *chipAccessible(const QString &, QObject *object)
{
    auto *button = qobject_cast<QPushButton *>(object);
    if (button && button->property(kChipProperty).toBool())
        return new ChipAccessible(button);
    return nullptr;
}

} // namespace

QPushButton *makeChip(const QString &key, const QString &text, QWidget *parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(chipAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    auto *button = new QPushButton(text, parent);
    button->setProperty(kChipProperty, true);
    // A widget's stock interface is made (and kept) as it is built: drop it so the next
    // query makes the chip's.
    if (QAccessibleInterface *stock = QAccessible::queryAccessibleInterface(button))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(stock));
    button->setObjectName(key);
    setRole(button, QStringLiteral("typeTile"));
    button->setCheckable(true);
    return button;
}

void selectChip(QAbstractButton *button, bool on)
{
    const QSignalBlocker block(button);
    button->setChecked(on);
    setState(button, "selected", on);
}

} // namespace ui::kit
