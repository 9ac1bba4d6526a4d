#pragma once

// The state behind the program's static entry points (the authentication facade, the
// document facade's backend, the permission check, the active cashier, the audit log, the
// runtime, the notifiers, ...), held by one object rather than by a static of each.
//
// The composition root (`main`) makes one for the life of the process; a test makes one for
// its own life (or calls reset()), and every such state starts over with it. Each entry point
// keeps its name and asks the installed registry for its part:
//
//     CashierState &state() { return base::ServiceRegistry::current().part<CashierState>(); }
//
// A part is made on first use and destroyed by reset() or with its registry, the newest part
// first. A part whose destructor reaches another entry point gets a fresh part of that kind
// in the registry being reset, which the same reset() destroys in turn.
// Event-loop thread only.

#include <QtGlobal>

#include <memory>
#include <vector>

namespace base {

class ServiceRegistry
{
public:
    // Installs the new registry in place of the current one, which comes back when this one
    // is destroyed (registries nest like scopes).
    ServiceRegistry();
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;

    // The installed registry; when none is, one made for the rest of the process.
    static ServiceRegistry &current();

    // The part of type T (default-constructed on first use).
    template <typename T> T &part()
    {
        if (void *found = find(keyOf<T>()))
            return *static_cast<T *>(found);
        auto made = std::make_unique<T>();
        T &ref = *made;
        add(keyOf<T>(), made.release(), [](void *p) { delete static_cast<T *>(p); });
        return ref;
    }

    // True when the part of type T exists (it is not made).
    template <typename T> bool has() const { return find(keyOf<T>()) != nullptr; }

    // Destroys every part, the newest first; the next use of an entry point starts afresh.
    void reset();

    // A first value for a part's generation counter, unlike any given before in this process,
    // so that work begun with a destroyed part never mistakes its successor for its own.
    static quint64 freshGeneration();

private:
    // One address per part type. Not typeid: with Clang over libstdc++, the type_info of two
    // types of one name in unnamed namespaces of different sources compare equal (by name), so
    // two sources' file-local `State` parts would be taken for one another. A tag of a type
    // with internal linkage is itself file-local, so each such type gets its own address.
    template <typename T> struct Tag
    {
        static constexpr char key = 0;
    };
    template <typename T> static const void *keyOf() { return &Tag<T>::key; }

    struct Part
    {
        const void *type;
        void *object;
        void (*destroy)(void *);
    };

    void *find(const void *type) const;
    void add(const void *type, void *object, void (*destroy)(void *));

    std::vector<Part> _parts;
    ServiceRegistry *_previous = nullptr;
};

} // namespace base
