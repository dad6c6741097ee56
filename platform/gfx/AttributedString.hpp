#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <velk/gfx/Geometry.hpp>
#include <velk/gfx/TextAttributes.hpp>
#include <velk/gfx/TextOptions.hpp>

namespace velk::gfx {

// UTF-8 text made of runs, each with its own attributes. Neighbouring runs with equal attributes merge.
class AttributedString {
public:
    struct Run {
        std::string text;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    AttributedString(std::string text, TextAttributes attributes = {});

    // HTML as a browser would show it in flowing text: b/strong, i/em, u, a, br, p, div, span, headings,
    // ul/ol/li and entities; unknown tags keep their text, script and style are dropped. Runs start from
    // `base` (its font and colour). Block breaks become line breaks, never leading or trailing ones.
    static AttributedString fromHTML(std::string_view html, const TextAttributes& base = {});
    // Opens the HTML reader on a thread of its own, once: a screen that may soon show HTML text finds it ready
    // instead of loading it in the turn that draws its first frame.
    static void prepareHTML();

    const std::vector<Run>& runs() const { return runs_; }
    // The plain text of all runs.
    std::string string() const;
    bool isEmpty() const { return runs_.empty(); }
    std::size_t length() const;  // in bytes of UTF-8

    // The first `bytes` bytes at most, cut before a character, with an ellipsis where text was cut off.
    AttributedString truncated(std::size_t bytes) const;

    void append(std::string_view text, const TextAttributes& attributes);
    void append(const AttributedString& other);

    // Size on one line (line breaks in the text still break), in points.
    Size size() const;
    // Size when wrapped to `width` points with the given options; width <= 0 means no wrapping.
    Size boundingSize(double width, const TextOptions& options = {}) const;
    // Where the caret stands before the byte at `index` when the text is drawn in a rectangle `width` points wide
    // (a line-high rectangle of no width, from the rectangle's top-left). Not for empty text.
    Rect caretRect(std::size_t index, double width, const TextOptions& options = {}) const;

    // The bytes of text this thread has laid out so far (for measuring or drawing): shaping is what text costs, so
    // benchmarks and tests read from it how the work grows.
    static std::size_t bytesLaidOut();

    bool operator==(const AttributedString&) const = default;

private:
    std::vector<Run> runs_;
};

}  // namespace velk::gfx
