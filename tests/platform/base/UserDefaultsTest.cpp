/*
 * Tests UserDefaults, a key-value settings store kept as one JSON file. Each set rewrites the
 * whole file through a renamed temporary file under a lock file beside it. So a fresh instance on
 * the same path sees the data, two processes writing at once lose no key, and a temporary file
 * left behind is removed on the next load. A set that cannot be encoded or saved returns false and
 * keeps memory equal to the file, and an unreadable file is moved aside on load.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <velk/base/Directories.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/UserDefaults.hpp>
#include "support/ConsoleCapture.hpp"
#include "support/EnvironmentVariable.hpp"
#include "support/TempDir.hpp"
#include "support/WorkingDirectory.hpp"

namespace velk::base {
namespace {

// Each test gets its own temporary folder. The settings path sits two folders down, and those
// folders exist only once the first save makes them.
class UserDefaultsTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    std::string path = dir.file("config/app/defaults.json");
};

TEST_F(UserDefaultsTest, AFreshInstanceOnTheSamePathSeesTheData) {
    {
        UserDefaults defaults(path);
        EXPECT_EQ(defaults.value("name"), std::nullopt);
        EXPECT_TRUE(defaults.set("name", "Ada"));
        EXPECT_TRUE(defaults.set("count", 3));
        EXPECT_TRUE(defaults.set("ratio", 0.5));
        EXPECT_TRUE(defaults.set("on", true));
        EXPECT_TRUE(defaults.set("details", Value{{"email", "a@example.com"}}));
        // "gone" is set and then removed to show that a removal is saved as well.
        EXPECT_TRUE(defaults.set("gone", 1));
        defaults.remove("gone");
    }
    UserDefaults reloaded(path);
    EXPECT_EQ(reloaded.value("name"), Value("Ada"));
    // The count must come back as an integer, not a decimal, after the JSON round trip.
    EXPECT_TRUE(reloaded.value("count")->is_number_integer());
    EXPECT_EQ(reloaded.value("ratio"), Value(0.5));
    EXPECT_EQ(reloaded.value("on"), Value(true));
    EXPECT_EQ(textOr(*reloaded.value("details"), "email"), "a@example.com");
    EXPECT_EQ(reloaded.value("gone"), std::nullopt);
    // Only the settings file and its lock file are left behind: each write went through a renamed temporary file.
    EXPECT_EQ(FileManager::defaultManager().contentsOfDirectory(dir.file("config/app")),
              (std::vector<std::string>{".defaults.json.lock", "defaults.json"}));
}

// The file holds the user's e-mail: only its owner reads it, and only its owner lists the folders made for it.
TEST_F(UserDefaultsTest, TheFileAndTheFoldersMadeForItAreTheOwnersAlone) {
    // With the umask cleared, any mode narrower than 0777 must come from the code itself.
    const mode_t previous = ::umask(0);  // the modes are the agent's own, not the host's umask
    UserDefaults defaults(path);
    const bool saved = defaults.set("email", "ada@example.com");
    ::umask(previous);
    ASSERT_TRUE(saved);
    const auto mode = [](const std::string& file) {
        struct stat info {};
        // 01000 is no permission set, so a missing file can never match an expected mode.
        return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000u;
    };
    EXPECT_EQ(mode(path), 0600u);
    EXPECT_EQ(mode(dir.file("config/app/.defaults.json.lock")), 0600u);
    EXPECT_EQ(mode(dir.file("config/app")), 0700u);
    EXPECT_EQ(mode(dir.file("config")), 0700u);
}

TEST_F(UserDefaultsTest, RefusesAValueJSONCannotHoldAndWritesNothing) {
    UserDefaults defaults(path);
    ASSERT_TRUE(defaults.set("kept", "yes"));
    const auto before = FileManager::defaultManager().contents(path);

    testing::ConsoleCapture console;
    // JSON can hold neither invalid UTF-8 nor NaN. Both sets fail and log one line each, and
    // neither the file nor memory changes, so "kept" still reads "yes".
    EXPECT_FALSE(defaults.set("bad", std::string("\xff\xfe")));
    EXPECT_FALSE(defaults.set("kept", std::nan("")));
    EXPECT_TRUE(console.contains("refused the value for \"bad\""));
    EXPECT_EQ(console.lines().size(), 2u);

    EXPECT_EQ(FileManager::defaultManager().contents(path), before);
    EXPECT_EQ(defaults.value("bad"), std::nullopt);
    EXPECT_EQ(defaults.value("kept"), Value("yes"));
}

TEST_F(UserDefaultsTest, AnUnwritableFolderFailsTheSetAndKeepsMemoryAsTheFile) {
    // A plain file where the folder must go makes the save fail, and the refused key is then
    // absent from memory too.
    FileManager::defaultManager().write(dir.file("blocker"), "a file, not a folder");
    UserDefaults defaults(dir.file("blocker/defaults.json"));
    testing::ConsoleCapture console;
    EXPECT_FALSE(defaults.set("k", 1));
    EXPECT_TRUE(console.contains("could not save"));
    EXPECT_EQ(defaults.value("k"), std::nullopt);
}

TEST_F(UserDefaultsTest, AnUnreadableFileIsMovedAsideAndTheSettingsStartEmpty) {
    auto& files = FileManager::defaultManager();
    files.createDirectory(dir.file("config/app"), true);
    // The cases are malformed text, a number beyond a double's range, a top level that is an array
    // rather than an object, and nesting far past the parse limit. Each is moved byte for byte to
    // the path plus ".unreadable", and the store starts empty and can save again.
    const std::string cases[] = {"{not json", R"({"n": 1e400})", "[1, 2]", std::string(100000, '[')};
    for (const std::string& unreadable : cases) {
        SCOPED_TRACE(unreadable.substr(0, 20));
        files.write(path, unreadable);
        testing::ConsoleCapture console;
        UserDefaults defaults(path);
        EXPECT_TRUE(console.contains("could not be read"));
        EXPECT_EQ(files.contents(path + ".unreadable"), unreadable) << "kept for a person to look at";
        EXPECT_TRUE(defaults.set("k", "v"));
        EXPECT_EQ(UserDefaults(path).value("k"), Value("v"));
        // Removing the moved-aside file keeps the next case's move from meeting a leftover.
        files.removeItem(path + ".unreadable");
    }
}

// Two forked children each write 40 keys of their own through separate instances. Since each set
// rewrites the whole file, each one must reread the file under the lock, or one child's save would
// drop the other's keys.
TEST_F(UserDefaultsTest, TwoProcessesWritingAtOnceKeepEveryKey) {
    constexpr int kKeys = 40;
    FileManager::defaultManager().createDirectory(dir.file("config/app"), true);
    std::vector<pid_t> children;
    for (const char* writer : {"a", "b"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            UserDefaults defaults(path);
            bool saved = true;
            // The result of set is taken before saved, so one failure does not skip the later
            // sets. The exit code carries the outcome to the parent.
            for (int i = 0; i < kKeys; ++i) saved = defaults.set(writer + std::to_string(i), i) && saved;
            ::_exit(saved ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    UserDefaults merged(path);
    for (const char* writer : {"a", "b"}) {
        for (int i = 0; i < kKeys; ++i) EXPECT_EQ(merged.value(writer + std::to_string(i)), Value(i)) << writer << i;
    }
}

// Both extra files share the settings file's dotted prefix, but only the first is removed on load.
// So the cleanup must tell a writer's temporary name apart from other files with that prefix.
TEST_F(UserDefaultsTest, ATemporaryFileAWriterLeftBehindIsRemovedOnLoad) {
    auto& files = FileManager::defaultManager();
    UserDefaults(path).set("k", 1);
    const std::string stale = dir.file("config/app/.defaults.json.Ab3xYz");
    const std::string unrelated = dir.file("config/app/.defaults.json.keep-me");
    files.write(stale, "{\"half");
    files.write(unrelated, "mine");
    EXPECT_EQ(UserDefaults(path).value("k"), Value(1));
    EXPECT_FALSE(files.fileExists(stale));
    EXPECT_TRUE(files.fileExists(unrelated));
}

// setStandardPath fixes the file that standard() uses. applicationDirectory takes the environment
// variable only when it holds an absolute path; otherwise it falls back to the home folder plus
// the given subfolder, and in both cases it appends the program's name.
TEST_F(UserDefaultsTest, StandardUsesTheSetPathOrTheXDGConfigFolder) {
    UserDefaults::setStandardPath(path);
    EXPECT_EQ(UserDefaults::standard().path(), path);
    ASSERT_TRUE(UserDefaults::standard().set("k", 1));
    EXPECT_EQ(UserDefaults(path).value("k"), Value(1));

    testing::EnvironmentVariable config("XDG_CONFIG_HOME", "/cfg");
    // Named after the running program unless the host sets an id, so two hosts never share one settings file.
    EXPECT_EQ(applicationDirectory("XDG_CONFIG_HOME", ".config"), "/cfg/velk_base_tests");
    config.set("relative");  // ignored, as the XDG rules say
    EXPECT_EQ(applicationDirectory("XDG_CONFIG_HOME", ".config"), homeDirectory() + "/.config/velk_base_tests");
}

// A relative HOME or path is taken against the working folder of the moment the settings are made: the file stays
// where it was when the host changes folder.
TEST_F(UserDefaultsTest, ARelativeFolderIsTakenAgainstTheWorkingFolderOnce) {
    // "settings//./defaults.json" is made absolute, with its doubled slash and "." removed, when
    // the store is made. A later change of working folder therefore does not move the file, and a
    // relative HOME is resolved the same way.
    const testing::TempDir elsewhere;
    testing::WorkingDirectory inside(dir.path());
    const std::string here = std::filesystem::current_path().string();
    testing::EnvironmentVariable home("HOME", "./home/"), config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(applicationDirectory("XDG_CONFIG_HOME", ".config"), here + "/home/.config/velk_base_tests");

    ASSERT_TRUE(FileManager::defaultManager().createDirectory("settings", false));
    UserDefaults defaults("settings//./defaults.json");
    EXPECT_EQ(defaults.path(), here + "/settings/defaults.json");
    inside.change(elsewhere.path());
    ASSERT_TRUE(defaults.set("k", 1));
    EXPECT_EQ(UserDefaults(here + "/settings/defaults.json").value("k"), Value(1));
}

}  // namespace
}  // namespace velk::base
