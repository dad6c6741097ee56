/*
 * Tells whether a file could be created at a path, by checking its parent folder.
 */
#include <velk/media/internal/Files.hpp>

#include <unistd.h>

#include <velk/base/FileManager.hpp>
#include <velk/media/MediaError.hpp>

namespace velk::media::internal {

bool folderAcceptsFile(const std::string& path, base::Error* error) {
    const auto slash = path.find_last_of('/');
    // The folder of "movie.mp4" is ".", of "/movie.mp4" it is "/", and of "a/b.mp4" it is "a".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    bool isDirectory = false;
    if (base::FileManager::defaultManager().fileExists(folder, &isDirectory) && isDirectory &&
        access(folder.c_str(), W_OK) == 0) {
        return true;
    }
    if (error) *error = mediaError(MediaErrorCode::cannotCreateFile, "Cannot create a file in " + folder);
    return false;
}

}  // namespace velk::media::internal
