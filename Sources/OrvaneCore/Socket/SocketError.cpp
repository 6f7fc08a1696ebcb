/*
 * Turns a socket error into its message by visiting the variant, with one lambda for each
 * alternative.
 */
#include "Socket/SocketError.h"

#include "Support/Overloaded.h"

namespace orvane {

std::string description(const SocketError& error) {
    using namespace socketErrors;
    // An alternative without a matching lambda fails to compile, so a new error type needs its
    // message here. The visit also requires one return type from all the lambdas.
    return std::visit(Overloaded{
                          [](const SocketCreationFailed& e) {
                              return "socket() failed: errno " + std::to_string(e.errorNumber);
                          },
                          [](const PathTooLong& e) { return "Socket path too long: " + e.path; },
                          [](const BindFailed& e) {
                              return "bind() failed: errno " + std::to_string(e.errorNumber);
                          },
                          [](const ListenFailed& e) {
                              return "listen() failed: errno " + std::to_string(e.errorNumber);
                          },
                          [](const ConnectFailed& e) {
                              return "Cannot connect to Tindra daemon at " + e.path + " (errno " +
                                     std::to_string(e.errorNumber) + "). Is OrvaneApp running?";
                          },
                          [](const InvalidResponse&) {
                              // Wrapped in std::string because a bare literal would make this
                              // lambda return a pointer, unlike the others.
                              return std::string("Invalid JSON response from Tindra daemon");
                          },
                      },
                      error);
}

}  // namespace orvane
