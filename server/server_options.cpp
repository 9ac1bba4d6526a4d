/*
 * Turns the command line into a ServerOptions value. parse() starts from the defaults in the
 * header and walks the arguments once, checking each value as it is read and returning at the
 * first error with a message for the user. Rules that tie several options together are checked
 * after the walk, so the order of the options does not matter. A repeated option overrides its
 * earlier value, except --vendor-account, which collects ids.
 */
#include "server/server_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace server {

namespace {

// Accepts a decimal number only if it fills the whole text: "80" and "-5" pass, while "", "80x", "
// 80", "+80" and a number too large for int fail. A failed read may still have changed `out`
// ("80x" leaves 80 there), so callers must drop the options on false, as parse() does.
bool toInt(const std::string &s, int &out)
{
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

} // namespace

// The defaults and bounds named here are plain text: change them together with the header's
// initial values and the checks in parse().
const char *ServerOptions::usage()
{
    return "usage: vexlo-server --data DIR [--listen HOST:PORT] [--seed-demo] [--enable-faults]\n"
           "                    [--token-key-file FILE] [--password-hash interactive|moderate|minimal]\n"
           "                    [--keepalive-ms N] [--threads N] [--sign-in-lockout-ms N]\n"
           "                    [--contract full|field] [--vendor-account ID]... [--test-domains D,D]\n"
           "                    [--purchasing on|off] [--purchasing-page-size N]\n"
           "  --listen HOST:PORT   address to serve (default 127.0.0.1:8090; port 0 picks a free one)\n"
           "  --data DIR           folder of the database, the token key and stored files\n"
           "  --seed-demo          create a demo shop and print its owner's e-mail and password\n"
           "  --enable-faults      offer the fault-injection routes for tests (loopback only)\n"
           "  --token-key-file F   sign tokens with the key in F (default: DIR/token.key, made once)\n"
           "  --password-hash S    password hashing limits (default interactive; minimal: test\n"
           "                       servers on loopback only)\n"
           "  --keepalive-ms N     keep-alive comment interval of idle event streams (default 15000)\n"
           "  --threads N          most worker threads, event streams included (default 512)\n"
           "  --sign-in-lockout-ms N  how long sign-ins wait after too many failures (default 60000)\n"
           "  --contract C         full (default), or field: ignore Idempotency-Key and If-Match,\n"
           "                       as the shops' own servers do\n"
           "  --vendor-account ID  the existing account of id ID is the vendor's staff (repeatable);\n"
           "                       every other account is not\n"
           "  --test-domains D,D   e-mail domains of test accounts (default example.com, example.net,\n"
           "                       example.org, example, test, invalid, localhost)\n"
           "  --purchasing on|off  open the purchasing module to the shops (default on)\n"
           "  --purchasing-page-size N  purchasing records per page (default 200)\n";
}

bool ServerOptions::isLoopback(const std::string &host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::optional<ServerOptions> ServerOptions::parse(const std::vector<std::string> &args, std::string &error)
{
    ServerOptions o;
    // An empty error beside nullopt stands for --help, so whatever the caller's string held must
    // go first.
    error.clear();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Takes the next argument as the option's value and moves `i` past it, so the loop does
        // not read it as an option. The value is taken even if it begins with dashes: after
        // --data, "--seed-demo" would be the folder's name.
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            return std::nullopt;
        } else if (a == "--listen") {
            if (!value(v))
                return std::nullopt;
            // The last colon splits host from port, because an IPv6 host has colons of its own:
            // "[::1]:8090" gives "[::1]" and 8090. An empty host, as in ":8090", is refused.
            const size_t colon = v.rfind(':');
            if (colon == std::string::npos || colon == 0 || !toInt(v.substr(colon + 1), o.port) || o.port < 0
                || o.port > 65535) {
                error = "--listen wants HOST:PORT, got " + v;
                return std::nullopt;
            }
            o.host = v.substr(0, colon);
            // The brackets only mark off the IPv6 address; without them "[::1]" becomes "::1", the
            // form isLoopback() knows.
            if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']')
                o.host = o.host.substr(1, o.host.size() - 2);
        } else if (a == "--data") {
            if (!value(v))
                return std::nullopt;
            o.dataDir = QString::fromStdString(v);
        } else if (a == "--token-key-file") {
            if (!value(v))
                return std::nullopt;
            o.tokenKeyFile = QString::fromStdString(v);
        } else if (a == "--seed-demo") {
            o.seedDemo = true;
        } else if (a == "--enable-faults") {
            o.enableFaults = true;
        } else if (a == "--password-hash") {
            if (!value(v))
                return std::nullopt;
            if (v == "minimal")
                o.passwordStrength = PasswordHasher::Strength::Minimal;
            else if (v == "interactive")
                o.passwordStrength = PasswordHasher::Strength::Interactive;
            else if (v == "moderate")
                o.passwordStrength = PasswordHasher::Strength::Moderate;
            else {
                error = "--password-hash wants interactive, moderate or minimal";
                return std::nullopt;
            }
        } else if (a == "--keepalive-ms") {
            if (!value(v) )
                return std::nullopt;
            // toInt() must come first: the bound is tested on the value it has just written.
            if (!toInt(v, o.keepAliveMs) || o.keepAliveMs < 10) {
                error = "--keepalive-ms wants a number of milliseconds (10 or more)";
                return std::nullopt;
            }
        } else if (a == "--sign-in-lockout-ms") {
            if (!value(v))
                return std::nullopt;
            if (!toInt(v, o.signInLockoutMs) || o.signInLockoutMs < 100) {
                error = "--sign-in-lockout-ms wants a number of milliseconds (100 or more)";
                return std::nullopt;
            }
        } else if (a == "--contract") {
            if (!value(v))
                return std::nullopt;
            if (v == "full")
                o.contract = Contract::Full;
            else if (v == "field")
                o.contract = Contract::Field;
            else {
                error = "--contract wants full or field";
                return std::nullopt;
            }
        } else if (a == "--vendor") {
            // Vendor rights once went to whoever signed up an address first.
            error = "--vendor is gone: name an existing account with --vendor-account ID";
            return std::nullopt;
        } else if (a == "--vendor-account") {
            if (!value(v))
                return std::nullopt;
            // Checks only the form, 1 to 64 letters or digits; whether the account exists is found
            // out when ServerApp starts. The lambda takes unsigned char because isalnum() is
            // undefined for negative values.
            if (v.empty() || v.size() > 64
                || !std::all_of(v.begin(), v.end(), [](unsigned char ch) { return std::isalnum(ch) != 0; })) {
                error = "--vendor-account wants an account id";
                return std::nullopt;
            }
            o.vendorAccounts.push_back(v);
        } else if (a == "--test-domains") {
            if (!value(v))
                return std::nullopt;
            // The given list replaces the default domains instead of adding to them; an empty
            // value leaves no test domains at all.
            o.testDomains.clear();
            size_t from = 0;
            // Without a further comma, `comma` becomes v.size() and `from` ends one past it, which
            // stops the loop. For "a.com,b.org" (11 characters) `from` goes 0, 6, 12, giving two
            // domains.
            while (from <= v.size()) {
                const size_t comma = std::min(v.find(',', from), v.size());
                std::string d = v.substr(from, comma - from);
                // Spaces and leading dots go and letters become lower case, so " .Example.COM " is
                // stored as "example.com".
                while (!d.empty() && (d.front() == ' ' || d.front() == '.'))
                    d.erase(0, 1);
                while (!d.empty() && d.back() == ' ')
                    d.pop_back();
                for (char &ch : d)
                    ch = char(std::tolower(static_cast<unsigned char>(ch)));
                // Empty pieces, as from "a.com,,b.org" or a trailing comma, are skipped.
                if (!d.empty())
                    o.testDomains.push_back(d);
                from = comma + 1;
            }
        } else if (a == "--purchasing") {
            if (!value(v))
                return std::nullopt;
            if (v != "on" && v != "off") {
                error = "--purchasing wants on or off";
                return std::nullopt;
            }
            o.purchasingEnabled = v == "on";
        } else if (a == "--purchasing-page-size") {
            if (!value(v))
                return std::nullopt;
            if (!toInt(v, o.purchasingPageSize) || o.purchasingPageSize < 1 || o.purchasingPageSize > 1000) {
                error = "--purchasing-page-size wants a number from 1 to 1000";
                return std::nullopt;
            }
        } else if (a == "--threads") {
            if (!value(v))
                return std::nullopt;
            // The floor fits the hub's minimum of 4 in ServerApp: with 8 threads that is exactly
            // half, with fewer it would take more than half.
            if (!toInt(v, o.maxThreads) || o.maxThreads < 8) {
                error = "--threads wants a number (8 or more)";
                return std::nullopt;
            }
        } else {
            // Bare arguments end here too, since every value is consumed with its option.
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // These checks need the final values: --enable-faults may stand before the --listen that
    // decides whether it is allowed. Without --listen the default host is loopback, so both
    // restricted options pass.
    if (o.dataDir.isEmpty()) {
        error = "--data DIR is required";
        return std::nullopt;
    }
    // The fault routes need no token: they must never be reachable from another machine.
    if (o.enableFaults && !isLoopback(o.host)) {
        error = "--enable-faults is allowed on a loopback address only";
        return std::nullopt;
    }
    // Minimal hashing makes stolen hashes cheap to crack: test servers only.
    if (o.passwordStrength == PasswordHasher::Strength::Minimal && !isLoopback(o.host)) {
        error = "--password-hash minimal is allowed on a loopback address only";
        return std::nullopt;
    }
    return o;
}

} // namespace server
