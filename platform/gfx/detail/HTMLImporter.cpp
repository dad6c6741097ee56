#include <velk/gfx/detail/HTMLImporter.hpp>

#include <gumbo.h>

namespace velk::gfx::detail {
namespace {

// Browsers' default colour for links.
const Color kLinkColor = Color::rgba(0, 0, 238.0 / 255);

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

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

TextAttributes styled(const GumboElement& element, TextAttributes attributes) {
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
            if (const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href")) {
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

AttributedString HTMLImporter::import(std::string_view html) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    walk(output->root, base_);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    // A label would show a trailing break as an empty line.
    AttributedString result;
    std::string all = out_.string();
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

void HTMLImporter::walkChildren(const GumboNode* node, const TextAttributes& attributes) {
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) walk(static_cast<const GumboNode*>(children.data[i]), attributes);
}

void HTMLImporter::walk(const GumboNode* node, const TextAttributes& attributes) {
    switch (node->type) {
        case GUMBO_NODE_DOCUMENT: {
            const GumboVector& children = node->v.document.children;
            for (unsigned i = 0; i < children.length; ++i) walk(static_cast<const GumboNode*>(children.data[i]), attributes);
            return;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
            if (preformatted_ > 0) addPreformatted(node->v.text.text, attributes);
            else addText(node->v.text.text, attributes);
            return;
        case GUMBO_NODE_ELEMENT:
            break;
        default:
            return;  // comments, templates
    }
    const GumboElement& element = node->v.element;
    if (isHidden(element.tag)) return;
    if (element.tag == GUMBO_TAG_BR) {
        hardBreak(attributes);
        return;
    }
    TextAttributes inner = styled(element, attributes);
    bool block = isBlock(element.tag);
    if (block) softBreak();
    switch (element.tag) {
        case GUMBO_TAG_UL:
        case GUMBO_TAG_OL:
            lists_.push_back({element.tag == GUMBO_TAG_OL, 1});
            walkChildren(node, inner);
            lists_.pop_back();
            break;
        case GUMBO_TAG_LI: {
            std::string marker(lists_.size() > 1 ? 4 * (lists_.size() - 1) : 0, ' ');
            if (!lists_.empty() && lists_.back().ordered) marker += std::to_string(lists_.back().next++) + ". ";
            else marker += "\u2022 ";
            flushBreak(inner);
            emit(marker, inner);
            atLineStart_ = true;  // the item's first word takes no space before it
            walkChildren(node, inner);
            break;
        }
        case GUMBO_TAG_PRE:
            ++preformatted_;
            walkChildren(node, inner);
            --preformatted_;
            break;
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            spaceAttributes_ = attributes;
            pendingSpace_ = true;
            walkChildren(node, inner);
            spaceAttributes_ = attributes;
            pendingSpace_ = true;
            break;
        default:
            walkChildren(node, inner);
            break;
    }
    if (block) softBreak();
}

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

void HTMLImporter::addPreformatted(std::string_view text, const TextAttributes& attributes) {
    if (text.empty()) return;
    flushBreak(attributes);
    emit(text, attributes);
    atLineStart_ = text.back() == '\n';
    pendingSpace_ = false;
}

void HTMLImporter::emit(std::string_view text, const TextAttributes& attributes) { out_.append(text, attributes); }

void HTMLImporter::softBreak() {
    if (!atLineStart_) pendingBreak_ = true;
}

void HTMLImporter::flushBreak(const TextAttributes& attributes) {
    if (!pendingBreak_) return;
    emit("\n", attributes);
    pendingBreak_ = false;
    atLineStart_ = true;
}

void HTMLImporter::hardBreak(const TextAttributes& attributes) {
    flushBreak(attributes);
    emit("\n", attributes);
    atLineStart_ = true;
    pendingSpace_ = false;
}

}  // namespace velk::gfx::detail
