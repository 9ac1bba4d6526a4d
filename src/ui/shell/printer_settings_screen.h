#pragma once

// The printer settings page, opened from the printer-problem dialog. For now a page with its
// title and a back button; the printing layer fills it in.

#include <QWidget>

namespace ui {

class PrinterSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PrinterSettingsScreen(QWidget *parent = nullptr);
};

} // namespace ui
