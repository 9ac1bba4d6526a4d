#pragma once

// Salted slow password hashes (libsodium's crypto_pwhash, Argon2id). Each hash takes tens of
// megabytes for a fraction of a second, so at most a few run at once, and only a few more
// may wait: beyond that a call throws Busy at once, so a burst of sign-ins neither exhausts
// memory nor ties up the worker threads that ordinary requests need. Thread-safe.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace server {

class PasswordHasher
{
public:
    // Interactive: 64 MiB and a few tenths of a second per hash (the default). Moderate:
    // 256 MiB and about a second, for a server facing the network. Minimal: the algorithm's
    // lowest limits, for test servers on loopback only, where hundreds of accounts are made
    // and thrown away. A stored hash records its own limits, so changing the strength keeps
    // every existing password valid.
    enum class Strength { Minimal, Interactive, Moderate };

    class Busy : public std::runtime_error
    {
    public:
        Busy() : std::runtime_error("password hashing is busy") {}
    };

    explicit PasswordHasher(Strength strength, int maxConcurrent = 4, int maxWaiting = 16);
    ~PasswordHasher();

    // All three throw Busy when `maxWaiting` calls already wait for a place.
    // Throws std::runtime_error when the hash cannot be computed (out of memory).
    std::string hash(std::string_view password);
    bool verify(const std::string &hash, std::string_view password);
    // Costs what a failed verify costs, for sign-ins naming no account, so the reply time
    // does not tell which e-mail addresses have accounts.
    void verifyNothing(std::string_view password);

    struct Impl; // public so the file's helpers can name it

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace server
