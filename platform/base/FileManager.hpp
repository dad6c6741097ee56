#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Data.hpp>
#include <velk/base/Error.hpp>
#include <velk/base/Export.hpp>

namespace velk::base {

// A read-only memory map of a whole file (large uploads are sent from it without copying).
class MappedFile {
public:
    static std::shared_ptr<MappedFile> open(const std::string& path, Error* error = nullptr);
    ~MappedFile();
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_, size_}; }

private:
    MappedFile() = default;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

class VELK_EXPORT FileManager {
public:
    // What the agent writes is its user's: their e-mail, pictures and recordings of their screen.
    static constexpr unsigned kPrivateFileMode = 0600;
    static constexpr unsigned kPrivateFolderMode = 0700;

    static FileManager& defaultManager();

    // ${XDG_DATA_HOME:-~/.local/share}/<application id>/Documents unless set; created on first use. Absolute and
    // normal (base::absolutePath), a relative one taken against the working folder when it is set or first made.
    std::string documentsDirectory();
    // An empty path goes back to the default folder.
    void setDocumentsDirectory(std::string path);

    bool fileExists(const std::string& path, bool* isDirectory = nullptr) const;
    bool removeItem(const std::string& path, Error* error = nullptr);
    // New folders are private (kPrivateFolderMode); folders already there are left as they are.
    bool createDirectory(const std::string& path, bool withIntermediates, Error* error = nullptr);
    std::optional<std::uint64_t> fileSize(const std::string& path, Error* error = nullptr) const;
    // The size of a regular file, found without opening it; none for a missing file, a folder, a FIFO or a device.
    std::optional<std::uint64_t> regularFileSize(const std::string& path, Error* error = nullptr) const;
    std::optional<Data> contents(const std::string& path, Error* error = nullptr) const;
    // Replaces the file atomically (temporary file, fsync, rename).
    bool write(const std::string& path, std::string_view bytes, Error* error = nullptr);
    bool copyItem(const std::string& from, const std::string& to, Error* error = nullptr);
    bool moveItem(const std::string& from, const std::string& to, Error* error = nullptr);
    std::vector<std::string> contentsOfDirectory(const std::string& path) const;
    std::string temporaryDirectory() const;

private:
    std::string documents_;
};

}  // namespace velk::base
