#pragma once
#include <httplib.h>

namespace velk::devserver {

// The HTTP library's server, fed only by the tap: it listens on no port, so nothing reaches it past the tap's
// limits, and a request the tap passes on never queues behind others to be accepted.
class InnerServer : public httplib::Server {
public:
    InnerServer();
    ~InnerServer() override;
    InnerServer(const InnerServer&) = delete;
    InnerServer& operator=(const InnerServer&) = delete;

    // Serves the one request on the tap's end of a socket pair, then closes it.
    void serve(int fd, int key);
};

}  // namespace velk::devserver
