#include "base/module.h"

#include "base/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace base {

QString modulePath(const QString &name)
{
    if (!QCoreApplication::instance())
        return {};
#if defined(Q_OS_WIN)
    const QString file = name + QStringLiteral(".dll");
#else
    const QString file = name + QStringLiteral(".so");
#endif
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(file);
}

ModuleFactory moduleFactory(const QString &name, const char *factory)
{
    const QString path = modulePath(name);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw Error(QStringLiteral("ບໍ່ພົບສ່ວນປະກອບຂອງໂປຣແກຣມ: %1").arg(path.isEmpty() ? name : path),
                QStringLiteral("module missing"));
    // Never unloaded: what a module made may live until the process ends.
    QLibrary library(path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto made = reinterpret_cast<ModuleFactory>(library.resolve(factory));
    if (!made)
        throw Error(QStringLiteral("ເປີດສ່ວນປະກອບຂອງໂປຣແກຣມບໍ່ໄດ້: %1").arg(path), library.errorString());
    return made;
}

} // namespace base
