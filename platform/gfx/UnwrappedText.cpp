#include <velk/gfx/UnwrappedText.hpp>

#include <algorithm>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/FontRegistry.hpp>
#include <velk/gfx/detail/TextLayout.hpp>

namespace velk::gfx {

namespace {

// Bytes a piece holds, give or take: a key lays out one, a frame draws the few in view.
constexpr std::size_t kPiece = 128;

bool ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Whether a character of the text runs right to left: Hebrew, Arabic and their neighbours, their presentation
// forms and the marks and embeddings that turn text round.
bool runsRightToLeft(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0xD6) continue;
        const auto next = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0; };
        if (c <= 0xDF) return true;                                       // U+0580..U+07FF
        if (c == 0xE0 && next(1) >= 0xA0 && next(1) <= 0xA3) return true;  // U+0800..U+08FF
        if (c == 0xE2 && next(1) == 0x80 && (next(2) == 0x8F || next(2) == 0xAB || next(2) == 0xAE)) return true;
        if (c == 0xE2 && next(1) == 0x81 && next(2) == 0xA7) return true;   // U+2067
        if (c == 0xEF && next(1) >= 0xAC && next(1) <= 0xBB) return true;  // U+FB1D..U+FEFF
        if (c == 0xF0 && (next(1) == 0x90 || next(1) == 0x9E) && next(2) >= 0xA0) return true;
    }
    return false;
}

// Where the piece from `from` ends: after the last space between half a piece and a piece on, else between the
// first two ASCII characters from a piece on, else at `to`.
std::size_t pieceEnd(std::string_view text, std::size_t from, std::size_t to) {
    if (to - from <= kPiece + kPiece / 2) return to;
    const std::string_view window = text.substr(from + kPiece / 2, kPiece / 2);
    if (const std::size_t space = window.rfind(' '); space != std::string_view::npos) return from + kPiece / 2 + space + 1;
    for (std::size_t at = from + kPiece; at + kPiece / 2 < to; ++at) {
        if (ascii(text[at - 1]) && ascii(text[at]) && !(text[at - 1] == '\r' && text[at] == '\n')) return at;
    }
    return to;
}

}  // namespace

struct UnwrappedText::Piece {
    std::size_t start = 0, end = 0;
    std::shared_ptr<const detail::TextLayout> layout;
    double x = 0, width = 0;
};

UnwrappedText::UnwrappedText() = default;
UnwrappedText::~UnwrappedText() = default;

void UnwrappedText::update(std::string_view text, const TextAttributes& attributes, WritingDirection direction) {
    const unsigned generation = FontRegistry::shared().generation();
    const bool same = attributes == attributes_ && direction == direction_ && generation == generation_;
    if (same && text == text_ && (!pieces_.empty() || text.empty())) return;
    // A text laid out whole is laid out again whole, and so is one in another look.
    const bool whole = direction == WritingDirection::rightToLeft || runsRightToLeft(text);
    if (!same || whole || whole_) {
        pieces_.clear();
        text_.clear();
        attributes_ = attributes;
        direction_ = direction;
        generation_ = generation;
        whole_ = whole;
    }
    // The bytes changed: the same before `first`, and from `last` of the old ones on, `delta` further.
    std::size_t first = 0;
    while (first < text.size() && first < text_.size() && text[first] == text_[first]) ++first;
    std::size_t last = text_.size();
    const auto delta = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(text_.size());
    while (last > first && static_cast<std::ptrdiff_t>(last) + delta > static_cast<std::ptrdiff_t>(first) &&
           text[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(last) + delta) - 1] == text_[last - 1])
        --last;
    text_.assign(text);

    // The pieces the change reaches or touches are cut anew; those before stay, those after move.
    std::vector<Piece> pieces;
    std::size_t i = 0;
    while (i < pieces_.size() && pieces_[i].end < first) pieces.push_back(std::move(pieces_[i++]));
    std::size_t j = i;
    while (j < pieces_.size() && pieces_[j].start <= last) ++j;
    const std::size_t from = pieces.empty() ? 0 : pieces.back().end;
    const std::size_t to = j < pieces_.size() ? static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pieces_[j].start) + delta)
                                              : text_.size();
    cut(from, to, pieces);
    for (; j < pieces_.size(); ++j) {
        Piece piece = std::move(pieces_[j]);
        piece.start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.start) + delta);
        piece.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(piece.end) + delta);
        pieces.push_back(std::move(piece));
    }
    pieces_ = std::move(pieces);
    double x = 0;
    for (Piece& piece : pieces_) {
        piece.x = x;
        x += piece.width;
    }
    width_ = x;
    rightToLeft_ = !pieces_.empty() && pieces_.front().layout->lineCount() > 0 &&
                   pieces_.front().layout->lineMetrics(0).rightToLeft;
}

void UnwrappedText::cut(std::size_t from, std::size_t to, std::vector<Piece>& out) const {
    const std::string_view text = text_;
    while (from < to) {
        const std::size_t end = whole_ ? to : pieceEnd(text, from, to);
        TextOptions options;
        options.direction = from == 0 ? direction_ : WritingDirection::natural;
        Piece piece;
        piece.start = from;
        piece.end = end;
        piece.layout = std::make_shared<const detail::TextLayout>(
            AttributedString(std::string(text.substr(from, end - from)), attributes_), 0, 0, options);
        piece.width = piece.layout->size().width;
        out.push_back(std::move(piece));
        from = end;
    }
}

Rect UnwrappedText::caretRect(std::size_t index) const {
    if (pieces_.empty()) return {0, 0, 0, attributes_.effectiveFont().lineHeight()};
    auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), index,
                                  [](std::size_t at, const Piece& p) { return at < p.start; });
    const Piece& found = piece == pieces_.begin() ? pieces_.front() : *std::prev(piece);
    const Rect caret = found.layout->caret(std::min(index, found.end) - found.start);
    return caret.offsetBy(found.x, 0);
}

void UnwrappedText::showPieces(double left, double right,
                               const std::function<void(const detail::TextLayout&, Point)>& show) const {
    for (const Piece& piece : pieces_) {
        if (piece.x < right && piece.x + piece.width > left) show(*piece.layout, {piece.x, 0});
    }
}

}  // namespace velk::gfx
