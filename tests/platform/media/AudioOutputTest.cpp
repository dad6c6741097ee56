#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <velk/media/AudioOutput.hpp>

namespace velk::media {
namespace {

void hostHandler(const char*, int, const char*, int, const char*, ...) {}

// ALSA's process-wide error handler is the host's: opening a device that is not there leaves it in place (our own
// error names the device).
TEST(AudioOutputTest, OpeningAMissingDeviceLeavesTheHostsAlsaErrorHandler) {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) GTEST_SKIP() << "this system has no ALSA library";
    const auto setHandler = reinterpret_cast<decltype(&snd_lib_error_set_handler)>(::dlsym(alsa, "snd_lib_error_set_handler"));
    const auto handler = static_cast<snd_lib_error_handler_t*>(::dlsym(alsa, "snd_lib_error"));
    ASSERT_TRUE(setHandler && handler);
    setHandler(&hostHandler);
    base::Error error;
    EXPECT_FALSE(AudioOutput::openDevice("velk-missing-device", 44100, 1, &error));
    EXPECT_NE(error.description.find("velk-missing-device"), std::string::npos) << error.description;
    EXPECT_EQ(*handler, &hostHandler);
    setHandler(nullptr);  // ALSA's own again
    ::dlclose(alsa);
}

}  // namespace
}  // namespace velk::media
