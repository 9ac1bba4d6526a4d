/*
 * Turns a module's name into an absolute path inside one folder and finds its factory function
 * there. The constructor settles the folder: an unusable one is stored as empty, path() then
 * returns empty, and factory() reports the module as missing.
 */
#include "base/module.h"

#include "base/error.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace base {

Modules::Modules(const QString &folder)
    : _folder(!folder.isEmpty() && QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : QString())
{}

namespace {

// "vexlo_pdf.so", "vexlo_pdf.dll": what src/modules builds.
QString moduleFileName(const QString &name)
{
#if defined(Q_OS_WIN)
    return name + QStringLiteral(".dll");
#else
    return name + QStringLiteral(".so");
#endif
}

} // namespace

QString Modules::path(const QString &name) const
{
    if (_folder.isEmpty())
        return {};
    return QDir(_folder).absoluteFilePath(moduleFileName(name));
}

ModuleFactory Modules::factory(const QString &name, const char *factoryName) const
{
    const QString file = path(name);
    // Tested first, so an empty path never reaches QLibrary.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        throw Error(QStringLiteral("ບໍ່ພົບສ່ວນປະກອບຂອງໂປຣແກຣມ: %1").arg(file.isEmpty() ? moduleFileName(name) : file),
                QStringLiteral("module missing"));
    }
    // Never unloaded: what a module made may live until the process ends.
    QLibrary library(file);
    // Must come before resolve(), which loads the library.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto made = reinterpret_cast<ModuleFactory>(library.resolve(factoryName));
    // Null means that the load failed or the function is absent; errorString() carries the detail.
    if (!made)
        throw Error(QStringLiteral("ເປີດສ່ວນປະກອບຂອງໂປຣແກຣມບໍ່ໄດ້: %1").arg(file), library.errorString());
    return made;
}

} // namespace base
