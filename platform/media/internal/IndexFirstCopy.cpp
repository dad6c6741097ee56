/*
 * Rewrites an MP4 so that its moov box comes before the media. readBoxes lists the top-level boxes
 * and checks that they cover the file exactly. copyWithIndexFirst then sorts them into a leading
 * ftyp, the moov, and the remaining boxes in their original order, and Layout records where each
 * of those boxes will start in the copy. patchOffsets walks the moov in memory and rewrites each
 * stco and co64 entry through that map, before anything is written. A write that fails removes the
 * output.
 */
#include <velk/media/internal/IndexFirstCopy.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include <velk/media/MediaError.hpp>
#include <velk/media/internal/Files.hpp>

namespace velk::media::internal {

namespace {

// A top-level box: its four-letter type, null-terminated by the fifth byte, its offset in the
// file, and its whole size including the header.
struct Box {
    char type[5] = {};
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

std::uint32_t read32(const unsigned char* p) {
    // Big-endian, as MP4 stores its numbers.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint64_t read64(const unsigned char* p) {
    return std::uint64_t(read32(p)) << 32 | read32(p + 4);
}

void write32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

void write64(unsigned char* p, std::uint64_t v) {
    write32(p, static_cast<std::uint32_t>(v >> 32));
    write32(p + 4, static_cast<std::uint32_t>(v));
}

bool failWith(base::Error* error, const std::string& text) {
    if (error) *error = mediaError(MediaErrorCode::writeFailed, text);
    return false;
}

// The top-level boxes of the file; false when they do not tile it.
bool readBoxes(std::ifstream& in, std::uint64_t fileSize, std::vector<Box>& boxes) {
    for (std::uint64_t offset = 0; offset < fileSize;) {
        unsigned char header[16];
        in.seekg(static_cast<std::streamoff>(offset));
        // A header is 8 bytes: a 32-bit size followed by the type.
        if (!in.read(reinterpret_cast<char*>(header), 8)) return false;
        Box box;
        std::memcpy(box.type, header + 4, 4);
        box.offset = offset;
        box.size = read32(header);
        // Size 1 means a 64-bit size follows the type, which makes the header 16 bytes.
        if (box.size == 1) {
            if (!in.read(reinterpret_cast<char*>(header + 8), 8)) return false;
            box.size = read64(header + 8);
        } else if (box.size == 0) {
            box.size = fileSize - offset;  // runs to the end of the file
        }
        // offset is below fileSize here, so the subtraction cannot wrap. A size smaller than a
        // header, or one running past the end, fails.
        if (box.size < 8 || box.size > fileSize - offset) return false;
        boxes.push_back(box);
        offset += box.size;
    }
    return true;
}

// Where a byte of the original file lands in the copy.
struct Layout {
    std::vector<Box> moved;            // original boxes, in copy order, after the index
    std::vector<std::uint64_t> starts; // their offsets in the copy

    // Searches the moved boxes in turn, and an offset inside a box keeps its distance from the
    // box's start. Example: a box at 32 of size 1000, placed at 500 in the copy, maps offset 100
    // to 568. An offset in a front box, a dropped box or the moov finds no box and fails.
    bool translate(std::uint64_t offset, std::uint64_t& result) const {
        for (std::size_t i = 0; i < moved.size(); ++i) {
            if (offset >= moved[i].offset && offset < moved[i].offset + moved[i].size) {
                result = offset - moved[i].offset + starts[i];
                return true;
            }
        }
        return false;
    }
};

// Rewrites every chunk offset table inside the index (recursing through container boxes).
bool patchOffsets(unsigned char* data, std::uint64_t size, const Layout& layout) {
    static const char* const kContainers[] = {"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf", "udta"};
    // data is the payload of one box, or the whole moov at the top level. Its children must tile
    // it, and each size is checked against what remains.
    for (std::uint64_t at = 0; at + 8 <= size;) {
        unsigned char* box = data + at;
        std::uint64_t boxSize = read32(box);
        std::uint64_t header = 8;
        if (boxSize == 1) {
            if (at + 16 > size) return false;
            boxSize = read64(box + 8);
            header = 16;
        }
        if (boxSize < header || boxSize > size - at) return false;
        const bool chunkOffsets32 = std::memcmp(box + 4, "stco", 4) == 0;
        const bool chunkOffsets64 = std::memcmp(box + 4, "co64", 4) == 0;
        if (chunkOffsets32 || chunkOffsets64) {
            if (boxSize < header + 8) return false;
            // After the header, 4 bytes of version and flags come before the entry count.
            const std::uint32_t count = read32(box + header + 4);
            const std::uint64_t entry = chunkOffsets32 ? 4 : 8;
            // count is 32-bit and entry is at most 8, so the product cannot overflow 64 bits.
            if (header + 8 + count * entry > boxSize) return false;
            unsigned char* table = box + header + 8;
            for (std::uint32_t i = 0; i < count; ++i) {
                unsigned char* slot = table + i * entry;
                std::uint64_t moved;
                if (!layout.translate(chunkOffsets32 ? read32(slot) : read64(slot), moved)) return false;
                if (chunkOffsets32) {
                    // An stco entry that would pass the 32-bit range after moving cannot be
                    // stored, so the copy is refused.
                    if (moved > std::numeric_limits<std::uint32_t>::max()) return false;
                    write32(slot, static_cast<std::uint32_t>(moved));
                } else {
                    write64(slot, moved);
                }
            }
        } else {
            // Only the listed container types are descended into. Other boxes are left untouched.
            for (const char* container : kContainers) {
                if (std::memcmp(box + 4, container, 4) == 0 &&
                    !patchOffsets(box + header, boxSize - header, layout)) {
                    return false;
                }
            }
        }
        at += boxSize;
    }
    return true;
}

}  // namespace

bool copyWithIndexFirst(const std::string& input, const std::string& output, base::Error* error) {
    // Opened at the end, so tellg gives the file size.
    std::ifstream in(input, std::ios::binary | std::ios::ate);
    if (!in) return failWith(error, "Could not read " + input);
    const auto fileSize = static_cast<std::uint64_t>(in.tellg());
    std::vector<Box> boxes;
    if (!readBoxes(in, fileSize, boxes)) return failWith(error, input + " is not an MP4 file");

    const Box* index = nullptr;
    Layout layout;
    std::vector<Box> front;  // the file-type box and anything else that came before the media
    for (const Box& box : boxes) {
        const std::string type(box.type);
        if (type == "moov") {
            index = &box;
        } else if (type == "free" || type == "skip") {
            continue;
        } else if (type == "ftyp" && layout.moved.empty() && front.empty()) {
            front.push_back(box);
        } else {
            layout.moved.push_back(box);
        }
    }
    if (!index) return failWith(error, input + " has no index");

    std::vector<unsigned char> moov(index->size);
    in.seekg(static_cast<std::streamoff>(index->offset));
    if (!in.read(reinterpret_cast<char*>(moov.data()), static_cast<std::streamsize>(moov.size()))) {
        return failWith(error, "Could not read " + input);
    }
    // Patching does not change the moov's size. The moved boxes therefore start after the front
    // boxes and the moov, in that order.
    std::uint64_t next = index->size;
    for (const Box& box : front) next += box.size;
    for (const Box& box : layout.moved) {
        layout.starts.push_back(next);
        next += box.size;
    }
    if (!patchOffsets(moov.data(), moov.size(), layout)) return failWith(error, "Could not move the index of " + input);

    std::ofstream out;
    // The stream is opened only when createPrivateFile reports success, and truncation replaces
    // any content.
    if (createPrivateFile(output)) out.open(output, std::ios::binary | std::ios::trunc);
    if (!out.is_open() || !out) return failWith(error, "Could not create " + output);
    // Copies through a 1 MiB buffer.
    std::vector<char> chunk(1 << 20);
    const auto copyBox = [&](const Box& box) {
        in.seekg(static_cast<std::streamoff>(box.offset));
        for (std::uint64_t left = box.size; left > 0;) {
            const auto count = static_cast<std::streamsize>(std::min<std::uint64_t>(left, chunk.size()));
            if (!in.read(chunk.data(), count) || !out.write(chunk.data(), count)) return false;
            left -= static_cast<std::uint64_t>(count);
        }
        return true;
    };
    bool written = true;
    // Once a step fails, && skips every later copy.
    for (const Box& box : front) written = written && copyBox(box);
    written = written && out.write(reinterpret_cast<const char*>(moov.data()), static_cast<std::streamsize>(moov.size()));
    for (const Box& box : layout.moved) written = written && copyBox(box);
    // close flushes, so the stream's state afterwards covers the last writes too.
    out.close();
    if (!written || !out) {
        // A partial copy is deleted rather than left behind.
        std::remove(output.c_str());
        return failWith(error, "Could not write " + output);
    }
    return true;
}

}  // namespace velk::media::internal
