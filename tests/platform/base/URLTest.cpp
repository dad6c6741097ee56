/*
 * Tests the URL type: building file addresses from paths, parsing absolute addresses, and reading
 * path components and extensions. Each file case goes from path to fileURL to absoluteString, then
 * back through parse, so percent-encoding and decoding must undo each other. parse returns an
 * empty optional for any text it refuses. The free pathExtension and lastPathComponent apply the
 * same rules to bare names and must work without a readable working folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <velk/base/Text.hpp>
#include <velk/base/URL.hpp>

#include "support/TempDir.hpp"

namespace velk::base {
namespace {

// Each case's text is the percent-encoded form of its path. A space becomes %20, '#' becomes %23,
// '?' becomes %3F and '%' itself becomes %25, so a literal '%' in a path never reads back as an
// escape; non-ASCII bytes are encoded byte by byte.
TEST(FileURL, ConvertsPathsToTextAndBack) {
    struct Case {
        const char* path;
        const char* text;
    };
    for (const Case& c : {Case{"/a b.txt", "file:///a%20b.txt"}, Case{"/tmp/ü#1?.m4a", "file:///tmp/%C3%BC%231%3F.m4a"},
                          Case{"/100%/x", "file:///100%25/x"}, Case{"/", "file:///"}}) {
        const URL url = URL::fileURL(c.path);
        EXPECT_EQ(url.absoluteString(), c.text);
        auto parsed = URL::parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_TRUE(parsed->isFileURL());
        EXPECT_EQ(parsed->path(), c.path);
        // Equality of the parsed and the built URL shows that parse yields the same value fileURL
        // made, not only the same text.
        EXPECT_EQ(*parsed, url);
    }
}

// A relative path is joined to the working folder of the moment fileURL is called.
TEST(FileURL, MakesARelativePathAbsolute) {
    EXPECT_EQ(URL::fileURL("x.txt").path(), (std::filesystem::current_path() / "x.txt").string());
}

TEST(ParseURL, SplitsHTTPAddresses) {
    // The scheme is lowercased, so "HTTPS" reads as "https", while path and query keep their
    // escapes; only lastPathComponent decodes them, giving "report v2.pdf".
    auto url = URL::parse("HTTPS://api.example.com:8443/v1/files/report%20v2.pdf?x=1&y=a%20b#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_TRUE(url->isHTTP());
    EXPECT_EQ(url->host(), "api.example.com");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/v1/files/report%20v2.pdf");
    EXPECT_EQ(url->query(), "x=1&y=a%20b");
    EXPECT_EQ(url->lastPathComponent(), "report v2.pdf");
    EXPECT_EQ(url->absoluteString(), "https://api.example.com:8443/v1/files/report%20v2.pdf?x=1&y=a%20b#top");

    // The brackets around an IPv6 host are stripped for host() but written back by absoluteString.
    // With nothing after the port, path() is empty rather than "/".
    auto loopback = URL::parse("http://[::1]:8080");
    ASSERT_TRUE(loopback);
    EXPECT_EQ(loopback->host(), "::1");
    EXPECT_EQ(loopback->port(), 8080);
    EXPECT_EQ(loopback->path(), "");
    EXPECT_EQ(loopback->absoluteString(), "http://[::1]:8080");

    auto plain = URL::parse("http://127.0.0.1/config");
    ASSERT_TRUE(plain);
    // A URL with no explicit port reports none, not the scheme's default.
    EXPECT_EQ(plain->port(), std::nullopt);
}

// Refused: no scheme, a scheme starting with a digit or holding a space, an empty host, a space in
// the host, a port past 65535 or holding a letter, an unclosed IPv6 bracket, and a bad percent
// escape in a file path.
TEST(ParseURL, RefusesTextsThatAreNotAbsoluteAddresses) {
    for (const char* text : {"", "no scheme here", "example.com/path", "/plain/path", "1http://h/", "http:///path",
                             "https://", "http://a b/", "http://h:99999/", "http://h:8o/", "http://[::1/",
                             "file:///bad%zz", "ht tp://h/"}) {
        EXPECT_EQ(URL::parse(text), std::nullopt) << text;
    }
}

// The extension is what follows the last dot of the last component. It is empty when that dot
// leads the name (".bashrc") or ends it ("a."). A trailing slash is dropped first, so "/dir.d/"
// gives "d", and the case of letters is kept ("MOV").
TEST(URLPath, ExtensionRule) {
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
    };
    for (const Case& c : {Case{"/x/archive.tar.gz", "archive.tar.gz", "gz"}, Case{"/home/.bashrc", ".bashrc", ""},
                          Case{"/a.", "a.", ""}, Case{"/dir.d/", "dir.d", "d"}, Case{"/x/noext", "noext", ""},
                          Case{"/", "/", ""}, Case{"/clip.MOV", "clip.MOV", "MOV"}}) {
        const URL url = URL::fileURL(c.path);
        EXPECT_EQ(url.lastPathComponent(), c.last) << c.path;
        EXPECT_EQ(url.pathExtension(), c.extension) << c.path;
        // The same rule on plain names, which need no folder at all.
        EXPECT_EQ(pathExtension(c.path + 1), c.extension) << c.path;
    }
}

// Deletes the working folder from under the process so that current_path throws; the name helpers
// and fileURL must still work. The previous folder is restored at the end.
TEST(URLPath, NamesNeedNoWorkingFolder) {
    const std::filesystem::path previous = std::filesystem::current_path();
    {
        // TempDir removes its folder when this scope closes, leaving the process in a folder that
        // no longer exists.
        testing::TempDir gone;
        std::filesystem::current_path(gone.path());
    }
    ASSERT_THROW(std::filesystem::current_path(), std::filesystem::filesystem_error) << "the working folder is gone";
    EXPECT_EQ(pathExtension("Report.pdf"), "pdf");
    EXPECT_EQ(lastPathComponent("docs/Report.pdf"), "Report.pdf");
    // Even a relative fileURL yields its extension here, so fileURL must not fail when the working
    // folder cannot be read.
    EXPECT_EQ(URL::fileURL("Report.pdf").pathExtension(), "pdf");
    EXPECT_EQ(URL::fileURL("/abs/Report.pdf").path(), "/abs/Report.pdf");
    std::filesystem::current_path(previous);
}

// appendingPathComponent adds a single slash whether or not the base ends in one. It keeps the
// component decoded in path() and encodes it in absoluteString. It gives an empty http path a
// leading slash and inserts before the query, so "?k=1" stays last.
TEST(URLPath, AppendingAComponentEncodesItWhereTheAddressNeedsIt) {
    EXPECT_EQ(URL::fileURL("/docs").appendingPathComponent("a b.jpg").path(), "/docs/a b.jpg");
    EXPECT_EQ(URL::fileURL("/docs/").appendingPathComponent("a b.jpg").absoluteString(), "file:///docs/a%20b.jpg");
    EXPECT_EQ(URL::parse("https://h")->appendingPathComponent("x y").absoluteString(), "https://h/x%20y");
    EXPECT_EQ(URL::parse("https://h/v1?k=1")->appendingPathComponent("z").absoluteString(), "https://h/v1/z?k=1");
}

}  // namespace
}  // namespace velk::base
