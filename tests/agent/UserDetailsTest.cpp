/*
 * Tests how user details are stored in and read from the standard user defaults. SetUp points
 * those defaults at a file in a fresh temporary folder, so each test starts empty. setUserDetails
 * writes the whole dictionary under the velk-user-info key, and UserDefaultManager::dictionary
 * reads it back as an object. UserModel::decode turns that object into optional fields.
 */
#include <gtest/gtest.h>

#include <velk/agent/UserDefaultManager.hpp>
#include <velk/agent/UserModel.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/base/UserDefaults.hpp>
#include "support/TempDir.hpp"

namespace velk {
namespace {

using base::Value;

class UserDetailsTest : public ::testing::Test {
protected:
    // Must run before any defaults access, so that no test sees another test's stored values.
    void SetUp() override { base::UserDefaults::setStandardPath(dir.file("defaults.json")); }
    testing::TempDir dir;
};

TEST_F(UserDetailsTest, StoredDetailsReadBackAndSurviveAReload) {
    VelkAgentManager::setUserDetails(Value{{"Email", "ann@example.org"}, {"name", "Ann"}, {"plan", 3}});
    const Value stored = UserDefaultManager::dictionary(std::string(UserDefaultManager::kUserInfoKey));
    EXPECT_EQ(stored, (Value{{"Email", "ann@example.org"}, {"name", "Ann"}, {"plan", 3}}));

    const auto model = UserModel::decode(stored);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->email, "ann@example.org");
    EXPECT_EQ(model->name, "Ann");
    EXPECT_EQ(model->id, std::nullopt);
    EXPECT_EQ(model->guid, std::nullopt);

    // What a later process finds in the same file.
    base::UserDefaults reloaded(dir.file("defaults.json"));
    // A separate UserDefaults opened on the same path sees the value, so it has reached the file
    // and not only memory.
    EXPECT_EQ(reloaded.value("velk-user-info"), stored);

    VelkAgentManager::removeUserDetails();
    // After removal the key reads as an empty object rather than failing.
    EXPECT_EQ(UserDefaultManager::dictionary("velk-user-info"), Value::object());
}

TEST_F(UserDetailsTest, ANewerCallReplacesWithoutMerging) {
    VelkAgentManager::setUserDetails(Value{{"Email", "a@b.c"}, {"id", "1"}});
    VelkAgentManager::setUserDetails(Value{{"guid", "g"}});
    EXPECT_EQ(UserDefaultManager::dictionary("velk-user-info"), (Value{{"guid", "g"}}));
}

TEST_F(UserDetailsTest, ANonDictionaryReadsAsEmpty) {
    base::UserDefaults::standard().set("velk-user-info", Value::array({1, 2}));
    EXPECT_EQ(UserDefaultManager::dictionary("velk-user-info"), Value::object());
    EXPECT_EQ(UserDefaultManager::dictionary("never-set"), Value::object());
}

TEST(UserModelTest, DecodesOnlyItsExactKeys) {
    EXPECT_EQ(UserModel::decode(Value{{"email", "lower@case.org"}})->email, std::nullopt);  // key is "Email"
    // A key present with the wrong type, or with null, fails the whole decode. A missing or
    // differently cased key only leaves its field empty.
    EXPECT_EQ(UserModel::decode(Value{{"Email", 5}}), std::nullopt);                         // present, not text
    EXPECT_EQ(UserModel::decode(Value{{"guid", nullptr}}), std::nullopt);
    EXPECT_EQ(UserModel::decode(Value::object()), UserModel{});
    EXPECT_EQ(UserModel::decode(Value::array()), std::nullopt);
}

}  // namespace
}  // namespace velk
