// devsim: simulated devices on loopback ports for tests and for running the
// application without hardware. See CDevSimOptions::Usage for the options.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "DevSimOptions.h"
#include "DevSimServer.h"

namespace {

int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char byte = 1;
    ssize_t ignored = ::write(g_stopPipe[1], &byte, 1);
    (void)ignored;
}

bool InstallSignals()
{
    if (::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &sa, nullptr) != 0 || ::sigaction(SIGINT, &sa, nullptr) != 0)
        return false;
    // Peers vanish; a write to a closed socket or stdout must not kill us.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    devsim::SDevSimConfig config;
    std::string error;
    if (!devsim::CDevSimOptions::Parse(args, config, error)) {
        std::fprintf(stderr, "devsim: %s\n%s", error.c_str(),
                     devsim::CDevSimOptions::Usage().c_str());
        return 2;
    }
    if (config.showHelp) {
        std::fputs(devsim::CDevSimOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (!InstallSignals()) {
        std::perror("devsim: signals");
        return 1;
    }

    // Many devices with many connections each: take every descriptor allowed.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    devsim::CDevSimServer server(config);
    if (!server.Start(error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    for (const auto &entry : server.Ports())
        std::printf("DEVICE %s %u\n", entry.first.c_str(), unsigned(entry.second));
    for (const auto &entry : server.P2PPorts())
        std::printf("P2P %s %u\n", entry.first.c_str(), unsigned(entry.second));
    if (server.LanPort() != 0)
        std::printf("LAN %u\n", unsigned(server.LanPort()));
    if (server.DdnsPort() != 0)
        std::printf("DDNS %u\n", unsigned(server.DdnsPort()));
    std::printf("READY\n");
    std::fflush(stdout);

    server.Run(g_stopPipe[0]);
    return 0;
}
