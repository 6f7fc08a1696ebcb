#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "MCPCommandLine.h"
#include "OrvaneMCPServer.h"
#include "Protocol/OrvanePaths.h"

int main(int argc, char** argv) {
    // A client that goes away mid-reply must not end the server with a signal.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv, argv + argc);
    orvane::OrvaneMCPServer server(
        orvane::MCPCommandLine::socketPath(arguments, orvane::OrvanePaths::defaultSocketPath()));
    server.run(STDIN_FILENO, STDOUT_FILENO);
    return 0;
}
