/*
 * Checks FileManager's file handling: whole-file writes and reads including embedded NUL bytes,
 * memory mapping, and errors that carry an errno code and a message naming the path. Further tests
 * cover refusal of pipes and devices, private permissions on anything it creates, making and
 * removing folders, and copies and moves that never overwrite. The last tests check that the
 * documents and temporary folders are resolved to absolute, normalized paths. Each test works
 * inside its own fresh TempDir.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include <velk/base/FileManager.hpp>
#include <velk/base/ProcessInfo.hpp>
#include "support/EnvironmentVariable.hpp"
#include "support/TempDir.hpp"
#include "support/WorkingDirectory.hpp"

namespace velk::base {
namespace {

class FileManagerTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    // Most tests use the shared manager; those that set up a documents folder make a local
    // FileManager so the shared one is left untouched.
    FileManager& files = FileManager::defaultManager();
};

TEST_F(FileManagerTest, WritesReplacingAndReadsBack) {
    const std::string path = dir.file("note.txt");
    ASSERT_TRUE(files.write(path, "first version"));
    // The second write replaces the first and keeps all 12 bytes, including the NUL, so lengths
    // are taken from the string and not from a terminator.
    ASSERT_TRUE(files.write(path, std::string("second\0bytes", 12)));
    EXPECT_EQ(files.contents(path), std::string("second\0bytes", 12));
    EXPECT_EQ(files.fileSize(path), 12u);
    bool isDirectory = true;
    // fileExists also writes the entry's kind into isDirectory, which starts as true here to show
    // it really is overwritten.
    EXPECT_TRUE(files.fileExists(path, &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_EQ(files.contentsOfDirectory(dir.path()), std::vector<std::string>{"note.txt"});

    auto mapped = MappedFile::open(path);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->view(), std::string_view("second\0bytes", 12));
    ASSERT_TRUE(files.write(dir.file("empty"), ""));
    // An empty file maps to a size of 0 instead of making open fail.
    EXPECT_EQ(MappedFile::open(dir.file("empty"))->size(), 0u);
}

TEST_F(FileManagerTest, FailuresNameThePathAndTheCause) {
    const std::string missing = dir.file("missing.bin");
    Error error;
    EXPECT_EQ(files.fileSize(missing, &error), std::nullopt);
    EXPECT_EQ(error.code, ENOENT);
    // The description names both the path and the system's own text for the errno value.
    EXPECT_NE(error.description.find(missing), std::string::npos);
    EXPECT_NE(error.description.find("No such file"), std::string::npos);

    EXPECT_EQ(files.contents(missing), std::nullopt);
    EXPECT_FALSE(files.removeItem(missing, &error));
    EXPECT_FALSE(files.write(dir.file("no/such/folder/f"), "x", &error));
    EXPECT_EQ(error.code, ENOENT);
    // Clearing the error shows that EISDIR comes from mapping the folder and not from the earlier
    // failure.
    error = {};
    EXPECT_EQ(MappedFile::open(dir.path(), &error), nullptr);
    EXPECT_EQ(error.code, EISDIR);
}

// A pipe or device is refused by its kind, without being opened: opening a FIFO would wait for a writer
// for ever, and reading /dev/zero would never end.
TEST_F(FileManagerTest, OnlyRegularFilesAreReadAndAPipeIsNeverOpened) {
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO and two character devices all fail with EINVAL, and regularFileSize refuses them as
    // well.
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        Error error;
        EXPECT_EQ(files.contents(path, &error), std::nullopt);
        EXPECT_EQ(error.code, EINVAL);
        EXPECT_NE(error.description.find("is not a file that can be read"), std::string::npos);
        EXPECT_EQ(MappedFile::open(path), nullptr);
        EXPECT_EQ(files.regularFileSize(path), std::nullopt);
    }
    ASSERT_TRUE(files.write(dir.file("plain"), "12345"));
    EXPECT_EQ(files.regularFileSize(dir.file("plain")), 5u);
}

// New files and folders are private whatever the umask; a file being replaced keeps the mode someone gave it.
TEST_F(FileManagerTest, NewFilesAndFoldersAreTheOwnersAlone) {
    const auto mode = [](const std::string& path) {
        struct stat info {};
        // When stat fails, 01000 is returned; no expected mode matches it, so a missing path fails
        // its check.
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000u;
    };
    // With the umask at 0, any narrowing of the modes must come from FileManager. The old umask is
    // restored before any assertion runs.
    const mode_t previous = ::umask(0);
    const bool made = files.createDirectory(dir.file("a/b/c"), true) && files.write(dir.file("a/b/c/shot.jpg"), "jpeg") &&
                      files.write(dir.file("shared.txt"), "x") && ::chmod(dir.file("shared.txt").c_str(), 0644) == 0 &&
                      files.write(dir.file("shared.txt"), "y") && files.createDirectory(dir.file("single"), false);
    ::umask(previous);
    ASSERT_TRUE(made);
    for (const char* folder : {"a", "a/b", "a/b/c", "single"}) EXPECT_EQ(mode(dir.file(folder)), 0700u) << folder;
    EXPECT_EQ(mode(dir.file("a/b/c/shot.jpg")), 0600u);
    // The file that was made public with chmod and then rewritten keeps 0644, so a rewrite does
    // not reset the mode.
    EXPECT_EQ(mode(dir.file("shared.txt")), 0644u);
}

TEST_F(FileManagerTest, CreatesAndRemovesFolders) {
    const std::string nested = dir.file("a/b/c");
    // Without intermediates, the call fails while the parent folders are missing.
    EXPECT_FALSE(files.createDirectory(nested, false));
    ASSERT_TRUE(files.createDirectory(nested, true));
    EXPECT_TRUE(files.createDirectory(nested, true));  // already there is fine with intermediates
    bool isDirectory = false;
    EXPECT_TRUE(files.fileExists(nested, &isDirectory));
    EXPECT_TRUE(isDirectory);
    ASSERT_TRUE(files.write(nested + "/f", "x"));
    // Removing "a" takes its whole non-empty tree with it.
    EXPECT_TRUE(files.removeItem(dir.file("a")));
    EXPECT_FALSE(files.fileExists(dir.file("a")));
}

TEST_F(FileManagerTest, CopiesAndMovesWithoutOverwriting) {
    ASSERT_TRUE(files.write(dir.file("src"), "payload"));
    ASSERT_TRUE(files.write(dir.file("taken"), "other"));
    // Copying or moving onto an existing name fails and leaves that file's contents unchanged.
    EXPECT_FALSE(files.copyItem(dir.file("src"), dir.file("taken")));
    EXPECT_FALSE(files.moveItem(dir.file("src"), dir.file("taken")));
    EXPECT_EQ(files.contents(dir.file("taken")), "other");

    ASSERT_TRUE(files.copyItem(dir.file("src"), dir.file("copy")));
    ASSERT_TRUE(files.moveItem(dir.file("src"), dir.file("moved")));
    EXPECT_FALSE(files.fileExists(dir.file("src")));
    EXPECT_EQ(files.contents(dir.file("copy")), "payload");
    EXPECT_EQ(files.contents(dir.file("moved")), "payload");
    // The source is gone after the move, and the listing holds exactly the three names, in this
    // order.
    EXPECT_EQ(files.contentsOfDirectory(dir.path()), (std::vector<std::string>{"copy", "moved", "taken"}));
}

TEST_F(FileManagerTest, DocumentsFolderIsCreatedOnFirstUse) {
    FileManager manager;
    // Setting the folder is enough for it to exist by the time it is read back.
    manager.setDocumentsDirectory(dir.file("Documents"));
    EXPECT_EQ(manager.documentsDirectory(), dir.file("Documents"));
    EXPECT_TRUE(manager.fileExists(dir.file("Documents")));
}

// Kept absolute and normal, taken against the working folder when it is given: every path made from it has one
// spelling, and a host that changes folder afterwards does not move it.
TEST_F(FileManagerTest, TheDocumentsFolderIsKeptAbsoluteAndNormal) {
    const testing::TempDir elsewhere;
    testing::WorkingDirectory inside(dir.path());
    const std::string here = std::filesystem::current_path().string();  // as the system spells it
    struct Case {
        std::string given;
        std::string kept;
    };
    const Case cases[] = {
        {"Documents", here + "/Documents"},
        {"./Documents", here + "/Documents"},
        {"a/../Documents", here + "/Documents"},
        {"Documents/", here + "/Documents"},
        {"a//b/./Documents", here + "/a/b/Documents"},
        {here + "/Documents", here + "/Documents"},
        {here + "//a/../Documents/", here + "/Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // The folder is set while the working folder is here and read back after moving elsewhere,
        // which shows it was resolved when it was set. The cases collapse "." and "..", repeated
        // slashes and a trailing slash, even for the missing "a".
        inside.change(here);
        FileManager manager;
        manager.setDocumentsDirectory(c.given);
        inside.change(elsewhere.path());
        EXPECT_EQ(manager.documentsDirectory(), c.kept);
        EXPECT_TRUE(manager.fileExists(c.kept));
    }
}

// Made from the environment the first time it is asked for: a relative XDG_DATA_HOME is ignored, as the XDG rules
// say, and a relative HOME is taken against the working folder of that moment.
TEST_F(FileManagerTest, FoldersMadeFromTheEnvironmentAreAbsoluteAndNormal) {
    const testing::TempDir elsewhere;
    testing::WorkingDirectory inside(dir.path());
    const std::string here = std::filesystem::current_path().string();
    const std::string under = "/" + ProcessInfo::shared().applicationId() + "/Documents";
    struct Case {
        std::optional<std::string> home;
        std::optional<std::string> data;
        std::string kept;
    };
    // A relative HOME is resolved against here. A relative XDG_DATA_HOME such as "data" falls back
    // to HOME, while an absolute one is normalized and used directly.
    const Case cases[] = {
        {"home", std::nullopt, here + "/home/.local/share" + under},
        {"./home/", "data", here + "/home/.local/share" + under},
        {"home", here + "//data/", here + "/data" + under},
        {here + "/home", std::nullopt, here + "/home/.local/share" + under},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home.value_or("(none)") + ", " + c.data.value_or("(none)"));
        inside.change(here);
        // A nullopt value leaves that variable unset for the case's scope.
        testing::EnvironmentVariable home("HOME", c.home), data("XDG_DATA_HOME", c.data);
        FileManager manager;
        EXPECT_EQ(manager.documentsDirectory(), c.kept);
        inside.change(elsewhere.path());
        // The second read, made after the working folder has changed, returns the path fixed by
        // the first.
        EXPECT_EQ(manager.documentsDirectory(), c.kept);
        EXPECT_TRUE(manager.fileExists(c.kept));
    }
    // Repeated and trailing slashes in TMPDIR are normalized away in the temporary folder.
    testing::EnvironmentVariable temporary("TMPDIR", here + "//tmp/");
    EXPECT_EQ(files.temporaryDirectory(), here + "/tmp");
}

}  // namespace
}  // namespace velk::base
