#include <gtest/gtest.h>

#include <cerrno>

#include <velk/base/FileManager.hpp>
#include "support/TempDir.hpp"

namespace velk::base {
namespace {

class FileManagerTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    FileManager& files = FileManager::defaultManager();
};

TEST_F(FileManagerTest, WritesReplacingAndReadsBack) {
    const std::string path = dir.file("note.txt");
    ASSERT_TRUE(files.write(path, "first version"));
    ASSERT_TRUE(files.write(path, std::string("second\0bytes", 12)));
    EXPECT_EQ(files.contents(path), std::string("second\0bytes", 12));
    EXPECT_EQ(files.fileSize(path), 12u);
    bool isDirectory = true;
    EXPECT_TRUE(files.fileExists(path, &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_EQ(files.contentsOfDirectory(dir.path()), std::vector<std::string>{"note.txt"});

    auto mapped = MappedFile::open(path);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->view(), std::string_view("second\0bytes", 12));
    ASSERT_TRUE(files.write(dir.file("empty"), ""));
    EXPECT_EQ(MappedFile::open(dir.file("empty"))->size(), 0u);
}

TEST_F(FileManagerTest, FailuresNameThePathAndTheCause) {
    const std::string missing = dir.file("missing.bin");
    Error error;
    EXPECT_EQ(files.fileSize(missing, &error), std::nullopt);
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_NE(error.description.find(missing), std::string::npos);
    EXPECT_NE(error.description.find("No such file"), std::string::npos);

    EXPECT_EQ(files.contents(missing), std::nullopt);
    EXPECT_FALSE(files.removeItem(missing, &error));
    EXPECT_FALSE(files.write(dir.file("no/such/folder/f"), "x", &error));
    EXPECT_EQ(error.code, ENOENT);
    error = {};
    EXPECT_EQ(MappedFile::open(dir.path(), &error), nullptr);
    EXPECT_EQ(error.code, EISDIR);
}

TEST_F(FileManagerTest, CreatesAndRemovesFolders) {
    const std::string nested = dir.file("a/b/c");
    EXPECT_FALSE(files.createDirectory(nested, false));
    ASSERT_TRUE(files.createDirectory(nested, true));
    EXPECT_TRUE(files.createDirectory(nested, true));  // already there is fine with intermediates
    bool isDirectory = false;
    EXPECT_TRUE(files.fileExists(nested, &isDirectory));
    EXPECT_TRUE(isDirectory);
    ASSERT_TRUE(files.write(nested + "/f", "x"));
    EXPECT_TRUE(files.removeItem(dir.file("a")));
    EXPECT_FALSE(files.fileExists(dir.file("a")));
}

TEST_F(FileManagerTest, CopiesAndMovesWithoutOverwriting) {
    ASSERT_TRUE(files.write(dir.file("src"), "payload"));
    ASSERT_TRUE(files.write(dir.file("taken"), "other"));
    EXPECT_FALSE(files.copyItem(dir.file("src"), dir.file("taken")));
    EXPECT_FALSE(files.moveItem(dir.file("src"), dir.file("taken")));
    EXPECT_EQ(files.contents(dir.file("taken")), "other");

    ASSERT_TRUE(files.copyItem(dir.file("src"), dir.file("copy")));
    ASSERT_TRUE(files.moveItem(dir.file("src"), dir.file("moved")));
    EXPECT_FALSE(files.fileExists(dir.file("src")));
    EXPECT_EQ(files.contents(dir.file("copy")), "payload");
    EXPECT_EQ(files.contents(dir.file("moved")), "payload");
    EXPECT_EQ(files.contentsOfDirectory(dir.path()), (std::vector<std::string>{"copy", "moved", "taken"}));
}

TEST_F(FileManagerTest, DocumentsFolderIsCreatedOnFirstUse) {
    FileManager manager;
    manager.setDocumentsDirectory(dir.file("Documents"));
    EXPECT_EQ(manager.documentsDirectory(), dir.file("Documents"));
    EXPECT_TRUE(manager.fileExists(dir.file("Documents")));
}

}  // namespace
}  // namespace velk::base
