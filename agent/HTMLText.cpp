#include <velk/agent/HTMLText.hpp>

#include <velk/base/Console.hpp>
#include <velk/base/Regex.hpp>
#include <velk/base/UTF8.hpp>

namespace velk {

std::optional<gfx::AttributedString> htmlToAttributedString(std::string_view html) {
    if (!base::UTF8::isValid(html)) {
        base::console().error("Error converting HTML to attributed string: the text is not valid UTF-8.");
        return std::nullopt;
    }
    return gfx::AttributedString::fromHTML(html);
}

std::string stripHTMLTags(std::string_view text) {
    // Byte-wise: a tag never holds ">", and stray bytes outside UTF-8 must not stop the match.
    static const base::Regex kTag("<[^>]+>", base::Regex::Encoding::latin1);
    return kTag.replaceAll(text, "");
}

}  // namespace velk
