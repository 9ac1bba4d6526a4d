/*
 * Shows an otherwise empty page under a page bar with a title and a back button.
 */
#include "ui/shell/printer_settings_screen.h"

#include "ui/shell/page_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui {

PrinterSettingsScreen::PrinterSettingsScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("printerSettingsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    const PageBar bar = makePageBar(
            this, QStringLiteral("printerSettingsBack"), QStringLiteral("ຕັ້ງຄ່າເຄື່ອງພິມ"));
    // These names replace whatever makePageBar gave the bar and its title.
    bar.bar->setObjectName(QStringLiteral("printerSettingsHeader"));
    bar.title->setObjectName(QStringLiteral("printerSettingsTitle"));
    layout->addWidget(bar.bar);
    // The stretch takes the remaining height and holds the bar at the top.
    layout->addStretch();
}

} // namespace ui
