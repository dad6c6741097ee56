/*
 * Checks that interface files with malformed layout constraints fail to load with an
 * InterfaceFileError whose message contains both the file's name and a short reason. The three
 * files come from the shared test bundle.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/UITestBundle.hpp"
#include <velk/ui/InterfaceFileError.hpp>
#include <velk/ui/InterfaceLoader.hpp>

namespace velk::ui {
namespace {

TEST(InterfaceLayoutTest, MalformedConstraintsFailTheFileWithAReason) {
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"BrokenConstraint", "attribute"},
        {"MixedConstraint", "different kinds"},
        {"UnknownTarget", "header"},
    };
    for (const Case& item : cases) {
        try {
            InterfaceLoader::load(item.file, ui::testing::testBundle());
            // ADD_FAILURE records the failure without leaving the test, so the loop still checks
            // the remaining files.
            ADD_FAILURE() << item.file << " loaded";
        } catch (const InterfaceFileError& error) {
            std::string message = error.what();
            EXPECT_NE(message.find(std::string(item.file) + ".json"), std::string::npos) << message;
            EXPECT_NE(message.find(item.reason), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace velk::ui
