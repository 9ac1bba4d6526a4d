#pragma once

// The program's modules: small libraries of its own, each holding the only code that touches a
// large library the program needs now and then (the PDF reader, the sound output), so that the
// program starts without loading those libraries and loads each the first time it is needed.
// A module is a file in the program's own folder ("vexlo_pdf.so", "vexlo_pdf.dll"), loaded by
// that absolute path and never looked up on a search path, so no other file can be loaded in
// its place. Its one exported function, an `extern "C"` factory, makes an object of an interface
// the program declares; the program sees that interface alone.

#include <QString>

#include <memory>

namespace base {

using ModuleFactory = void *(*)();

// The modules of one folder, the program's own: the composition root makes one from the
// program's folder and hands it to what loads a module (tests make theirs from the test
// program's folder). A module loaded stays loaded for the life of the process, whichever
// loader loaded it first. Cheap to copy; any thread.
class Modules
{
public:
    // The modules in `folder`, an absolute directory. A folder that is empty or relative holds
    // no module: every module is missing, since a relative path would be looked up from the
    // working directory or on the search path.
    explicit Modules(const QString &folder);

    // The folder, cleaned; empty when it is not absolute.
    const QString &folder() const { return _folder; }

    // The absolute path of module `name` in the folder; empty when the folder is not absolute.
    QString path(const QString &name) const;

    // Loads module `name` (once a process; later calls find it loaded) and returns its function
    // `factoryName`. Throws base::Error with a Lao message naming the file when the module is
    // missing or holds no such function.
    ModuleFactory factory(const QString &name, const char *factoryName) const;

    // What module `name`'s `factoryName` makes, owned by the caller. The module stays loaded for
    // the life of the process, so the object may live as long as it is needed.
    template <class T>
    std::unique_ptr<T> make(const QString &name, const char *factoryName) const
    {
        return std::unique_ptr<T>(static_cast<T *>(factory(name, factoryName)()));
    }

private:
    QString _folder;
};

} // namespace base
