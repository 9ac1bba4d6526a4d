#include "server/random_text.h"

#include <sodium.h>

#include <stdexcept>

namespace server {

std::string randomText(int n)
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not start");
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // One call for a buffer of bytes, not one per character (each is a system call); bytes
    // of 252 and above are skipped so every character is equally likely (252 = 7 * 36).
    std::string out;
    out.reserve(size_t(n));
    unsigned char buf[64];
    while (int(out.size()) < n) {
        randombytes_buf(buf, sizeof buf);
        for (unsigned char b : buf)
            if (b < 252 && int(out.size()) < n)
                out += alphabet[b % 36];
    }
    return out;
}

} // namespace server
