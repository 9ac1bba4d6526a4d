#include "base/service_registry.h"

#include <algorithm>

namespace base {

namespace {

ServiceRegistry *&installed()
{
    static ServiceRegistry *registry = nullptr;
    return registry;
}

} // namespace

ServiceRegistry::ServiceRegistry()
    : _previous(installed())
{
    installed() = this;
}

ServiceRegistry::~ServiceRegistry()
{
    reset();
    if (installed() == this)
        installed() = _previous;
}

ServiceRegistry &ServiceRegistry::current()
{
    if (!installed()) {
        // Never destroyed: entry points reached during static destruction still find it.
        new ServiceRegistry;
    }
    return *installed();
}

void ServiceRegistry::reset()
{
    // Destructors may reach entry points and so make parts again; those are destroyed by the
    // next round. A part that makes another of its own kind each time would loop: the rounds
    // are bounded.
    for (int round = 0; round < 8 && !_parts.empty(); ++round) {
        std::vector<Part> parts;
        parts.swap(_parts);
        std::for_each(parts.rbegin(), parts.rend(), [](const Part &p) { p.destroy(p.object); });
    }
}

quint64 ServiceRegistry::freshGeneration()
{
    static quint64 next = 0;
    return ++next << 32; // each part bumps its own counter well below the next one's start
}

void *ServiceRegistry::find(const void *type) const
{
    for (const Part &p : _parts)
        if (p.type == type)
            return p.object;
    return nullptr;
}

void ServiceRegistry::add(const void *type, void *object, void (*destroy)(void *))
{
    _parts.push_back(Part{type, object, destroy});
}

} // namespace base
