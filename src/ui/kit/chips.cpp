#include "ui/kit/chips.h"

#include "ui/kit/style_role.h"

#include <QPushButton>
#include <QSignalBlocker>

namespace ui::kit {

namespace {

// Set between a chip's toggled and its clicked; see makeChip.
constexpr const char *kToggledUnclicked = "chipToggledUnclicked";

} // namespace

QPushButton *makeChip(const QString &key, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(key);
    setRole(button, QStringLiteral("typeTile"));
    button->setCheckable(true);
    button->setAccessibleName(text);
    // Callers act on clicked. A tap toggles and then clicks; an accessibility toggle (or any
    // unblocked setChecked) only toggles, so the chip sends the click itself once the toggle
    // has passed unclicked. The first connection, so it runs before the callers' own.
    QObject::connect(button, &QAbstractButton::clicked, button,
            [button] { button->setProperty(kToggledUnclicked, false); });
    QObject::connect(button, &QAbstractButton::toggled, button, [button] {
        button->setProperty(kToggledUnclicked, true);
        QMetaObject::invokeMethod(
                button,
                [button] {
                    if (!button->property(kToggledUnclicked).toBool())
                        return;
                    button->setProperty(kToggledUnclicked, false);
                    Q_EMIT button->clicked(button->isChecked());
                },
                Qt::QueuedConnection);
    });
    return button;
}

void selectChip(QAbstractButton *button, bool on)
{
    const QSignalBlocker block(button);
    button->setChecked(on);
    setState(button, "selected", on);
}

} // namespace ui::kit
