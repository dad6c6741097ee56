#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velk/base/Data.hpp>
#include <velk/base/Error.hpp>

namespace velk::net {

// The bytes of a request body, read piece by piece as the transfer sends them: from memory,
// or streamed from a file that is never loaded whole, or several of these one after another.
// A source keeps its read position, so one source feeds one task.
class BodySource {
public:
    static std::shared_ptr<BodySource> fromData(base::Data bytes);
    // Opens the file now; a file that cannot be opened or sized gives the error instead.
    static std::shared_ptr<BodySource> fromFile(const std::string& path, base::Error* error);
    // The parts' bytes in order (a form's text around a file), each read when the transfer gets to it.
    static std::shared_ptr<BodySource> joining(std::vector<std::shared_ptr<BodySource>> parts);

    ~BodySource();
    BodySource(const BodySource&) = delete;
    BodySource& operator=(const BodySource&) = delete;

    std::uint64_t size() const { return size_; }
    // Copies up to length bytes from the current offset; none on a read failure.
    std::optional<std::size_t> read(char* buffer, std::size_t length);
    bool seek(std::uint64_t offset);

private:
    BodySource() = default;

    std::optional<std::size_t> readParts(char* buffer, std::size_t length);

    base::Data bytes_;
    std::vector<std::shared_ptr<BodySource>> parts_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t offset_ = 0;
};

}  // namespace velk::net
