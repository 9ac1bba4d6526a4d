/*
 * Picks the application's data folder from the environment variable, then Qt's standard location,
 * then a folder in the home directory.
 */
#include "base/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace base {

QString appDataDir()
{
    QString dir = qEnvironmentVariable("VEXLO_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty())
        dir = QDir::home().filePath(QStringLiteral(".vexlo-pos"));
    // This runs on each call, so a folder deleted meanwhile is made again.
    QDir().mkpath(dir);
    return dir;
}

QString appDataPath(const QString &name)
{
    return QDir(appDataDir()).filePath(name);
}

} // namespace base
