#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <velk/gfx/Geometry.hpp>
#include <velk/gfx/TextAttributes.hpp>
#include <velk/gfx/TextOptions.hpp>
#include <velk/gfx/WritingDirection.hpp>

namespace velk::gfx {

namespace detail {
class TextLayout;
}

// A part of a long text in one look, wrapped to a width as a text view shows it, kept laid out line by line from one
// change to the next: laying out costs a millisecond a kilobyte, so a change lays out again only from the line before
// it until the new breaks meet the old ones. Where they do not meet soon after the change (one unbroken word), the
// old lines are joined on after a short line and laid out again only when drawn or when the caret is asked among
// them. Settled, the breaks are those of the part laid out at once.
class WrappedText {
public:
    WrappedText();
    ~WrappedText();
    WrappedText(const WrappedText&) = delete;
    WrappedText& operator=(const WrappedText&) = delete;

    // Lays out `text[from, to)`, keeping the lines of the bytes it had laid out that a change left alone.
    // `options.direction` is that of the paragraph the part starts in. Lines above `shownBottom` (points from the
    // part's top) are settled; below, a change's lines may be joined on.
    void update(std::string_view text, std::size_t from, std::size_t to, const TextAttributes& attributes, double width,
                const TextOptions& options, double shownBottom);
    // The start of the line laid out around `position` (a byte of the text), or `position` itself where none is: a
    // part that starts there keeps the lines after it.
    std::size_t lineStart(std::size_t position) const;
    // All lines, each as high as its tallest run.
    double height() const { return height_; }
    // Where the caret stands before byte `position` of the text, from the part's top-left: a line-high rectangle of
    // no width.
    Rect caretRect(std::size_t position);
    // For drawing: `show` is called for each line reaching [top, bottom) (points from the part's top) with its layout,
    // its index there and where that layout's top-left falls. Joined lines there are laid out again first.
    void showLines(double top, double bottom, const std::function<void(const detail::TextLayout&, int, Point)>& show);
    // Forgets every line: for a text put in place of another, whose bytes the old lines do not describe.
    void reset();

private:
    struct Line;
    using Lines = std::vector<Line>;
    // When a layout looking for old breaks to meet may stop and join them on instead.
    using Enough = std::function<bool(std::size_t position, double top)>;

    // Lays out from `start` (where a line starts) to the part's end after `out`, taking the lines of `old` from where
    // a new line starts as one of them does.
    void fill(std::size_t start, bool opens, Lines& out, Lines old, const Enough& enough) const;
    // Lays out again the joined lines down to `bottom`, or down to the line of byte `position`.
    void settle(double bottom, std::size_t position);
    std::shared_ptr<const detail::TextLayout> layOut(std::size_t from, std::size_t to, WritingDirection direction) const;
    void measure();

    std::string text_;  // the bytes laid out: the text from from_ to to_
    std::size_t from_ = 0, to_ = 0, total_ = 0;
    TextAttributes attributes_;
    double width_ = 0;
    TextOptions options_;
    unsigned generation_ = 0;
    double height_ = 0;
    std::vector<Line> lines_;
};

}  // namespace velk::gfx
