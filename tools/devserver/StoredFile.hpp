#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velk::devserver {

// A stored upload opened for reading. It keeps the file it opened even when its key is written again meanwhile
// (uploads are replaced by a rename, never rewritten in place).
class StoredFile {
public:
    using Writer = std::function<bool(const char* data, std::size_t length)>;

    // Takes the descriptor; none unless it is open on a regular file.
    static std::shared_ptr<StoredFile> adopt(int fd);
    ~StoredFile();
    StoredFile(const StoredFile&) = delete;
    StoredFile& operator=(const StoredFile&) = delete;

    std::uint64_t size() const { return size_; }
    // Hands the next piece (at most `length` bytes from `offset`) to the writer; false when reading or writing fails.
    bool send(std::uint64_t offset, std::uint64_t length, const Writer& write);

private:
    StoredFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    int fd_;
    std::uint64_t size_;
    std::vector<char> buffer_;
};

}  // namespace velk::devserver
