/*
 * Checks how the server's command line is turned into options and how passwords are hashed and
 * verified. The option tests go through one parse helper, which yields either the options or
 * nothing plus an error text. Accepted lines are compared field by field, with the defaults
 * checked beside them, and refused ones must also explain themselves. The hasher tests work on the
 * stored string alone, so a hash has to stay verifiable by a hasher of another strength.
 */
#include "server/password_hasher.h"
#include "server/server_options.h"

#include <gtest/gtest.h>

namespace {

using server::ServerOptions;

// Makes the error text optional for callers that expect success. The arguments start at the first
// option, without a program name.
std::optional<ServerOptions> parse(std::vector<std::string> args, std::string *error = nullptr)
{
    std::string e;
    auto o = ServerOptions::parse(args, e);
    if (error)
        *error = e;
    return o;
}

TEST(ServerOptions, ReadsTheCommandLine)
{
    const auto o = parse({"--listen", "127.0.0.1:0", "--data", "/tmp/x", "--seed-demo", "--enable-faults",
                          "--token-key-file", "/k", "--password-hash", "moderate", "--keepalive-ms", "200",
                          "--contract", "field"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->host, "127.0.0.1");
    EXPECT_EQ(o->port, 0);
    EXPECT_EQ(o->dataDir, "/tmp/x");
    EXPECT_TRUE(o->seedDemo);
    EXPECT_TRUE(o->enableFaults);
    EXPECT_EQ(o->tokenKeyFile, "/k");
    EXPECT_EQ(o->passwordStrength, server::PasswordHasher::Strength::Moderate);
    EXPECT_EQ(o->keepAliveMs, 200);
    EXPECT_EQ(o->contract, server::ServerOptions::Contract::Field);

    const auto defaults = parse({"--data", "d"});
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->host, "127.0.0.1"); // loopback unless told otherwise
    EXPECT_EQ(defaults->port, 8090);
    EXPECT_FALSE(defaults->enableFaults);
    EXPECT_EQ(defaults->passwordStrength, server::PasswordHasher::Strength::Interactive);
    EXPECT_EQ(defaults->contract, server::ServerOptions::Contract::Full);
    // An IPv6 address holds colons itself, so the brackets mark where it ends: "[::1]:9000" gives
    // the host "::1", without them.
    EXPECT_EQ(parse({"--data", "d", "--listen", "[::1]:9000"})->host, "::1");

    // A repeated --vendor-account adds to the list in order. The domain list is split at commas,
    // then trimmed, stripped of the leading dot, put in lower case and rid of empty parts: "
    // .Example.COM, test,," leaves two entries.
    const auto console = parse({"--data", "d", "--vendor-account", "u1abc", "--vendor-account", "u2def",
                                "--test-domains", " .Example.COM, test,,"});
    ASSERT_TRUE(console);
    EXPECT_EQ(console->vendorAccounts, (std::vector<std::string>{"u1abc", "u2def"}));
    EXPECT_EQ(console->testDomains, (std::vector<std::string>{"example.com", "test"}));
    EXPECT_TRUE(defaults->vendorAccounts.empty());
    EXPECT_FALSE(defaults->testDomains.empty());
}

TEST(ServerOptions, RefusesBadOrUnsafeCommandLines)
{
    // From the fourth row on, every line has a data directory, so the refusal must come from the
    // other options and not from missing --data.
    const std::vector<std::string> bad[] = {
            {},
            {"--listen", "127.0.0.1:8090"},
            {"--data"},
            {"--data", "d", "--listen", "8090"},
            {"--data", "d", "--listen", "127.0.0.1:99999"},
            {"--data", "d", "--listen", "127.0.0.1:x"},
            {"--data", "d", "--bogus"},
            {"--data", "d", "--password-hash", "weak"},
            {"--data", "d", "--keepalive-ms", "0"},
            {"--data", "d", "--contract", "strict"},
            // Vendor rights go to an account named by id, never to an address signed up.
            {"--data", "d", "--vendor", "staff@vendor.la"},
            {"--data", "d", "--vendor-account", "staff@vendor.la"},
            {"--data", "d", "--vendor-account"},
            // Faults need no token and minimal hashes are cheap to crack: loopback only.
            {"--data", "d", "--listen", "0.0.0.0:8090", "--enable-faults"},
            {"--data", "d", "--listen", "192.168.1.5:8090", "--password-hash", "minimal"},
    };
    for (const auto &args : bad) {
        std::string error;
        EXPECT_FALSE(parse(args, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(parse({"--data", "d", "--listen", "0.0.0.0:8090"})); // remote only when asked
}

TEST(PasswordHasher, VerifiesTheRightPasswordOnly)
{
    // Hashing the same password twice gives different strings, so a stored hash can be checked
    // only through verify, never by hashing again and comparing.
    for (auto strength : {server::PasswordHasher::Strength::Minimal, server::PasswordHasher::Strength::Interactive}) {
        server::PasswordHasher hasher(strength);
        const std::string h = hasher.hash("secret 123");
        EXPECT_EQ(h.find("secret"), std::string::npos);
        EXPECT_TRUE(hasher.verify(h, "secret 123"));
        EXPECT_FALSE(hasher.verify(h, "secret123"));
        EXPECT_NE(hasher.hash("secret 123"), h); // salted
    }
    // A hash made with other limits stays valid after the strength changes.
    const std::string old = server::PasswordHasher(server::PasswordHasher::Strength::Minimal).hash("pw1234");
    // The hasher here is set to another strength than the one that made the hash, so verify has to
    // follow the hash and not its own setting.
    EXPECT_TRUE(server::PasswordHasher(server::PasswordHasher::Strength::Interactive).verify(old, "pw1234"));
}

} // namespace
