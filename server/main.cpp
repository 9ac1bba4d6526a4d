// vexlo-server: the project's stand-in shop server (records, accounts, realtime, audit).
// Prints "listening on http://HOST:PORT" once it serves; stops on SIGINT or SIGTERM.

#include "server/server_app.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = server::ServerOptions::parse(args, error);
    if (!options) {
        if (!error.empty())
            std::cerr << "vexlo-server: " << error << "\n";
        std::cerr << server::ServerOptions::usage();
        return error.empty() ? 0 : 2;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN); // a client gone mid-reply is an ordinary write error
#endif
    try {
        server::ServerApp app(*options);
        if (options->seedDemo)
            for (const std::string &line : app.seedDemo())
                std::cout << line << "\n";
        const int port = app.start();
        const std::string host = options->host.find(':') != std::string::npos ? "[" + options->host + "]" : options->host;
        std::cout << "listening on http://" << host << ":" << port << std::endl;
        while (!stopRequested)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Waiting for the HTTP library to wind down its keep-alive connections takes
        // seconds; once the store is closed no write can be half-done, so leave at once.
        app.closeForExit();
        std::cout << "stopped" << std::endl;
        std::_Exit(0);
    } catch (const std::exception &e) {
        std::cerr << "vexlo-server: " << e.what() << std::endl;
        return 1;
    }
}
