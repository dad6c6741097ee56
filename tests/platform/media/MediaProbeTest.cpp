#include <gtest/gtest.h>

#include <velk/base/FileManager.hpp>
#include <velk/media/MediaProbe.hpp>
#include "support/TempDir.hpp"

// Decoding written movies is checked through inspectMovie() in the writer, export and capture tests.
namespace velk::media {
namespace {

TEST(MediaProbeTest, AFileThatIsNoMediaOrIsMissingGivesNoProbeAndSaysWhy) {
    testing::TempDir dir;
    const std::string text = dir.file("notes.m4a");
    ASSERT_TRUE(base::FileManager::defaultManager().write(text, "not a sound file"));
    for (const std::string& path : {text, dir.file("missing.mp4")}) {
        base::Error error;
        EXPECT_FALSE(MediaProbe::decode(path, &error)) << path;
        EXPECT_NE(error.description.find(path), std::string::npos) << error.description;
    }
}

}  // namespace
}  // namespace velk::media
