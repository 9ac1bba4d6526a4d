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

// The absolute path of module `name` in the program's own folder; empty before the
// application object exists.
QString modulePath(const QString &name);

// Loads module `name` (once a process; later calls find it loaded) and returns its function
// `factory`. Throws base::Error with a Lao message naming the file when the module is missing
// or holds no such function.
using ModuleFactory = void *(*)();
ModuleFactory moduleFactory(const QString &name, const char *factory);

// What module `name`'s `factory` makes, owned by the caller. The module stays loaded for the
// life of the process, so the object may live as long as it is needed.
template <class T>
std::unique_ptr<T> makeFromModule(const QString &name, const char *factory)
{
    return std::unique_ptr<T>(static_cast<T *>(moduleFactory(name, factory)()));
}

} // namespace base
