#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace velk::base {

// A compiled regular expression (RE2 syntax, linear time: long input never overflows the stack).
class Regex {
public:
    // An invalid pattern gives a regex that matches nothing; isValid() and error() tell why.
    explicit Regex(std::string_view pattern);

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
