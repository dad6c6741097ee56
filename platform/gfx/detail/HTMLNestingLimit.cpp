#include <velk/gfx/detail/HTMLNestingLimit.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace velk::gfx::detail {
namespace {

constexpr std::array<std::string_view, 14> kVoidElements = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                                           "input", "link", "meta", "param", "source", "track", "wbr"};
// Elements a start tag of the same name closes (<li>One<li>Two).
constexpr std::array<std::string_view, 9> kSelfClosingSiblings = {"p", "li", "dt", "dd", "tr", "td", "th", "option", "rt"};
// Elements inside a line: leaving one out must not split the word it styles.
constexpr std::array<std::string_view, 25> kInlineElements = {
    "a",   "abbr", "b",    "bdi",   "bdo",  "cite",  "code", "data", "dfn", "em",  "font", "i",  "kbd",
    "mark", "q",   "s",    "samp",  "small", "span", "strong", "sub", "sup", "time", "u",   "var"};
// Elements whose content is text up to their end tag.
constexpr std::array<std::string_view, 4> kRawTextElements = {"script", "style", "textarea", "title"};

bool isOneOf(std::string_view name, const auto& names) { return std::ranges::find(names, name) != names.end(); }

bool isNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The end of the tag starting at `at` (just past its ">"), skipping quoted attribute values; npos when unclosed.
std::size_t tagEnd(std::string_view html, std::size_t at) {
    char quote = 0;
    for (std::size_t i = at + 1; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if ((c == '"' || c == '\'') && html[i - 1] == '=') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::string lowerName(std::string_view html, std::size_t from) {
    std::string name;
    for (std::size_t i = from; i < html.size() && isNameCharacter(html[i]); ++i) {
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(html[i])));
    }
    return name;
}

}  // namespace

std::string HTMLNestingLimit::apply(std::string_view html, std::size_t maxDepth, std::size_t maxMarkup) {
    std::string out;
    out.reserve(html.size());
    std::vector<std::string> open;
    std::size_t dropped = 0;  // start tags left out whose end tags are still to come
    std::size_t markup = 0;   // bytes of tags passed on
    const auto pass = [&](std::string_view tag) {
        out.append(tag);
        markup += tag.size();
    };
    // Words on either side of a block stay apart; a style left out must not split the word it covers.
    const auto leaveOut = [&](const std::string& name) {
        if (!isOneOf(name, kInlineElements)) out += ' ';
    };
    std::size_t i = 0;
    while (i < html.size()) {
        const std::size_t lt = html.find('<', i);
        if (lt == std::string_view::npos) {
            out.append(html.substr(i));
            break;
        }
        out.append(html.substr(i, lt - i));
        const bool closing = lt + 1 < html.size() && html[lt + 1] == '/';
        const std::size_t nameStart = lt + (closing ? 2 : 1);
        if (nameStart >= html.size() || !std::isalpha(static_cast<unsigned char>(html[nameStart]))) {
            // Not a tag (a "<" in text, a comment or declaration): passed on as it is.
            out += '<';
            i = lt + 1;
            continue;
        }
        const std::size_t end = tagEnd(html, lt);
        if (end == std::string_view::npos) {
            out.append(html.substr(lt));  // no tag ends after this one: the rest is passed on as it is
            break;
        }
        const std::string name = lowerName(html, nameStart);
        const std::string_view tag = html.substr(lt, end - lt);
        const bool spent = markup + tag.size() > maxMarkup;
        i = end;
        if (closing) {
            const auto match = std::find(open.rbegin(), open.rend(), name);
            if (match != open.rend()) {
                // Always passed on, so a style open when the budget ran out still ends where it should.
                open.erase(std::prev(match.base()), open.end());
                pass(tag);
            } else if (dropped > 0 || spent) {
                if (dropped > 0) --dropped;
                leaveOut(name);
            } else {
                pass(tag);  // a stray end tag: the parser ignores it
            }
            continue;
        }
        if (isOneOf(name, kRawTextElements)) {
            // Passed on whole, up to and with its end tag; past the budget left out whole, being no text to read.
            const std::size_t close = html.find("</", end);
            const std::size_t after = close == std::string_view::npos ? html.size() : close;
            i = after;
            if (spent) continue;
            open.push_back(name);  // its end tag closes it
            pass(tag);
            out.append(html.substr(end, after - end));
            continue;
        }
        if (spent) {
            if (!isOneOf(name, kVoidElements) && !tag.ends_with("/>")) ++dropped;
            leaveOut(name);
            continue;
        }
        if (isOneOf(name, kVoidElements) || tag.ends_with("/>")) {
            pass(tag);
            continue;
        }
        if (!open.empty() && open.back() == name && isOneOf(name, kSelfClosingSiblings)) {
            pass(tag);  // closes its sibling: no deeper
            continue;
        }
        if (open.size() >= maxDepth) {
            ++dropped;
            leaveOut(name);
            continue;
        }
        open.push_back(name);
        pass(tag);
    }
    return out;
}

}  // namespace velk::gfx::detail
