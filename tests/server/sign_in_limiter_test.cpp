#include "server/sign_in_limiter.h"

#include "base/clock.h"

#include <gtest/gtest.h>

namespace {

using server::SignInLimiter;

// Loopback clients all come from one address, so the limiter is driven directly here.
TEST(SignInLimiter, WrongPasswordsFromOneAddressNeverLockTheAccountElsewhere)
{
    base::ManualClock clock{1735689600000};
    SignInLimiter limiter(clock, SignInLimiter::Limits{});
    const std::string owner = "owner@shop.la";
    for (int i = 0; i < 10; ++i)
        limiter.failed("203.0.113.9", owner);
    EXPECT_GT(limiter.retryAfterSeconds("203.0.113.9", owner), 0) << "the guessing address waits";
    EXPECT_EQ(limiter.retryAfterSeconds("192.0.2.10", owner), 0) << "the owner's own address does not";

    // Renewed again and again, still only there.
    for (int round = 0; round < 5; ++round) {
        clock.advance(61 * 1000);
        for (int i = 0; i < 10; ++i)
            limiter.failed("203.0.113.9", owner);
        EXPECT_EQ(limiter.retryAfterSeconds("192.0.2.10", owner), 0);
    }
    // The address's own limit still stops it from guessing at other accounts.
    for (int i = 0; i < 30; ++i)
        limiter.failed("198.51.100.7", "user" + std::to_string(i) + "@shop.la");
    EXPECT_GT(limiter.retryAfterSeconds("198.51.100.7", "someone@shop.la"), 0);
    // A good sign-in clears its own account and address only.
    limiter.succeeded("192.0.2.10", owner);
    EXPECT_GT(limiter.retryAfterSeconds("203.0.113.9", owner), 0);
}

} // namespace
