/*
 * Maps file extensions to MIME types through a fixed table of pairs, which becomes a hash map on
 * first use. A file name or URL is reduced to its path extension, and the extension is lowercased
 * before the lookup. An extension that is not in the table gets kDefaultMimeType.
 * attachmentFileType gives the extension exactly as it appears, with no lowercasing, for callers
 * that want the raw extension.
 */
#include <velk/agent/MimeType.hpp>

#include <array>
#include <utility>

#include <velk/base/Text.hpp>

namespace velk {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// Every key must be lowercase, because lookups lowercase the extension and an uppercase key could
// never match. Several extensions share one type; for example, "jpg" and "jpeg" both give
// "image/jpeg". If a key were listed twice, the map built from this range would keep the first
// entry.
constexpr std::array<Pair, 94> kMimeTypes{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"shtml", "text/html"},
    {"css", "text/css"},
    {"xml", "text/xml"},
    {"gif", "image/gif"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "application/javascript"},
    {"atom", "application/atom+xml"},
    {"rss", "application/rss+xml"},
    {"mml", "text/mathml"},
    {"txt", "text/plain"},
    {"jad", "text/vnd.sun.j2me.app-descriptor"},
    {"wml", "text/vnd.wap.wml"},
    {"htc", "text/x-component"},
    {"png", "image/png"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"wbmp", "image/vnd.wap.wbmp"},
    {"ico", "image/x-icon"},
    {"jng", "image/x-jng"},
    {"bmp", "image/x-ms-bmp"},
    {"svg", "image/svg+xml"},
    {"svgz", "image/svg+xml"},
    {"webp", "image/webp"},
    {"woff", "application/font-woff"},
    {"jar", "application/java-archive"},
    {"war", "application/java-archive"},
    {"ear", "application/java-archive"},
    {"json", "application/json"},
    {"hqx", "application/mac-binhex40"},
    {"doc", "application/msword"},
    {"pdf", "application/pdf"},
    {"ps", "application/postscript"},
    {"eps", "application/postscript"},
    {"ai", "application/postscript"},
    {"rtf", "application/rtf"},
    {"m3u8", "application/vnd.apple.mpegurl"},
    {"xls", "application/vnd.ms-excel"},
    {"eot", "application/vnd.ms-fontobject"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"wmlc", "application/vnd.wap.wmlc"},
    {"kml", "application/vnd.google-earth.kml+xml"},
    {"kmz", "application/vnd.google-earth.kmz"},
    {"7z", "application/x-7z-compressed"},
    {"cco", "application/x-cocoa"},
    {"jardiff", "application/x-java-archive-diff"},
    {"jnlp", "application/x-java-jnlp-file"},
    {"run", "application/x-makeself"},
    {"pl", "application/x-perl"},
    {"pm", "application/x-perl"},
    {"prc", "application/x-pilot"},
    {"pdb", "application/x-pilot"},
    {"rar", "application/x-rar-compressed"},
    {"rpm", "application/x-redhat-package-manager"},
    {"sea", "application/x-sea"},
    {"swf", "application/x-shockwave-flash"},
    {"sit", "application/x-stuffit"},
    {"tcl", "application/x-tcl"},
    {"tk", "application/x-tcl"},
    {"der", "application/x-x509-ca-cert"},
    {"pem", "application/x-x509-ca-cert"},
    {"crt", "application/x-x509-ca-cert"},
    {"xpi", "application/x-xpinstall"},
    {"xhtml", "application/xhtml+xml"},
    {"xspf", "application/xspf+xml"},
    {"zip", "application/zip"},
    {"epub", "application/epub+zip"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"mid", "audio/midi"},
    {"midi", "audio/midi"},
    {"kar", "audio/midi"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"m4a", "audio/x-m4a"},
    {"ra", "audio/x-realaudio"},
    {"3gpp", "video/3gpp"},
    {"3gp", "video/3gpp"},
    {"ts", "video/mp2t"},
    {"mp4", "video/mp4"},
    {"mpeg", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"mov", "video/quicktime"},
    {"webm", "video/webm"},
    {"flv", "video/x-flv"},
    {"m4v", "video/x-m4v"},
    {"mng", "video/x-mng"},
    {"asx", "video/x-ms-asf"},
    {"asf", "video/x-ms-asf"},
    {"wmv", "video/x-ms-wmv"},
    {"avi", "video/x-msvideo"},
}};

// For example, "JPG" becomes "jpg" and yields "image/jpeg", while "xyz" and an empty extension
// find no key and yield kDefaultMimeType.
std::string mimeTypeOfExtension(std::string_view extension) {
    const auto& table = mimeTypeTable();
    const auto found = table.find(base::toLower(extension));
    return std::string(found == table.end() ? kDefaultMimeType : found->second);
}

}  // namespace

// Built once, on the first call, and C++ makes that first static initialisation thread-safe. Keys
// and values point to string literals, so they stay valid for the whole run.
const std::unordered_map<std::string_view, std::string_view>& mimeTypeTable() {
    static const std::unordered_map<std::string_view, std::string_view> table(kMimeTypes.begin(), kMimeTypes.end());
    return table;
}

// "report.PDF" and "report.pdf" reach the same key, because only the lookup lowercases the
// extension.
std::string mimeType(std::string_view name) { return mimeTypeOfExtension(attachmentFileType(name)); }

// The same lookup, applied to the URL's path extension.
std::string mimeType(const base::URL& url) { return mimeTypeOfExtension(url.pathExtension()); }

// Returns the extension in its original case, so the result may differ from a table key even when
// the type is found.
std::string attachmentFileType(std::string_view name) { return base::pathExtension(name); }

}  // namespace velk
