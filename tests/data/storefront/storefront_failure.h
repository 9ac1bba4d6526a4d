#pragma once

// The StorefrontError a request of the storefront clients failed with.

#include "data/storefront/storefront_api.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

namespace storefronttest {

// Runs the task and returns the error it failed with; fails the test when it succeeded.
template<typename T>
data::StorefrontError failureOf(QCoro::Task<T> task)
{
    try {
        testsupport::run(std::move(task));
    } catch (const data::StorefrontError &e) {
        return e;
    }
    ADD_FAILURE() << "the request succeeded";
    return data::StorefrontError(-1, {});
}

} // namespace storefronttest
