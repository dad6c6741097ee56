/*
 * Tests FeedFormViewModel and the mapping between FeedbackType values and their raw texts. A raw
 * text must match exactly, case included, and each kind must map back to the same text. A new
 * model starts as general feedback with nothing required and no attachment. Each required-flag
 * setter stores its value and then calls its handler every time, even when the value has not
 * changed. Each path setter stores the path first and then calls only its own handler.
 * isValidEmail must match the whole string.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <velk/screens/FeedFormViewModel.hpp>

namespace velk {
namespace {

TEST(FeedbackTypeTest, RawTextsNameTheKindsExactly) {
    // Only the three exact texts map to a kind. A similar word, a different case, another spelling
    // and the empty text all give nullopt.
    const std::vector<std::pair<std::string, std::optional<FeedbackType>>> cases{
        {"feedback", FeedbackType::feedback},
        {"reportBug", FeedbackType::bug},
        {"featureFeedback", FeedbackType::featureRequest},
        {"bug", std::nullopt},
        {"Feedback", std::nullopt},
        {"FEATURE_REQUEST", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [raw, expected] : cases) {
        EXPECT_EQ(feedbackTypeFromRawValue(raw), expected) << raw;
        if (expected) {
            // Mapping a kind back gives exactly the text it was parsed from.
            EXPECT_EQ(rawValue(*expected), raw);
        }
    }
}

TEST(FeedFormViewModelTest, StartsEmptyAsAGeneralFeedback) {
    const FeedFormViewModel model;
    EXPECT_FALSE(model.isEmailRequired());
    EXPECT_FALSE(model.isCategoryRequired());
    EXPECT_FALSE(model.isCommentRequired());
    // isRatingRequired is a plain field, whereas the other three flags are read through getters.
    EXPECT_FALSE(model.isRatingRequired);
    EXPECT_FALSE(model.hasAttachment());
    // The file URL is empty at first, alongside the four empty paths.
    EXPECT_FALSE(model.fileAttachmentPathURL);
    EXPECT_EQ(model.feedbackType, FeedbackType::feedback);
}

TEST(FeedFormViewModelTest, EachRequiredFlagTellsItsHandlerTheStoredValueEvenWhenUnchanged) {
    struct Case {
        const char* name;
        std::function<void(FeedFormViewModel&, bool)> set;
        std::function<bool(const FeedFormViewModel&)> get;
        // A pointer to a data member picks which handler field each case installs, so one loop
        // body covers all three flags.
        FeedFormViewModel::FlagHandler FeedFormViewModel::*handler;
    };
    const std::vector<Case> cases{
        {"email", &FeedFormViewModel::setEmailRequired, &FeedFormViewModel::isEmailRequired,
         &FeedFormViewModel::emailUpdateHandler},
        {"category", &FeedFormViewModel::setCategoryRequired, &FeedFormViewModel::isCategoryRequired,
         &FeedFormViewModel::categoryUpdateHandler},
        {"comment", &FeedFormViewModel::setCommentRequired, &FeedFormViewModel::isCommentRequired,
         &FeedFormViewModel::commentUpdateHandler},
    };
    for (const auto& c : cases) {
        FeedFormViewModel model;
        std::vector<std::pair<bool, bool>> seen;  // (value given, value stored when called)
        // The handler records the value it was given and what the getter already returns. This
        // shows that the value is stored before the handler runs.
        model.*c.handler = [&](bool value) { seen.emplace_back(value, c.get(model)); };
        c.set(model, false);
        c.set(model, true);
        // Setting true a second time still calls the handler, because calls are not filtered on
        // change.
        c.set(model, true);
        EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}, {true, true}})) << c.name;
        // Without a handler the value is stored all the same.
        model.*c.handler = nullptr;
        c.set(model, false);
        EXPECT_FALSE(c.get(model)) << c.name;
    }
}

TEST(FeedFormViewModelTest, EachPathTellsItsOwnHandlerAfterStoringAndOnlyItsOwn) {
    struct Case {
        const char* name;
        // Pointers to member functions let one loop drive each of the four path setters and
        // getters.
        void (FeedFormViewModel::*set)(std::optional<std::string>);
        const std::optional<std::string>& (FeedFormViewModel::*get)() const;
        FeedFormViewModel::PathHandler FeedFormViewModel::*handler;
    };
    const std::vector<Case> cases{
        {"screenshot", &FeedFormViewModel::setScreenShotPath, &FeedFormViewModel::screenShotPath,
         &FeedFormViewModel::screenShotPathDidChange},
        {"recording", &FeedFormViewModel::setScreenRecordingPath, &FeedFormViewModel::screenRecordingPath,
         &FeedFormViewModel::screenRecordingPathDidChange},
        {"audio", &FeedFormViewModel::setAudioRecordingPath, &FeedFormViewModel::audioRecordingPath,
         &FeedFormViewModel::audioRecordingPathDidChange},
        {"file", &FeedFormViewModel::setFileAttachmentPath, &FeedFormViewModel::fileAttachmentPath,
         &FeedFormViewModel::fileAttachmentPathDidChange},
    };
    for (const auto& c : cases) {
        FeedFormViewModel model;
        std::vector<std::string> calls;
        auto record = [&](const char* who) {
            // The inner lambda captures calls, model and c by reference. All three live for the
            // whole loop iteration in which the handler can be called.
            return [&calls, &model, &c, who](const std::optional<std::string>& path) {
                EXPECT_EQ((model.*c.get)(), path) << "stored before the handler runs";
                calls.push_back(std::string(who) + "=" + path.value_or("none"));
            };
        };
        // All four handlers are installed, so a call reaching the wrong one shows up as an extra
        // entry.
        for (const auto& other : cases) {
            model.*other.handler = record(other.name);
        }
        (model.*c.set)("/tmp/a");
        // Any one of the four paths alone is enough to count as an attachment, and clearing it
        // makes hasAttachment false again.
        EXPECT_TRUE(model.hasAttachment()) << c.name;
        (model.*c.set)(std::nullopt);
        EXPECT_FALSE(model.hasAttachment()) << c.name;
        const std::string set = std::string(c.name) + "=/tmp/a";
        const std::string cleared = std::string(c.name) + "=none";
        // Exactly two calls are expected, the set and the clear, and both go to the handler for
        // the path being set.
        EXPECT_EQ(calls, (std::vector<std::string>{set, cleared})) << c.name;
    }
}

TEST(FeedFormViewModelTest, EmailAddressesMatchAsAWholeWithALastPartOfTwoToSixtyFourLetters) {
    // The name part may hold dots, underscores, percent, plus and hyphen. The domain may hold
    // hyphens and mixed case. The last part must be letters only, 2 to 64 of them: one letter, a
    // digit or 65 letters fail. A space, a leading blank or a trailing newline fails, because the
    // whole text must match.
    const std::vector<std::pair<std::string, bool>> cases{
        {"ana@example.com", true},
        {"A.N_A%1+x-y@Sub-Domain.Example.ORG", true},
        {"ana@example.c", false},
        {"ana@example.c0m", false},
        {"ana@example", false},
        {"ana example@example.com", false},
        {" ana@example.com", false},
        {"ana@example.com\n", false},
        {"ana@example." + std::string(64, 'a'), true},
        {"ana@example." + std::string(65, 'a'), false},
        {"", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(FeedFormViewModel::isValidEmail(text), valid) << text;
    }
}

}  // namespace
}  // namespace velk
