#pragma once

// A document backend that hands every call to another one and hides which one it is: a
// reader that reads the store's rows when the facade stands straight over the store takes
// the facade's own queries over it, as it did before it read rows.

#include "core/docstore/backend/fs_backend.h"

#include <memory>

namespace bench {

class ForwardingBackend : public core::FsBackend
{
public:
    explicit ForwardingBackend(std::shared_ptr<core::FsBackend> inner)
        : _inner(std::move(inner))
    { }
    std::optional<core::FsDoc> get(const QStringList &p) override { return _inner->get(p); }
    void set(const QStringList &p, const base::Json &d, core::FsSetMode m) override
    {
        _inner->set(p, d, m);
    }
    void update(const QStringList &p, const base::Json &d) override { _inner->update(p, d); }
    void remove(const QStringList &p) override { _inner->remove(p); }
    std::vector<core::FsDoc> list(const QStringList &p, const std::vector<core::FsFilter> &f,
            const std::optional<core::FsPlan> &plan) override
    {
        return _inner->list(p, f, plan);
    }
    QString newId(const QStringList &p, const std::optional<base::Json> &d) override
    {
        return _inner->newId(p, d);
    }
    std::unique_ptr<core::FsChangeFeed> changes(const QStringList &p) override
    {
        return _inner->changes(p);
    }
    void commit(const std::vector<core::FsWrite> &w) override { _inner->commit(w); }

private:
    std::shared_ptr<core::FsBackend> _inner;
};

} // namespace bench
