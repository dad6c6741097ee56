#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <velk/gfx/AttributedString.hpp>

struct GumboInternalNode;

namespace velk::gfx::detail {

struct GumboLibrary;

// Turns HTML into attributed text the way a browser lays out flowing text. Internal to gfx; use AttributedString::fromHTML.
class HTMLImporter {
public:
    explicit HTMLImporter(TextAttributes base);
    AttributedString import(std::string_view html);

private:
    struct List {
        bool ordered = false;
        int next = 1;
    };

    // Without the parser's library (the console has said why): the text between the tags, as it stands.
    AttributedString withoutParser(std::string_view html);
    void walk(const GumboInternalNode* node, const TextAttributes& attributes, std::size_t depth);
    void walkChildren(const GumboInternalNode* node, const TextAttributes& attributes, std::size_t depth);
    // Below the styling depth: the text and its line breaks only, without recursing.
    void walkFlat(const GumboInternalNode* node, const TextAttributes& attributes);
    void addNodeText(const GumboInternalNode* node, const TextAttributes& attributes);
    void addText(std::string_view text, const TextAttributes& attributes);
    void addPreformatted(std::string_view text, const TextAttributes& attributes);
    void emit(std::string_view text, const TextAttributes& attributes);
    void softBreak();
    void hardBreak(const TextAttributes& attributes);
    void flushBreak(const TextAttributes& attributes);

    TextAttributes base_;
    const GumboLibrary* gumbo_ = nullptr;
    AttributedString out_;
    std::vector<List> lists_;
    bool atLineStart_ = true;
    bool pendingSpace_ = false;
    TextAttributes spaceAttributes_;  // a space takes the look of the text it came from
    bool pendingBreak_ = false;
    int preformatted_ = 0;
};

}  // namespace velk::gfx::detail
