#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace velk::base {

// A compiled regular expression (RE2 syntax, linear time: long input never overflows the stack).
class Regex {
public:
    // utf8 reads characters (stray bytes match nothing); latin1 reads bytes, so an ASCII pattern
    // also steps over bytes that are not UTF-8.
    enum class Encoding { utf8, latin1 };

    // An invalid pattern gives a regex that matches nothing; isValid() and error() tell why.
    explicit Regex(std::string_view pattern, Encoding encoding = Encoding::utf8);

    bool isValid() const;
    const std::string& error() const;

    // The whole text matches.
    bool fullMatch(std::string_view text) const;
    // Some part of the text matches.
    bool partialMatch(std::string_view text) const;
    // Every non-overlapping match replaced by `replacement` (\1..\9 name groups).
    std::string replaceAll(std::string_view text, std::string_view replacement) const;

private:
    struct Impl;
    std::shared_ptr<const Impl> impl_;
};

}  // namespace velk::base
