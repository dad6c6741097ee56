#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <velk/gfx/Geometry.hpp>
#include <velk/gfx/TextAttributes.hpp>
#include <velk/gfx/WritingDirection.hpp>

namespace velk::gfx {

namespace detail {
class TextLayout;
}

// A text on one line in one look, as a field shows it, laid out in pieces of a hundred bytes or so that are kept
// from one change to the next: a key lays out again the piece it falls in, and a frame draws the pieces in view.
// Pieces are cut after a space or between two ASCII characters, where shaping reaches across little more than a
// kerning pair; a text with a character that runs right to left is laid out whole, as its order depends on all of it.
class UnwrappedText {
public:
    UnwrappedText();
    ~UnwrappedText();
    UnwrappedText(const UnwrappedText&) = delete;
    UnwrappedText& operator=(const UnwrappedText&) = delete;

    // Lays out `text`, keeping the pieces of the bytes that a change left alone at either end. `direction` is that
    // of the paragraph the text is a piece of.
    void update(std::string_view text, const TextAttributes& attributes, WritingDirection direction);
    double width() const { return width_; }
    // Whether the text runs right to left as a whole (and so sits at the right of a box it fits in).
    bool isRightToLeft() const { return rightToLeft_; }
    // Where the caret stands before byte `index`, from the line's top-left: a line-high rectangle of no width.
    Rect caretRect(std::size_t index) const;
    // For drawing: `show` is called for each piece reaching [left, right) (points from the line's left) with its
    // layout and where that layout's top-left falls.
    void showPieces(double left, double right, const std::function<void(const detail::TextLayout&, Point)>& show) const;

private:
    struct Piece;

    // Lays out text_[from, to) in pieces into `out`.
    void cut(std::size_t from, std::size_t to, std::vector<Piece>& out) const;

    std::string text_;
    TextAttributes attributes_;
    WritingDirection direction_ = WritingDirection::natural;
    unsigned generation_ = 0;
    bool whole_ = false;  // laid out as one piece
    bool rightToLeft_ = false;
    double width_ = 0;
    std::vector<Piece> pieces_;
};

}  // namespace velk::gfx
