/*
 * Wraps an RE2 object that is compiled once in the constructor and shared through a const Impl, so
 * copies of a Regex share it. Each matching call checks isValid first, so an invalid pattern
 * matches nothing and replaceAll returns the text unchanged.
 */
#include <velk/base/Regex.hpp>

#include <re2/re2.h>

namespace velk::base {

struct Regex::Impl {
    Impl(std::string_view pattern, Encoding encoding) : re(re2::StringPiece(pattern.data(), pattern.size()), options(encoding)) {}

    static RE2::Options options(Encoding encoding) {
        // RE2::Quiet keeps a bad pattern from being logged; the reason stays readable through
        // error().
        RE2::Options options(RE2::Quiet);
        if (encoding == Encoding::latin1) {
            options.set_encoding(RE2::Options::EncodingLatin1);
        }
        return options;
    }

    RE2 re;
};

Regex::Regex(std::string_view pattern, Encoding encoding) : impl_(std::make_shared<const Impl>(pattern, encoding)) {}

bool Regex::isValid() const { return impl_->re.ok(); }

const std::string& Regex::error() const { return impl_->re.error(); }

bool Regex::fullMatch(std::string_view text) const {
    return isValid() && RE2::FullMatch(re2::StringPiece(text.data(), text.size()), impl_->re);
}

bool Regex::partialMatch(std::string_view text) const {
    return isValid() && RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), impl_->re);
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const {
    std::string result(text);
    if (isValid()) {
        RE2::GlobalReplace(&result, impl_->re, re2::StringPiece(replacement.data(), replacement.size()));
    }
    return result;
}

}  // namespace velk::base
