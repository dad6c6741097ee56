#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <velk/base/Export.hpp>

namespace velk::base {

// An address: a file path, or a parsed http/https (or other scheme) address.
class VELK_EXPORT URL {
public:
    // A file address for a plain path ("/a b.txt" -> "file:///a%20b.txt").
    static URL fileURL(std::string_view path);
    // Parses an absolute address with a scheme; "file://" texts are percent-decoded into their path.
    // None when the text is not an absolute address (no scheme, spaces, empty host for http(s)).
    static std::optional<URL> parse(std::string_view text);

    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    // For a file address, the decoded file-system path; otherwise the encoded path part.
    const std::string& path() const { return path_; }
    const std::string& query() const { return query_; }
    bool isFileURL() const { return scheme_ == "file"; }
    bool isHTTP() const { return scheme_ == "http" || scheme_ == "https"; }

    std::string absoluteString() const;
    // The path's last component and its extension (the text after the last "." of that
    // component, empty when there is none or the component starts with its only ".").
    std::string lastPathComponent() const;
    std::string pathExtension() const;
    URL appendingPathComponent(std::string_view component) const;

    bool operator==(const URL&) const = default;

private:
    std::string scheme_;
    std::string host_;
    std::optional<int> port_;
    std::string userInfo_;
    std::string path_;
    std::string query_;
    std::string fragment_;
    bool hasAuthority_ = false;  // written with "//" (file, http and the like)
};

}  // namespace velk::base
