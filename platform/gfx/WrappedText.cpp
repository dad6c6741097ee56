#include <velk/gfx/WrappedText.hpp>

#include <algorithm>
#include <limits>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/FontRegistry.hpp>
#include <velk/gfx/detail/TextLayout.hpp>

namespace velk::gfx {

namespace {

// Laid out at once where no old break is near: past it, the last line is laid out again.
constexpr std::size_t kChunk = 1024;
// Laid out past an old break, to the end of the word there at most, to see whether a line still starts at it.
constexpr std::size_t kConfirm = 32;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// A line as laid out: the layout it is a line of, kept with the bytes it shows even where a change moved them.
struct WrappedText::Line {
    std::size_t start = 0, end = 0;  // bytes of the text; the end takes in a paragraph's line break
    std::shared_ptr<const detail::TextLayout> layout;  // none for an empty paragraph
    std::size_t layoutStart = 0;  // the byte of the text where the layout's own text starts
    int index = 0;                // in the layout
    double top = 0, height = 0;
    double topInLayout = 0;
    bool opens = false;       // starts a paragraph
    bool rightToLeft = false;  // its paragraph's direction
    bool joined = false;       // kept from before a change whose lines did not meet it: the line before may be short
    bool joining = false;      // laid out up to a joined line
};

WrappedText::WrappedText() = default;
WrappedText::~WrappedText() = default;

void WrappedText::update(std::string_view text, std::size_t from, std::size_t to, const TextAttributes& attributes,
                         double width, const TextOptions& options, double shownBottom) {
    to = std::min(to, text.size());
    from = std::min(from, to);
    const unsigned generation = FontRegistry::shared().generation();
    if (!(attributes == attributes_) || width != width_ || !(options == options_) || generation != generation_) {
        lines_.clear();
        attributes_ = attributes;
        width_ = width;
        options_ = options;
        generation_ = generation;
    }
    const std::string_view part = text.substr(from, to - from);
    if (!lines_.empty() && from == from_ && to == to_ && text.size() == total_ && part == text_) {
        settle(shownBottom, kNone);
        return;
    }

    // The bytes changed, [first, last) of the old ones; after them the same bytes lie `delta` further. Lines of
    // unchanged bytes are kept where the new lines meet them.
    Lines old;
    const auto delta = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(total_);
    std::size_t first = kNone, last = kNone;
    if (!lines_.empty()) {
        const std::size_t same = std::min(to_, text.size());
        first = from_;
        while (first < same && text[first] == text_[first - from_]) ++first;
        if (first == to_ && (to_ < total_ || delta == 0)) first = kNone;  // nothing changed up to the old end
        // A carriage return ends a line alone or with the line feed after it.
        if (first != kNone && first > from_ && text_[first - 1 - from_] == '\r') --first;
        last = to_;
        if (first != kNone) {
            const auto moved = [&](std::size_t at) { return static_cast<std::ptrdiff_t>(at) + delta; };
            while (last > first && last > from_ && moved(last) > static_cast<std::ptrdiff_t>(first) &&
                   moved(last) <= static_cast<std::ptrdiff_t>(text.size()) &&
                   text[static_cast<std::size_t>(moved(last)) - 1] == text_[last - 1 - from_])
                --last;
        }
        // The line the change starts in and, unless it opens a paragraph, the one before (whose last word may now
        // fit) are laid out again.
        std::size_t changed = lines_.size();
        if (first != kNone) {
            changed = 0;
            while (changed + 1 < lines_.size() && lines_[changed + 1].start <= first) ++changed;
            if (changed > 0 && !lines_[changed].opens) --changed;
        }
        const bool cut = to_ < total_;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            Line line = std::move(lines_[i]);
            if (i >= changed) {
                if (line.start < last) continue;
                line.start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line.start) + delta);
                line.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line.end) + delta);
                line.layoutStart = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(line.layoutStart) + delta);
            }
            if (line.start < from || line.end > to) continue;
            // A line the old part's end cut stays only where the new part ends with it; the part's last line ends
            // its layout, so that the caret after it stays on it.
            if (cut && i + 1 == lines_.size() && line.end != to) continue;
            if (line.end == to && line.layout && line.index + 1 < line.layout->lineCount()) continue;
            old.push_back(std::move(line));
        }
    }
    lines_.clear();
    text_.assign(part);
    from_ = from;
    to_ = to;
    total_ = text.size();
    const std::size_t changeEnd = first == kNone ? 0 : static_cast<std::size_t>(static_cast<std::ptrdiff_t>(last) + delta);
    Lines out;
    fill(from, true, out, std::move(old),
         [&](std::size_t position, double top) { return position >= changeEnd && top >= shownBottom; });
    lines_ = std::move(out);
    measure();
}

void WrappedText::reset() {
    lines_.clear();
    text_.clear();
    from_ = to_ = total_ = 0;
    height_ = 0;
}

std::size_t WrappedText::lineStart(std::size_t position) const {
    if (lines_.empty() || position < from_ || position >= to_) return position;
    auto line = std::upper_bound(lines_.begin(), lines_.end(), position,
                                 [](std::size_t at, const Line& l) { return at < l.start; });
    return line == lines_.begin() ? position : std::prev(line)->start;
}

Rect WrappedText::caretRect(std::size_t position) {
    settle(-std::numeric_limits<double>::infinity(), position);
    const double lineHeight = attributes_.effectiveFont().lineHeight();
    if (lines_.empty()) return {0, 0, 0, lineHeight};
    auto found = std::upper_bound(lines_.begin(), lines_.end(), position,
                                  [](std::size_t at, const Line& l) { return at < l.start; });
    const Line& line = found == lines_.begin() ? lines_.front() : *std::prev(found);
    if (!line.layout) {
        const double x = options_.alignment == TextAlignment::center ? width_ / 2
                         : options_.alignment == TextAlignment::right || line.rightToLeft ? width_
                                                                                          : 0;
        return {x, line.top, 0, line.height};
    }
    const std::size_t at = std::clamp(position, line.start, line.end);
    const Rect caret = line.layout->caret(at - line.layoutStart);
    return {caret.x(), caret.y() - line.topInLayout + line.top, 0, caret.height()};
}

void WrappedText::showLines(double top, double bottom,
                            const std::function<void(const detail::TextLayout&, int, Point)>& show) {
    settle(bottom, kNone);
    auto line = std::lower_bound(lines_.begin(), lines_.end(), top,
                                 [](const Line& l, double y) { return l.top + l.height < y; });
    for (; line != lines_.end() && line->top < bottom; ++line) {
        if (line->layout) show(*line->layout, line->index, {0, line->top - line->topInLayout});
    }
}

void WrappedText::settle(double bottom, std::size_t position) {
    for (;;) {
        auto joined = std::find_if(lines_.begin(), lines_.end(), [](const Line& l) { return l.joined; });
        if (joined == lines_.end() || joined == lines_.begin()) return;
        auto start = std::prev(joined);
        while (start != lines_.begin() && std::prev(start)->joining) --start;
        if (!(std::prev(joined)->top < bottom || (position != kNone && position >= start->start))) return;
        Lines out(std::make_move_iterator(lines_.begin()), std::make_move_iterator(start));
        Lines old(std::make_move_iterator(joined), std::make_move_iterator(lines_.end()));
        const std::size_t from = start->start;
        const bool opens = start->opens;
        lines_.clear();
        fill(from, opens, out, std::move(old), [&](std::size_t at, double top) {
            return top >= bottom && (position == kNone || at > position);
        });
        lines_ = std::move(out);
        measure();
    }
}

void WrappedText::fill(std::size_t start, bool opens, Lines& out, Lines old, const Enough& enough) const {
    const auto byteAt = [this](std::size_t at) { return text_[at - from_]; };
    const auto separatorLength = [&](std::size_t at) -> std::size_t {
        if (at >= to_) return 0;
        if (byteAt(at) == '\r') return at + 1 < to_ && byteAt(at + 1) == '\n' ? 2 : 1;
        if (byteAt(at) == '\n') return 1;
        return text_.compare(at - from_, 3, "\u2029") == 0 ? 3 : 0;
    };
    const auto paragraphEnd = [&](std::size_t at) {
        for (std::size_t i = text_.find_first_of("\r\n\xE2", at - from_); i != std::string::npos;
             i = text_.find_first_of("\r\n\xE2", i + 1)) {
            if (separatorLength(from_ + i) > 0) return from_ + i;
        }
        return to_;
    };
    const auto endsSeparator = [&](std::size_t at) {
        if (at <= from_) return false;
        const char before = byteAt(at - 1);
        return before == '\n' || (before == '\r' && (at == to_ || byteAt(at) != '\n')) ||
               (at >= from_ + 3 && text_.compare(at - 3 - from_, 3, "\u2029") == 0);
    };
    const auto charBoundary = [&](std::size_t at, std::size_t limit) {
        while (at < limit && continuation(byteAt(at))) ++at;
        return std::min(at, limit);
    };
    // The direction of the paragraph laid out last, which one without a strong character takes, as pango has it.
    const auto previous = [&] {
        return out.empty() ? WritingDirection::natural
                           : out.back().rightToLeft ? WritingDirection::rightToLeft : WritingDirection::leftToRight;
    };
    const auto hasStrong = [&](std::size_t at, std::size_t end) {
        return firstStrongDirection(std::string_view(text_).substr(at - from_, end - at)) != WritingDirection::natural;
    };
    // The direction a piece from `at` is laid out in: the part's first paragraph takes the one given; a paragraph
    // found here its own, or the one before's where it has no strong character; a line within one its paragraph's.
    const auto directionAt = [&](std::size_t at, bool opening, std::size_t end) {
        if (at == from_ || (!opening && out.empty())) return options_.direction;
        if (opening) return hasStrong(at, end) ? WritingDirection::natural : previous();
        return previous();
    };
    // Whether an old line at `at` is the line a layout from there would make: same opening, same direction.
    const auto meets = [&](const Line& line, std::size_t at, bool opening) {
        WritingDirection d = options_.direction;
        if (at != from_) {
            if (line.opens != opening) return false;
            const std::size_t end = opening ? paragraphEnd(at) : at;
            d = opening ? firstStrongDirection(std::string_view(text_).substr(at - from_, end - at)) : previous();
            if (opening && d == WritingDirection::natural) d = previous();
        }
        return d == WritingDirection::natural || line.rightToLeft == (d == WritingDirection::rightToLeft);
    };

    double y = out.empty() ? 0 : out.back().top + out.back().height;
    const auto append = [&](Line line) {
        line.top = y;
        y += line.height;
        out.push_back(std::move(line));
    };
    std::size_t pos = start, next = 0;
    std::size_t missed = 0;  // pieces laid out since an old line was met
    // Takes the old lines from `next` on while each follows the one before.
    const auto takeRun = [&] {
        std::size_t end = old[next].start;
        while (next < old.size() && old[next].start == end) {
            end = old[next].end;
            append(std::move(old[next]));
            ++next;
        }
        pos = end;
        opens = endsSeparator(pos);
    };
    const double lineHeight = attributes_.effectiveFont().lineHeight();
    for (;;) {
        while (next < old.size() && old[next].start < pos) ++next;
        if (next < old.size() && old[next].start == pos) {
            if (meets(old[next], pos, opens)) {
                missed = 0;
                old[next].joined = false;
                takeRun();
                continue;
            }
            ++next;
        }
        if (pos >= to_) {
            // A text ending with a line break ends with an empty line, as the caret after it shows.
            if (out.empty() || (endsSeparator(pos) && out.back().start != pos)) {
                Line empty;
                empty.start = empty.end = pos;
                empty.height = lineHeight;
                empty.opens = true;
                empty.rightToLeft = !out.empty() && out.back().rightToLeft;
                append(std::move(empty));
            }
            return;
        }
        const std::size_t paragraphStop = paragraphEnd(pos);
        if (paragraphStop == pos && paragraphStop + separatorLength(pos) < to_) {
            Line empty;
            empty.start = pos;
            empty.end = pos + separatorLength(pos);
            empty.height = lineHeight;
            empty.opens = true;
            empty.rightToLeft = !out.empty() && out.back().rightToLeft;
            append(std::move(empty));
            pos = out.back().end;
            opens = true;
            continue;
        }
        // A text ending with a line break: pango gives its last line the break's height, so it is laid out with it.
        const std::size_t separator = separatorLength(paragraphStop);
        const std::size_t stop = separator > 0 && paragraphStop + separator == to_ ? to_ : paragraphStop;
        const bool ahead = next < old.size() && old[next].start < paragraphStop;
        const WritingDirection direction = directionAt(pos, opens, paragraphStop);
        std::size_t end = stop;
        const bool joining = ahead && enough(pos, y);
        if (joining) {
            // Joined on: the piece up to the old line is laid out alone, its last line short until settled.
            end = old[next].start;
        } else {
            if (ahead) {
                // To an old line and a little past it; after pieces that met none, to the third one ahead, as each
                // piece's last line is laid out again.
                std::size_t target = next;
                while (target + 1 < old.size() && target < next + std::min<std::size_t>(missed, 2) &&
                       old[target + 1].start < paragraphStop)
                    ++target;
                const std::size_t at = old[target].start - from_;
                const std::size_t space = text_.find_first_of(" \t", at);
                end = std::min(end, space != std::string::npos && space - at < kConfirm ? from_ + space + 1
                                                                                        : from_ + at + kConfirm);
            }
            if (end > pos + kChunk) end = pos + kChunk;
            end = end < paragraphStop ? charBoundary(end, paragraphStop) : stop;
        }
        std::shared_ptr<const detail::TextLayout> layout = layOut(pos, end, direction);
        // A piece that does not reach the paragraph's end must show one line ended by a break of its own.
        while (!joining && end < paragraphStop && layout->lineCount() < 2) {
            end = charBoundary(std::min(paragraphStop, pos + 2 * (end - pos) + kConfirm), paragraphStop);
            if (end == paragraphStop) end = stop;
            layout = layOut(pos, end, direction);
        }
        const bool whole = end == stop || joining;
        const int count = layout->lineCount();
        const int complete = whole ? count : count - 1;
        const std::size_t layoutStart = pos;
        std::size_t resume = pos;
        bool met = false;
        for (int i = 0; i < complete; ++i) {
            const detail::TextLayout::LineMetrics metrics = layout->lineMetrics(i);
            const std::size_t lineStart = i == 0 ? layoutStart : std::clamp(layoutStart + metrics.start, resume, end);
            if (i > 0) {
                while (next < old.size() && old[next].start < lineStart) ++next;
                met = next < old.size() && old[next].start == lineStart && !joining;
                if (met) break;  // taken from there on
            }
            const std::size_t lineEnd = i + 1 < count ? std::clamp(layoutStart + layout->lineMetrics(i + 1).start, lineStart, end)
                                        : end == paragraphStop ? end + separator
                                                               : end;
            Line line{lineStart, lineEnd, layout, layoutStart, i};
            line.height = metrics.height;
            line.topInLayout = metrics.top;
            line.opens = (i == 0 && opens) || endsSeparator(lineStart);
            line.rightToLeft = metrics.rightToLeft;
            line.joining = joining;
            append(std::move(line));
            resume = lineEnd;
        }
        if (joining) {
            old[next].joined = true;
            takeRun();
            continue;
        }
        if (!met) ++missed;
        if (!met && whole) {
            if (resume >= to_) return;
            pos = resume;
            opens = true;
            continue;
        }
        // The line after goes on past the piece, or meets an old one: from its start. A piece whose lines could not
        // be told apart (bytes pango read otherwise) is taken whole.
        if (resume == layoutStart) {
            Line line{pos, end, layout, layoutStart, 0};
            const detail::TextLayout::LineMetrics metrics = layout->lineMetrics(0);
            line.height = metrics.height;
            line.topInLayout = metrics.top;
            line.opens = opens;
            line.rightToLeft = metrics.rightToLeft;
            append(std::move(line));
            resume = end;
        }
        pos = resume;
        opens = endsSeparator(pos);
    }
}

std::shared_ptr<const detail::TextLayout> WrappedText::layOut(std::size_t from, std::size_t to,
                                                              WritingDirection direction) const {
    TextOptions options = options_;
    options.direction = direction;
    options.numberOfLines = 0;
    return std::make_shared<const detail::TextLayout>(AttributedString(text_.substr(from - from_, to - from), attributes_),
                                                      width_, 0, options);
}

void WrappedText::measure() {
    double y = 0;
    for (Line& line : lines_) {
        line.top = y;
        y += line.height;
    }
    height_ = y;
}

}  // namespace velk::gfx
