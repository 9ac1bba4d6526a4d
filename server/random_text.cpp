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
    std::string out(size_t(n), ' ');
    for (char &c : out)
        c = alphabet[randombytes_uniform(36)];
    return out;
}

} // namespace server
