#include <gtest/gtest.h>

#include <velk/media/MediaError.hpp>
#include <velk/media/internal/MediaBackend.hpp>

namespace velk::media::internal {
namespace {

// Loading the media module: found beside the build's libraries, and a clear reason when it is missing or
// a library is not the module.
TEST(MediaModuleTest, LoadsOnceAndNamesWhatIsWrongOtherwise) {
    base::Error error;
    MediaBackend* backend = mediaBackend(&error);
    ASSERT_NE(backend, nullptr) << error.description;
    EXPECT_EQ(mediaBackend(nullptr), backend);

    struct Case {
        const char* path;
        const char* reason;
    };
    for (const Case& c : {Case{"/nonexistent/libVelkAgentMedia.so", "/nonexistent/libVelkAgentMedia.so"},
                          Case{"libm.so.6", "libm.so.6 is not the media module: it has no velk_media_backend"}}) {
        error = {};
        EXPECT_EQ(loadMediaBackend(c.path, &error), nullptr) << c.path;
        EXPECT_EQ(error.domain, kMediaErrorDomain);
        EXPECT_EQ(error.code, static_cast<int>(MediaErrorCode::moduleMissing));
        EXPECT_NE(error.description.find("need the media module libVelkAgentMedia.so"), std::string::npos)
            << error.description;
        EXPECT_NE(error.description.find(c.reason), std::string::npos) << error.description;
    }
}

}  // namespace
}  // namespace velk::media::internal
