#pragma once
#include <httplib.h>

#include <string>

namespace velk::devserver {

// The HTTP library's view of one connection the tap passed on: its end of a socket pair, known by the tap's key,
// which stands in for the client's port.
class InnerStream : public httplib::Stream {
public:
    InnerStream(int fd, int key, int timeoutSeconds) : fd_(fd), key_(key), timeoutMilliseconds_(timeoutSeconds * 1000) {}

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

private:
    bool ready(short events) const;

    int fd_;
    int key_;
    int timeoutMilliseconds_;
};

}  // namespace velk::devserver
