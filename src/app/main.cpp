// vexlo-pos: the counter application.

#include "base/fonts.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vexlo"));
    QApplication::setApplicationName(QStringLiteral("Vexlo Plondi POS"));
    base::installAppFonts();

    QMainWindow window;
    window.setObjectName(QStringLiteral("mainWindow"));
    window.setWindowTitle(QStringLiteral("Vexlo Plondi POS"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
