#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velk::testing {

// A plain connection to the server, for what no HTTP client sends: a body cut short, or nothing at all.
class RawConnection {
public:
    // From `from` (any 127.x.y.z) when given, else from 127.0.0.1.
    explicit RawConnection(int port, const char* from = nullptr);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    void send(const std::string& bytes);
    void finishSending();
    // Reads until the server closes the connection; none when it did not within the guard time.
    std::optional<std::string> readToEnd();
    // The same, a piece at a time, for a reply too large to keep.
    bool readToEnd(const std::function<void(std::string_view)>& take);
    // True once the server has sent something or closed; waits at most `milliseconds` for that.
    bool heardWithin(int milliseconds);
    // True once the server has closed the connection (or cut it); waits at most `milliseconds` for that.
    bool closedWithin(int milliseconds);

private:
    int fd_;
    bool connected_ = false;
};

}  // namespace velk::testing
