/*
 * Turns text into an address and back. parse splits the text, in order, into the scheme, the
 * fragment, the query, an optional authority (user info, host, port) and the path; absoluteString
 * joins the same fields again. A file address keeps its path decoded, as a file-system path, and
 * encodes it only when it is written out. Any other scheme keeps its path exactly as it was given,
 * still encoded.
 */
#include <velk/base/URL.hpp>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include <velk/base/Text.hpp>

namespace velk::base {

namespace {

// Characters a path keeps unencoded besides the unreserved ones (RFC 3986 pchar and "/").
constexpr std::string_view kPathKeep = "/!$&'()*+,;=:@";

// This check covers only the characters after the first one; parse separately requires the first
// character to be a letter.
bool isSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// A byte at or below the space, or DEL, makes parse refuse the text. Bytes of 0x80 and above pass,
// so raw UTF-8 gets through.
bool hasSpaceOrControl(std::string_view text) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return true;
    }
    return false;
}

// Takes the text after the colon, which is never empty here. "8080" gives 8080. "80a" stops at
// "a", so the end check fails. "-1" parses but is below zero. "70000" is above 65535, and an
// overflowing number sets `failure`.
std::optional<int> parsePort(std::string_view digits) {
    int port = 0;
    auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (failure != std::errc() || end != digits.data() + digits.size() || port < 0 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

}  // namespace

// A relative path is joined onto the current working folder: "a.txt" in "/home/u" becomes
// "/home/u/a.txt". The path is stored unencoded.
URL URL::fileURL(std::string_view path) {
    URL url;
    url.scheme_ = "file";
    url.hasAuthority_ = true;
    url.path_ = path;
    if (!startsWith(path, "/")) {
        // A working folder that is gone leaves the path as given rather than throwing.
        std::error_code failure;
        const std::filesystem::path folder = std::filesystem::current_path(failure);
        if (!failure) url.path_ = (folder / path).string();
    }
    return url;
}

std::optional<URL> URL::parse(std::string_view text) {
    if (text.empty() || hasSpaceOrControl(text)) return std::nullopt;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return std::nullopt;
    }
    URL url;
    for (char c : text.substr(0, colon)) {
        if (!isSchemeCharacter(c)) return std::nullopt;
        url.scheme_ += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string_view rest = text.substr(colon + 1);

    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment_ = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        url.query_ = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    if (startsWith(rest, "//")) {
        url.hasAuthority_ = true;
        rest.remove_prefix(2);
        // The authority runs up to the first "/" after the "//". With no slash, the whole rest is
        // the authority and the path is empty.
        const std::size_t slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        // The last "@" ends the user info: "a@b@host" gives user info "a@b" and host "host".
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
            url.userInfo_ = authority.substr(0, at);
            authority = authority.substr(at + 1);
        }
        std::string_view host = authority;
        std::string_view port;
        if (startsWith(authority, "[")) {
            // An IPv6 literal: its colons are not the port's.
            const std::size_t close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            host = authority.substr(1, close - 1);
            std::string_view after = authority.substr(close + 1);
            if (!after.empty() && after[0] != ':') return std::nullopt;
            if (!after.empty()) port = after.substr(1);
        } else if (const std::size_t portColon = authority.rfind(':'); portColon != std::string_view::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
        url.host_ = host;
        if (!port.empty()) {
            url.port_ = parsePort(port);
            if (!url.port_) return std::nullopt;
        }
    }
    if (url.isHTTP() && url.host_.empty()) return std::nullopt;
    if (url.isFileURL()) {
        // A "%" without two hex digits after it fails the whole parse for a file address.
        auto decoded = percentDecode(rest);
        if (!decoded) return std::nullopt;
        url.path_ = *decoded;
    } else {
        url.path_ = rest;
    }
    return url;
}

std::string URL::absoluteString() const {
    std::string text = scheme_ + ":";
    if (hasAuthority_) {
        text += "//";
        if (!userInfo_.empty()) text += userInfo_ + "@";
        // A host with a colon can only have come from a bracketed literal, so it gets its brackets
        // back.
        text += host_.find(':') == std::string::npos ? host_ : "[" + host_ + "]";
        if (port_) text += ":" + std::to_string(*port_);
    }
    // "/a b.txt" is written as "/a%20b.txt": every path character outside kPathKeep and the
    // unreserved set is encoded.
    text += isFileURL() ? percentEncode(path_, kPathKeep) : path_;
    if (!query_.empty()) text += "?" + query_;
    if (!fragment_.empty()) text += "#" + fragment_;
    return text;
}

std::string URL::lastPathComponent() const {
    // Other schemes are decoded before the last component is taken; when decoding fails, the
    // encoded path is used as it is.
    return base::lastPathComponent(isFileURL() ? path_ : percentDecode(path_).value_or(path_));
}

std::string URL::pathExtension() const { return base::pathExtension(lastPathComponent()); }

URL URL::appendingPathComponent(std::string_view component) const {
    URL url = *this;
    if (!url.path_.empty() && url.path_.back() != '/') url.path_ += '/';
    if (url.path_.empty() && hasAuthority_) url.path_ = "/";
    url.path_ += isFileURL() ? std::string(component) : percentEncode(component, kPathKeep);
    return url;
}

}  // namespace velk::base
