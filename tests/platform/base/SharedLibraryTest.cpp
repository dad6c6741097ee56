/*
 * Tests a table of function pointers filled from a shared library. A callback binds named entry
 * points into a struct, and get returns that struct or null together with an error. The error
 * names the feature text and the library, and the same description also goes to the console. Uses
 * the C library's strlen and strcmp under the soname "libc.so.6".
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include <velk/base/LibraryTable.hpp>
#include <velk/base/SharedLibrary.hpp>
#include "support/ConsoleCapture.hpp"

namespace velk::base {
namespace {

using ::testing::HasSubstr;

// The struct the table fills; each field has the exact type of its C function, so bind can store
// the looked-up address in it.
struct StringFunctions {
    decltype(&std::strlen) length = nullptr;
    decltype(&std::strcmp) compare = nullptr;
};

TEST(SharedLibraryTest, ATableIsFilledFromTheLibraryAndWorks) {
    const LibraryTable<StringFunctions> table("libc.so.6", "Measuring text",
                                              [](const SharedLibrary& library, StringFunctions& c, Error* error) {
                                                  // The && stops at the first failed bind, so error
                                                  // describes that failure.
                                                  return library.bind(c.length, "strlen", error) &&
                                                         library.bind(c.compare, "strcmp", error);
                                              });
    Error error;
    const StringFunctions* c = table.get(&error);
    ASSERT_NE(c, nullptr) << error.description;
    EXPECT_EQ(c->length("seven c"), 7u);
    EXPECT_EQ(c->compare("same", "same"), 0);
}

TEST(SharedLibraryTest, AMissingLibraryOrEntryPointIsAnErrorNamingTheFeatureAndTheLibrary) {
    struct Case {
        const char* name;
        const char* soname;
        const char* entry;
        int code;
        const char* says;
    };
    // Code 1 is a library that cannot be opened and carries the dynamic loader's message; code 2
    // is a missing entry point whose message names the symbol.
    const Case cases[] = {
        {"no such library", "libvelk-absent.so.7", "strlen", 1, "cannot open shared object file"},
        {"no such entry point", "libc.so.6", "velk_no_such_entry", 2, "velk_no_such_entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures console output so the test can check that the error description was also
        // logged.
        testing::ConsoleCapture console;
        const LibraryTable<StringFunctions> table(c.soname, "Playing vector animations",
                                                  [&](const SharedLibrary& library, StringFunctions& f, Error* error) {
                                                      return library.bind(f.length, c.entry, error);
                                                  });
        Error error;
        EXPECT_EQ(table.get(&error), nullptr);
        EXPECT_EQ(error.domain, kSharedLibraryErrorDomain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_THAT(error.description, HasSubstr("Playing vector animations"));
        EXPECT_THAT(error.description, HasSubstr(c.soname));
        EXPECT_THAT(error.description, HasSubstr(c.says));
        EXPECT_TRUE(console.contains(error.description));
    }
}

}  // namespace
}  // namespace velk::base
