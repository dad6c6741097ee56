#pragma once
#include <cstddef>
#include <string>

namespace velk::devserver {

// A body being received into the store's "incoming" folder: a file this server created (never one found in its
// place), removed when dropped unless the store moved it under its key.
class IncomingFile {
public:
    IncomingFile(int folder, std::string name, int fd) : folder_(folder), name_(std::move(name)), fd_(fd) {}
    ~IncomingFile();
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    // Appends the bytes; once a write fails (a full disk), every later one fails too, and failure() says why.
    bool write(const char* data, std::size_t length);
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // Makes the bytes survive a crash of the machine; false (with failure()) when they cannot be.
    bool sync();

    int folder() const { return folder_; }
    const std::string& name() const { return name_; }
    // It lies under its key now: nothing is left behind to remove.
    void markMoved() { moved_ = true; }

private:
    void fail(int code);

    int folder_;  // the store's, open as long as the store
    std::string name_;
    int fd_;
    bool moved_ = false;
    std::string failure_;
};

}  // namespace velk::devserver
