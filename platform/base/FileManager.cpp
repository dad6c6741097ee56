#include <velk/base/FileManager.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <velk/base/Directories.hpp>
#include <velk/base/ProcessInfo.hpp>

namespace velk::base {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileDomain = "velk.base.FileManager";

bool fail(Error* error, int code, const std::string& what, const std::string& path) {
    if (error) *error = Error{kFileDomain, code, what + " \"" + path + "\": " + std::strerror(code)};
    return false;
}

bool fail(Error* error, const std::error_code& code, const std::string& what, const std::string& path) {
    return fail(error, code.value(), what, path);
}

// Closes a descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the result (a failed close can mean lost data).
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The size of a regular file, by its path alone.
std::optional<std::uint64_t> regularFile(const std::string& path, Error* error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        fail(error, errno, "Could not open", path);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        if (error) {
            const int code = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            *error = Error{kFileDomain, code, "\"" + path + "\" is not a file that can be read: it is a " +
                                                  (S_ISDIR(info.st_mode) ? "folder" : "pipe, socket or device")};
        }
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

std::shared_ptr<MappedFile> MappedFile::open(const std::string& path, Error* error) {
    // The kind is checked before the open: opening a FIFO waits for a writer, and a device may act on it.
    if (!regularFile(path, error)) return nullptr;
    // Without waiting, should a FIFO have taken the file's place since; the check below refuses it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        fail(error, errno, "Could not open", path);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        fail(error, errno, "Could not read the attributes of", path);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        fail(error, S_ISDIR(info.st_mode) ? EISDIR : EINVAL, "Could not map", path);
        return nullptr;
    }
    std::shared_ptr<MappedFile> file(new MappedFile());
    file->size_ = static_cast<std::size_t>(info.st_size);
    if (file->size_ == 0) {
        file->data_ = "";  // mmap refuses an empty length
        return file;
    }
    void* mapped = ::mmap(nullptr, file->size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapped == MAP_FAILED) {
        file->size_ = 0;
        fail(error, errno, "Could not map", path);
        return nullptr;
    }
    file->data_ = static_cast<const char*>(mapped);
    return file;
}

MappedFile::~MappedFile() {
    if (size_ > 0) ::munmap(const_cast<char*>(data_), size_);
}

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

std::string FileManager::documentsDirectory() {
    if (documents_.empty()) documents_ = applicationDirectory("XDG_DATA_HOME", ".local/share") + "/Documents";
    createDirectory(documents_, true);  // a folder that cannot be made shows up as errors on the files written there
    return documents_;
}

void FileManager::setDocumentsDirectory(std::string path) {
    // Against the working folder of now: the captures' paths, made from it and compared, keep one spelling.
    documents_ = absolutePath(path);
}

bool FileManager::fileExists(const std::string& path, bool* isDirectory) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

bool FileManager::removeItem(const std::string& path, Error* error) {
    std::error_code code;
    if (!fs::exists(fs::symlink_status(path, code))) return fail(error, ENOENT, "Could not remove", path);
    fs::remove_all(path, code);
    return code ? fail(error, code, "Could not remove", path) : true;
}

bool FileManager::createDirectory(const std::string& path, bool withIntermediates, Error* error) {
    if (!withIntermediates) {
        if (::mkdir(path.c_str(), kPrivateFolderMode) != 0) return fail(error, errno, "Could not create the folder", path);
        return true;
    }
    // Each folder made here, the intermediate ones too, is private; folders already there keep their mode.
    fs::path made;
    for (const fs::path& part : fs::path(path)) {
        made /= part;
        if (::mkdir(made.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
            return fail(error, errno, "Could not create the folder", path);
        }
    }
    bool isDirectory = false;
    if (!fileExists(path, &isDirectory) || !isDirectory) return fail(error, EEXIST, "Could not create the folder", path);
    return true;
}

std::optional<std::uint64_t> FileManager::fileSize(const std::string& path, Error* error) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        fail(error, errno, "Could not read the size of", path);
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::uint64_t> FileManager::regularFileSize(const std::string& path, Error* error) const {
    return regularFile(path, error);
}

std::optional<Data> FileManager::contents(const std::string& path, Error* error) const {
    auto mapped = MappedFile::open(path, error);
    if (!mapped) return std::nullopt;
    return Data(mapped->view());
}

bool FileManager::write(const std::string& path, std::string_view bytes, Error* error) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // A hidden sibling, so the rename stays on one file system.
    std::string temporary = folder.string();
    temporary += "/.";
    temporary += target.filename().string();
    temporary += ".XXXXXX";
    FileDescriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0) return fail(error, errno, "Could not write", path);
    // Keeps the mode of the file being replaced; a new file is the user's alone (an e-mail, a picture of the screen).
    struct stat previous {};
    ::fchmod(fd.get(), ::stat(path.c_str(), &previous) == 0 ? previous.st_mode & 07777 : kPrivateFileMode);
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close()) {
        int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, code, "Could not write", path);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        return fail(error, code, "Could not write", path);
    }
    // The rename itself is made durable by syncing the folder.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0) ::fsync(directory.get());
    return true;
}

bool FileManager::copyItem(const std::string& from, const std::string& to, Error* error) {
    std::error_code code;
    if (fs::exists(fs::symlink_status(to, code))) return fail(error, EEXIST, "Could not copy to", to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    return code ? fail(error, code, "Could not copy", from) : true;
}

bool FileManager::moveItem(const std::string& from, const std::string& to, Error* error) {
    std::error_code code;
    if (fs::exists(fs::symlink_status(to, code))) return fail(error, EEXIST, "Could not move to", to);
    fs::rename(from, to, code);
    if (code == std::errc::cross_device_link) {
        // Another file system: copy, then remove the original.
        return copyItem(from, to, error) && removeItem(from, error);
    }
    return code ? fail(error, code, "Could not move", from) : true;
}

std::vector<std::string> FileManager::contentsOfDirectory(const std::string& path) const {
    std::vector<std::string> names;
    std::error_code code;
    for (fs::directory_iterator it(path, code), end; !code && it != end; it.increment(code)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string FileManager::temporaryDirectory() const {
    const char* value = std::getenv("TMPDIR");
    return value && value[0] == '/' ? absolutePath(value) : "/tmp";
}

}  // namespace velk::base
