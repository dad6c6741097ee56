#include <velk/base/StringsFile.hpp>

#include <cctype>
#include <cstdint>

#include <velk/base/UTF8.hpp>

namespace velk::base {
namespace {

// Walks the text once; every method leaves `failure` set on an error.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<StringsFile::Table> table() {
        StringsFile::Table entries;
        // This returns false both at a clean end and on an unclosed comment; the failure check
        // after the loop tells the two apart.
        while (skipSpaceAndComments()) {
            std::optional<std::string> key = quoted();
            if (!key || !expect('=')) return std::nullopt;
            std::optional<std::string> value = quoted();
            if (!value || !expect(';')) return std::nullopt;
            // insert_or_assign lets a later entry with the same key replace the earlier one.
            entries.insert_or_assign(std::move(*key), std::move(*value));
        }
        if (!failure.empty()) return std::nullopt;
        return entries;
    }

    std::string failure;
    // Counted only by advance(), so it holds the line where parsing stopped when a failure is
    // reported.
    int line = 1;

private:
    bool atEnd() const { return pos_ >= text_.size(); }

    void advance() {
        // Every forward step goes through here, so the line count stays right. The one direct move
        // of pos_, back in unicodeEscape, crosses only hex digits and never a newline.
        if (text_[pos_] == '\n') ++line;
        ++pos_;
    }

    // True when an entry may follow; false at the end or on an unclosed comment.
    bool skipSpaceAndComments() {
        while (!atEnd()) {
            if (std::isspace(static_cast<unsigned char>(text_[pos_]))) {
                advance();
            } else if (text_.substr(pos_, 2) == "//") {
                while (!atEnd() && text_[pos_] != '\n') advance();
            } else if (text_.substr(pos_, 2) == "/*") {
                const std::size_t end = text_.find("*/", pos_ + 2);
                // An unclosed block comment fails rather than swallowing the rest of the text.
                if (end == std::string_view::npos) return fail("a comment is not closed");
                while (pos_ < end + 2) advance();
            } else {
                return true;
            }
        }
        return false;
    }

    bool fail(std::string reason) {
        // Only the first reason is kept, so the calls that fail after it cannot hide the original
        // cause.
        if (failure.empty()) failure = std::move(reason);
        return false;
    }

    bool expect(char c) {
        skipSpaceAndComments();
        if (atEnd() || text_[pos_] != c) return fail(std::string("expected '") + c + "'");
        advance();
        return true;
    }

    std::optional<std::string> quoted() {
        skipSpaceAndComments();
        if (atEnd() || text_[pos_] != '"') {
            fail("expected a quoted text");
            return std::nullopt;
        }
        advance();
        std::string out;
        while (!atEnd() && text_[pos_] != '"') {
            if (text_[pos_] != '\\') {
                out += text_[pos_];
                advance();
                continue;
            }
            advance();
            // A backslash as the last character leaves the loop at the end, where the
            // unclosed-text failure below catches it.
            if (atEnd()) break;
            const char c = text_[pos_];
            advance();
            switch (c) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'u':
                    if (!unicodeEscape(out)) return std::nullopt;
                    break;
                default: out += c; break;  // \" \\ and any other character stand for themselves
            }
        }
        if (atEnd()) {
            fail("a quoted text is not closed");
            return std::nullopt;
        }
        advance();
        return out;
    }

    // \uXXXX written as UTF-8; an escaped surrogate pair (\uD83D\uDE00) is one character, a lone surrogate U+FFFD.
    bool unicodeEscape(std::string& out) {
        std::uint32_t code = 0;
        if (!hexUnit(code)) return false;
        if (UTF8::isLeadSurrogate(code) && text_.substr(pos_, 2) == "\\u") {
            const std::size_t afterLead = pos_;
            advance();
            advance();
            std::uint32_t trail = 0;
            if (!hexUnit(trail)) return false;
            if (UTF8::isTrailSurrogate(trail)) {
                code = UTF8::combineSurrogates(code, trail);
            } else {
                pos_ = afterLead;  // the second escape stands on its own
            }
        }
        if (!UTF8::append(out, code)) UTF8::append(out, UTF8::kReplacementCharacter);
        return true;
    }

    // The four hex digits of a \u escape.
    bool hexUnit(std::uint32_t& code) {
        // The length is checked first, so the loop never reads past the text.
        if (pos_ + 4 > text_.size()) return fail("\\u needs four hex digits");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_];
            if (!std::isxdigit(static_cast<unsigned char>(c))) return fail("\\u needs four hex digits");
            // For example, 00E9 accumulates as 0, 0, 14, then 14*16+9 = 233.
            code = code * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                              ? c - '0'
                                                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
            advance();
        }
        return true;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<StringsFile::Table> StringsFile::parse(std::string_view text, Error* error) {
    Parser parser(text);
    std::optional<Table> table = parser.table();
    // The line is where parsing stopped, which may lie past the start of the bad entry.
    if (!table && error) {
        *error = {"velk.base.strings", 1, "line " + std::to_string(parser.line) + ": " + parser.failure};
    }
    return table;
}

}  // namespace velk::base
