#pragma once
#include <string>

namespace velk::devserver {

// Cuts one accepted connection (found by its two ends) without a reply, as a failing server would.
// httplib keeps the socket to itself, so the connection is found among the process's descriptors.
bool dropConnection(int localPort, const std::string& remoteAddress, int remotePort);

}  // namespace velk::devserver
