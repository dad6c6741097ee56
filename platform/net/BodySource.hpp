#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <velk/base/Data.hpp>
#include <velk/base/Error.hpp>

namespace velk::net {

// The bytes of a request body, read piece by piece as the transfer sends them: from memory,
// or streamed from a file that is never loaded whole.
class BodySource {
public:
    static std::shared_ptr<BodySource> fromData(base::Data bytes);
    // Opens the file now; a file that cannot be opened or sized gives the error instead.
    static std::shared_ptr<BodySource> fromFile(const std::string& path, base::Error* error);

    ~BodySource();
    BodySource(const BodySource&) = delete;
    BodySource& operator=(const BodySource&) = delete;

    std::uint64_t size() const { return size_; }
    // Copies up to length bytes from the current offset; none on a read failure.
    std::optional<std::size_t> read(char* buffer, std::size_t length);
    bool seek(std::uint64_t offset);

private:
    BodySource() = default;

    base::Data bytes_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t offset_ = 0;
};

}  // namespace velk::net
