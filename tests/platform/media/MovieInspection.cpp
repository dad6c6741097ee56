/*
 * Inspects a written movie for the tests: the media layer's probe decodes it for duration and
 * track details, and a walk over the top-level boxes finds whether the index box comes before the
 * media box. A file that the probe cannot read returns the default result with readable false,
 * without walking its boxes.
 */
#include "MovieInspection.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace velk::testing {

namespace {

// Top-level boxes in file order: is the index ahead of the media?
bool indexBeforeMedia(const std::string& path) {
    // The file closes on every return through fclose.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    long moov = -1, mdat = -1;
    for (long offset = 0;;) {
        unsigned char header[16];
        if (std::fseek(file.get(), offset, SEEK_SET) != 0 || std::fread(header, 1, 8, file.get()) != 8) break;
        // Each box starts with a 4-byte big-endian size and a 4-byte type.
        std::uint64_t size = (std::uint64_t(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        // A size of 1 means the real size follows as 8 more big-endian bytes after the type.
        if (size == 1) {
            if (std::fread(header + 8, 1, 8, file.get()) != 8) break;
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | header[i];
        }
        if (std::memcmp(header + 4, "moov", 4) == 0) moov = offset;
        if (std::memcmp(header + 4, "mdat", 4) == 0) mdat = offset;
        // Sizes below 8, including 0, end the walk, since adding them could never reach the next
        // box.
        if (size < 8) break;
        offset += static_cast<long>(size);
    }
    // Both boxes must be found, so a file missing either counts as not indexed at the front.
    return moov >= 0 && mdat >= 0 && moov < mdat;
}

}  // namespace

MovieInspection inspectMovie(const std::string& path) {
    MovieInspection result;
    const auto probe = media::MediaProbe::decode(path);
    // An unreadable file keeps every default: not readable, no tracks, index not at the front.
    if (!probe) return result;
    result.readable = true;
    result.duration = probe->duration;
    result.indexAtFront = indexBeforeMedia(path);
    result.video = probe->video;
    result.audio = probe->audio;
    return result;
}

}  // namespace velk::testing
