/*
 * Converts HTML to an AttributedString. import loads the parser library, caps nesting and markup
 * with HTMLNestingLimit, parses into memory owned by a ParserMemory and walks the tree, appending
 * to out_; without the library, withoutParser keeps the text between tags. Below kMaxStyledDepth
 * the walk recurses and adds styles, list markers and indents; from that depth on, walkFlat goes
 * on with fixed attributes. atLineStart_, pendingSpace_ and pendingBreak_ hold back spaces and
 * line breaks until a word arrives, so whitespace collapses as a browser's does.
 */
#include <velk/gfx/detail/HTMLImporter.hpp>

#include <cstddef>
#include <cstdlib>

#include <velk/gfx/detail/GumboLibrary.hpp>
#include <velk/gfx/detail/HTMLNestingLimit.hpp>

namespace velk::gfx::detail {
namespace {

// Server texts can nest without end. Tags nesting deeper than this are dropped before parsing (the parser
// slows down with the nesting), and elements the parser still places deeper add their text and line breaks
// but no style, list marker or indent.
constexpr std::size_t kMaxStyledDepth = 64;
// Markup past this styles no more: pages of text keep their words, not thousands of short styled runs.
constexpr std::size_t kMaxMarkupBytes = 64 * 1024;

// Every block the parser allocates, freed in one go: the parser's own clean-up recurses down the tree.
class ParserMemory {
public:
    // The list is circular with head_ as its sentinel: it is empty when head_ points at itself, so
    // linking and unlinking need no null checks.
    ParserMemory() { head_.previous = head_.next = &head_; }
    // Frees every block still linked, which at the end of import means the whole parse tree, in
    // one loop.
    ~ParserMemory() {
        for (Block* block = head_.next; block != &head_;) {
            Block* next = block->next;
            std::free(block);
            block = next;
        }
    }
    ParserMemory(const ParserMemory&) = delete;
    ParserMemory& operator=(const ParserMemory&) = delete;

    // Puts a Block header in front of each allocation and links it right after head_; the parser
    // gets the bytes past the header. Block is aligned to max_align_t, so block + 1 keeps that
    // alignment.
    static void* allocate(void* memory, size_t size) {
        auto* self = static_cast<ParserMemory*>(memory);
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
        if (!block) std::abort();  // as the parser's own allocator does
        block->next = self->head_.next;
        block->previous = &self->head_;
        self->head_.next->previous = block;
        self->head_.next = block;
        return block + 1;
    }

    // Steps back over the header and unlinks the block in constant time, so memory the parser
    // frees mid-parse is not held until the end; null is ignored.
    static void deallocate(void*, void* pointer) {
        if (!pointer) return;
        Block* block = static_cast<Block*>(pointer) - 1;
        block->previous->next = block->next;
        block->next->previous = block->previous;
        std::free(block);
    }

private:
    struct alignas(std::max_align_t) Block {
        Block* previous;
        Block* next;
    };
    Block head_;
};

// Browsers' default colour for links.
const Color kLinkColor = Color::rgba(0, 0, 238.0 / 255);

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Elements on lines of their own: each gets a soft break before and after. Table cells are not
// among them; spaces set them apart instead.
bool isBlock(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_LI:
        case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
        case GUMBO_TAG_H6: case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_PRE: case GUMBO_TAG_SECTION:
        case GUMBO_TAG_ARTICLE: case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER: case GUMBO_TAG_NAV:
        case GUMBO_TAG_ASIDE: case GUMBO_TAG_TABLE: case GUMBO_TAG_TR: case GUMBO_TAG_HR:
        case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_DD: case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_ADDRESS: case GUMBO_TAG_MAIN:
            return true;
        default:
            return false;
    }
}

// Elements whose content is never shown as text.
bool isHidden(GumboTag tag) {
    return tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_TEMPLATE ||
           tag == GUMBO_TAG_TITLE;
}

// Heading size factors: an H2 in 12 pt text becomes 18 pt; H4 keeps its size and is only made
// bold.
double headingScale(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_H1: return 2;
        case GUMBO_TAG_H2: return 1.5;
        case GUMBO_TAG_H3: return 1.17;
        case GUMBO_TAG_H5: return 0.83;
        case GUMBO_TAG_H6: return 0.67;
        default: return 1;
    }
}

// Adds this element's look to the parent's attributes, so styles nest: <b><i>x</i></b> is bold and
// italic. An A without href is left unstyled.
TextAttributes styled(const GumboLibrary& gumbo, const GumboElement& element, TextAttributes attributes) {
    switch (element.tag) {
        case GUMBO_TAG_B: case GUMBO_TAG_STRONG: case GUMBO_TAG_TH:
            attributes.bold = true;
            break;
        case GUMBO_TAG_I: case GUMBO_TAG_EM: case GUMBO_TAG_CITE: case GUMBO_TAG_VAR: case GUMBO_TAG_DFN:
            attributes.italic = true;
            break;
        case GUMBO_TAG_U: case GUMBO_TAG_INS:
            attributes.underline = true;
            break;
        case GUMBO_TAG_A:
            if (const GumboAttribute* href = gumbo.getAttribute(&element.attributes, "href")) {
                attributes.link = href->value;
                attributes.underline = true;
                attributes.color = kLinkColor;
            }
            break;
        case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
            attributes.bold = true;
            attributes.font = attributes.font.withSize(attributes.font.pointSize() * headingScale(element.tag));
            break;
        default:
            break;
    }
    return attributes;
}

}  // namespace

HTMLImporter::HTMLImporter(TextAttributes base) : base_(std::move(base)) {}

// The parse tree lives in memory's blocks and is freed when import returns, after walk has copied
// all of its text into out_.
AttributedString HTMLImporter::import(std::string_view html) {
    gumbo_ = GumboLibrary::shared();
    if (!gumbo_) return withoutParser(html);
    ParserMemory memory;
    // Copies the library's defaults, so the shared options stay as they are; only the allocator
    // hooks differ.
    GumboOptions options = *gumbo_->defaultOptions;
    options.allocator = &ParserMemory::allocate;
    options.deallocator = &ParserMemory::deallocate;
    options.userdata = &memory;
    // The tree goes with `memory`; gumbo_destroy_output would recurse through it.
    const std::string limited = HTMLNestingLimit::apply(html, kMaxStyledDepth, kMaxMarkupBytes);
    GumboOutput* output = gumbo_->parseWithOptions(&options, limited.data(), limited.size());
    walk(output->root, base_, 0);
    // A label would show a trailing break as an empty line.
    AttributedString result;
    std::string all = out_.string();
    // Trims trailing newlines by cutting the runs at keep. Example: runs "Hi\n" and "\n" give keep
    // = 2, so the first is cut to "Hi" and the second is dropped; output of newlines only gives an
    // empty result.
    std::size_t keep = all.find_last_not_of('\n');
    keep = keep == std::string::npos ? 0 : keep + 1;
    std::size_t offset = 0;
    for (const auto& run : out_.runs()) {
        if (offset >= keep) break;
        result.append(std::string_view(run.text).substr(0, keep - offset), run.attributes);
        offset += run.text.size();
    }
    return result;
}

// Drops everything from each < to the next >, an unclosed tag through to the end; entities stay as
// written. Example: "<p>Hi  there</p>" gives "Hi there".
AttributedString HTMLImporter::withoutParser(std::string_view html) {
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<') inTag = true;
        else if (c == '>') inTag = false;
        else if (!inTag) text += c;
    }
    addText(text, base_);
    return out_;
}

void HTMLImporter::walkChildren(const GumboNode* node, const TextAttributes& attributes, std::size_t depth) {
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        walk(static_cast<const GumboNode*>(children.data[i]), attributes, depth + 1);
    }
}

void HTMLImporter::addNodeText(const GumboNode* node, const TextAttributes& attributes) {
    if (preformatted_ > 0) addPreformatted(node->v.text.text, attributes);
    else addText(node->v.text.text, attributes);
}

// An explicit stack replaces recursion, so no depth of tree can exhaust the call stack. Children
// are pushed last to first and pop in document order: for children a, b, c the stack holds the
// closing entry, then c, b, a. All text keeps the attributes in force at the depth limit.
void HTMLImporter::walkFlat(const GumboNode* node, const TextAttributes& attributes) {
    // An element's entry is visited twice: first to open it (and push its children), then to close it.
    struct Entry {
        const GumboNode* node;
        bool closing;
    };
    std::vector<Entry> pending{{node, false}};
    while (!pending.empty()) {
        const Entry entry = pending.back();
        pending.pop_back();
        const GumboNode* current = entry.node;
        if (current->type == GUMBO_NODE_TEXT || current->type == GUMBO_NODE_WHITESPACE ||
            current->type == GUMBO_NODE_CDATA) {
            addNodeText(current, attributes);
            continue;
        }
        if (current->type != GUMBO_NODE_ELEMENT || isHidden(current->v.element.tag)) continue;
        const GumboTag tag = current->v.element.tag;
        if (tag == GUMBO_TAG_BR) {
            hardBreak(attributes);
            continue;
        }
        // Runs on both the opening and the closing visit, giving a block the same breaks walk
        // gives it.
        if (isBlock(tag)) softBreak();
        if (entry.closing) continue;
        pending.push_back({current, true});
        const GumboVector& children = current->v.element.children;
        for (unsigned i = children.length; i > 0; --i) {
            pending.push_back({static_cast<const GumboNode*>(children.data[i - 1]), false});
        }
    }
}

void HTMLImporter::walk(const GumboNode* node, const TextAttributes& attributes, std::size_t depth) {
    switch (node->type) {
        case GUMBO_NODE_DOCUMENT: {
            const GumboVector& children = node->v.document.children;
            for (unsigned i = 0; i < children.length; ++i) {
                walk(static_cast<const GumboNode*>(children.data[i]), attributes, depth + 1);
            }
            return;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            addNodeText(node, attributes);
            return;
        case GUMBO_NODE_ELEMENT:
            break;
        default:
            return;  // comments, templates
    }
    // From this depth on, the subtree gets no new styles, list markers or indents.
    if (depth >= kMaxStyledDepth) {
        walkFlat(node, attributes);
        return;
    }
    const GumboElement& element = node->v.element;
    if (isHidden(element.tag)) return;
    if (element.tag == GUMBO_TAG_BR) {
        hardBreak(attributes);
        return;
    }
    TextAttributes inner = styled(*gumbo_, element, attributes);
    bool block = isBlock(element.tag);
    if (block) softBreak();
    switch (element.tag) {
        case GUMBO_TAG_UL:
        case GUMBO_TAG_OL:
            // Each list counts its own items from 1; popping it after its children gives the outer
            // list's items their count back.
            lists_.push_back({element.tag == GUMBO_TAG_OL, 1});
            walkChildren(node, inner, depth);
            lists_.pop_back();
            break;
        case GUMBO_TAG_LI: {
            // Four spaces per list level past the first, then a number or bullet. Example: the
            // third item of an ordered list inside another list gets "    3. "; an item outside
            // any list gets an unindented bullet.
            std::string marker(lists_.size() > 1 ? 4 * (lists_.size() - 1) : 0, ' ');
            if (!lists_.empty() && lists_.back().ordered) marker += std::to_string(lists_.back().next++) + ". ";
            else marker += "\u2022 ";
            flushBreak(inner);
            emit(marker, inner);
            atLineStart_ = true;  // the item's first word takes no space before it
            walkChildren(node, inner, depth);
            break;
        }
        case GUMBO_TAG_PRE:
            ++preformatted_;
            walkChildren(node, inner, depth);
            --preformatted_;
            break;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            // A cell gets a pending space in the row's attributes before and after its content; it
            // is written only in front of a following word, so a row's cells read "a b c".
            spaceAttributes_ = attributes;
            pendingSpace_ = true;
            walkChildren(node, inner, depth);
            spaceAttributes_ = attributes;
            pendingSpace_ = true;
            break;
        default:
            walkChildren(node, inner, depth);
            break;
    }
    if (block) softBreak();
}

// Collapses each whitespace run into one pending space, written only in front of the next word and
// never at a line start, so leading and trailing whitespace vanish. Example: "  a \n b " at a line
// start adds "a", then " b".
void HTMLImporter::addText(std::string_view text, const TextAttributes& attributes) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (isSpace(text[i])) {
            if (!pendingSpace_) spaceAttributes_ = attributes;
            pendingSpace_ = true;
            while (i < text.size() && isSpace(text[i])) ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !isSpace(text[end])) ++end;
        flushBreak(attributes);
        if (pendingSpace_ && !atLineStart_) emit(" ", spaceAttributes_);
        emit(text.substr(i, end - i), attributes);
        atLineStart_ = false;
        pendingSpace_ = false;
        i = end;
    }
}

// Keeps the text exactly; ending on a newline counts as a line start, so a following block adds no
// second break.
void HTMLImporter::addPreformatted(std::string_view text, const TextAttributes& attributes) {
    if (text.empty()) return;
    flushBreak(attributes);
    emit(text, attributes);
    atLineStart_ = text.back() == '\n';
    pendingSpace_ = false;
}

void HTMLImporter::emit(std::string_view text, const TextAttributes& attributes) { out_.append(text, attributes); }

// Only records the break; it is written when text follows, so repeated calls give one newline and
// a block at the end leaves none.
void HTMLImporter::softBreak() {
    if (!atLineStart_) pendingBreak_ = true;
}

// The newline takes the attributes of the text that follows it.
void HTMLImporter::flushBreak(const TextAttributes& attributes) {
    if (!pendingBreak_) return;
    emit("\n", attributes);
    pendingBreak_ = false;
    atLineStart_ = true;
}

// Always writes a newline after any pending soft one, so two <br> leave an empty line; whitespace
// before it is dropped.
void HTMLImporter::hardBreak(const TextAttributes& attributes) {
    flushBreak(attributes);
    emit("\n", attributes);
    atLineStart_ = true;
    pendingSpace_ = false;
}

}  // namespace velk::gfx::detail
