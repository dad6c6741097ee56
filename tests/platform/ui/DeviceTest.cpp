#include <gtest/gtest.h>

#include <velk/base/FileManager.hpp>
#include <velk/ui/Device.hpp>
#include "support/TempDir.hpp"

namespace velk::ui {
namespace {

TEST(DeviceTest, TheRunningSystemGivesAVersionAndAModel) {
    const Device device;
    EXPECT_FALSE(device.systemVersion().empty());
    EXPECT_FALSE(device.model().empty());
}

TEST(DeviceTest, GivenValuesReplaceTheCurrentDeviceAndEmptyOnesFallBackToTheSystem) {
    const Device running;
    Device::setCurrent(Device("17.4", "Test Phone"));
    EXPECT_EQ(Device::current().systemVersion(), "17.4");
    EXPECT_EQ(Device::current().model(), "Test Phone");
    Device::setCurrent(Device("", ""));
    EXPECT_EQ(Device::current().systemVersion(), running.systemVersion());
    EXPECT_EQ(Device::current().model(), running.model());
}

TEST(DeviceTest, AProductNameIsTheFirstNonBlankLineWithoutItsEnding) {
    testing::TempDir dir;
    const std::string path = dir.path() + "/product_name";
    struct Case {
        std::string contents;
        std::string name;
    };
    for (const Case& c : {Case{"Standard PC\n", "Standard PC"}, Case{std::string("Board X\0", 8), "Board X"},
                          Case{"\n  \n  Laptop 13  \n", "Laptop 13"}, Case{"", ""}}) {
        ASSERT_TRUE(base::FileManager::defaultManager().write(path, c.contents));
        EXPECT_EQ(Device::firstLineOf(path), c.name) << c.contents;
    }
    EXPECT_EQ(Device::firstLineOf(dir.path() + "/missing"), "");
}

}  // namespace
}  // namespace velk::ui
