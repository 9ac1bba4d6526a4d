#pragma once

// The start-up error screen: a window of its own that replaces the whole program when the data
// layer cannot start. It shows the failure and the boot log so the shop owner can photograph
// them for whoever looks after the installation. It has no actions: the user closes the
// program and starts it again. Colours follow AppColors' dark flag at construction.

#include <QWidget>

namespace ui {

class StartupErrorScreen : public QWidget
{
    Q_OBJECT
public:
    StartupErrorScreen(
            const QString &message, const QString &bootLogText, QWidget *parent = nullptr);

    const QString &message() const { return _message; }

private:
    QString _message;
};

} // namespace ui
