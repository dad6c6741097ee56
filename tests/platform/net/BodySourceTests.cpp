/*
 * Tests a streaming request body built from files and in-memory data. It checks three things:
 * paths that are not regular files are refused, joined parts read back in order at any read size
 * and after a seek, and a file that shrinks makes the read fail. The fixture writes each file into
 * a temporary directory before opening it. readAll seeks first and then reads until a zero-length
 * read, so each check sees the whole stream from one offset.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <velk/net/BodySource.hpp>
#include "support/TempDir.hpp"

namespace velk::net {
namespace {

class BodySourceTest : public ::testing::Test {
protected:
    std::shared_ptr<BodySource> file(const std::string& name, const std::string& bytes) {
        // The temporary ofstream is flushed and closed at the end of this statement, so fromFile
        // sees the full contents.
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
        base::Error error;
        auto source = BodySource::fromFile(dir.file(name), &error);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value; a null source still fails the test and prints why.
        EXPECT_TRUE(source) << error.description;
        return source;
    }

    // Everything the source gives from `from` on, read `step` bytes at a time; none when a read fails.
    static std::optional<std::string> readAll(BodySource& source, std::size_t step, std::uint64_t from = 0) {
        std::string all;
        std::string buffer(step, '\0');
        // Seeking first lets one joined source be read from scratch on every call.
        if (!source.seek(from)) return std::nullopt;
        while (true) {
            auto got = source.read(buffer.data(), step);
            if (!got) return std::nullopt;
            // Only a zero-byte read ends the loop; a short nonzero read is appended and reading
            // goes on.
            if (*got == 0) return all;
            all.append(buffer.data(), *got);
        }
    }

    testing::TempDir dir;
};

TEST_F(BodySourceTest, APipeOrDeviceIsRefusedWithoutBeingOpened) {
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO, a character device and a directory; opening the FIFO for reading would block with no
    // writer and hang the test.
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.path()}) {
        SCOPED_TRACE(path);
        base::Error error;
        EXPECT_EQ(BodySource::fromFile(path, &error), nullptr);
        // Each error must name the path it refused.
        EXPECT_NE(error.description.find(path), std::string::npos);
    }
}

TEST_F(BodySourceTest, JoinedPartsReadInOrderWhateverTheReadSizeAndAfterASeek) {
    auto joined = BodySource::joining({BodySource::fromData("--B\r\n"), file("a.bin", std::string("fi\0le", 5)),
                                       BodySource::fromData(""), file("empty.bin", ""), BodySource::fromData("\r\n--B--")});
    // 17 bytes: 5 of boundary, 5 of file with an embedded NUL, 7 of trailer; the empty data and
    // the empty file add nothing.
    const std::string expected = std::string("--B\r\nfi\0le\r\n--B--", 17);
    ASSERT_EQ(joined->size(), expected.size());
    // Steps 1, 3 and 6 end reads inside parts, step 5 ends the first read exactly on the first
    // part's end, and 64 KiB asks for more than the whole body.
    for (std::size_t step : {1u, 3u, 5u, 6u, 64u * 1024}) {
        EXPECT_EQ(readAll(*joined, step), expected) << "step " << step;
    }
    // curl rewinds to resend on a redirect, and may resume part-way.
    EXPECT_EQ(readAll(*joined, 4, 7), expected.substr(7));
    // Offset 18 lies beyond the 17-byte body, so the seek is refused.
    EXPECT_FALSE(joined->seek(expected.size() + 1));
}

TEST_F(BodySourceTest, AFileThatShrinksWhileItIsSentFailsTheReadInsteadOfSendingShort) {
    auto joined = BodySource::joining({BodySource::fromData("head"), file("b.bin", std::string(1000, 'x')),
                                       BodySource::fromData("tail")});
    // The file is cut to 10 of its 1000 bytes after the source was made from it, so 990 bytes of
    // the expected body no longer exist.
    std::filesystem::resize_file(dir.file("b.bin"), 10);
    EXPECT_EQ(readAll(*joined, 4096), std::nullopt);
}

}  // namespace
}  // namespace velk::net
