#pragma once

// A root window over a real local store for the documents screens: the shop's repository in a
// temporary folder on a manual clock, and a documents host over its store whose seller block
// is empty.

#include "data/documents/doc_store.h"
#include "data/repo_fixture.h"
#include "ui/ui_fixture.h"

namespace doctest {

class DocHostTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        repo.SetUp(); // first: it resets the process's services, the root window's included
        RootTest::SetUp();
        host.store = std::make_shared<data::DocStore>(*repo.shop, repo.clock);
        host.loadCompany = [](core::DocType) -> QCoro::Task<core::CompanySettings> { co_return {}; };
    }
    void TearDown() override
    {
        root.reset();
        testsupport::spin();
        uitest::flushDeletes();
        host = {};
        repo.TearDown();
        RootTest::TearDown();
    }

    struct Repo : repotest::RepoTest
    {
        void TestBody() override { }
        using repotest::RepoTest::SetUp;
        using repotest::RepoTest::TearDown;
        using repotest::RepoTest::clock;
        using repotest::RepoTest::shop;
    } repo;
    data::DocHost host;
};

} // namespace doctest
