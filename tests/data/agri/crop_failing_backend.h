#pragma once

// The store on disk through the document facade, whose writes fail once `failing` is set.

#include "data/docstore/repo_fs_backend.h"

#include <stdexcept>

namespace testsupport {

class CropFailingBackend : public data::RepoFsBackend
{
public:
    using data::RepoFsBackend::RepoFsBackend;

    void set(const QStringList &p, const base::Json &d, core::FsSetMode m) override
    {
        refuse();
        RepoFsBackend::set(p, d, m);
    }
    void update(const QStringList &p, const base::Json &d) override
    {
        refuse();
        RepoFsBackend::update(p, d);
    }
    void commit(const std::vector<core::FsWrite> &w) override
    {
        refuse();
        RepoFsBackend::commit(w);
    }

    bool failing = false;

private:
    void refuse() const
    {
        if (failing)
            throw std::runtime_error("disk full");
    }
};

} // namespace testsupport
