#include <velk/net/Transfer.hpp>

#include <curl/curl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <velk/net/BodySource.hpp>
#include <velk/net/TransferEngine.hpp>
#include <velk/net/URLError.hpp>

namespace velk::net {
namespace {

constexpr int kMaxRedirects = 16;
// Bytes that count as progress within a time-out interval.
constexpr long long kProgressBytes = 1024;
constexpr const char* kAllowedProtocols = "http,https";
// Headers that carry credentials and must not reach a host the caller did not name.
constexpr const char* kCredentialHeaders[] = {"X-API-Key", "Authorization", "Proxy-Authorization", "Cookie"};

struct ParsedAddress {
    std::string scheme;
    std::string origin;
};

// Parses an absolute address as curl will read it; none when it does not parse. A host is optional
// here (file addresses have none); http and https without one do not parse.
std::optional<ParsedAddress> parseAddress(const std::string& text) {
    CURLU* url = curl_url();
    std::optional<ParsedAddress> parsed;
    char* scheme = nullptr;
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK) {
        char* host = nullptr;
        char* port = nullptr;
        curl_url_get(url, CURLUPART_HOST, &host, 0);
        curl_url_get(url, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
        parsed = ParsedAddress{scheme, std::string(scheme) + "://" + (host ? host : "") + ":" + (port ? port : "")};
        curl_free(host);
        curl_free(port);
    }
    curl_free(scheme);
    curl_url_cleanup(url);
    return parsed;
}

bool isHTTPScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https";
}

// The scheme an address starts with, lower-cased (a letter, then letters, digits, "+", "-" or "."; then ":"), or
// none. Read by hand: curl reads the whole address again as the transfer starts.
std::optional<std::string> schemeOf(std::string_view text) {
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::string scheme;
    for (char c : text) {
        if (c == ':') return scheme.empty() ? std::nullopt : std::optional(scheme);
        const bool allowed = isLetter(c) || (!scheme.empty() && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!allowed) return std::nullopt;
        scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return std::nullopt;
}

base::Error invalidAddress(const std::string& text) {
    return URLError::make(URLError::badURL, "The address \"" + text + "\" is not a valid URL.");
}

std::optional<base::Error> checkAddress(const std::string& text, std::string* origin) {
    auto parsed = parseAddress(text);
    if (!parsed) {
        return invalidAddress(text);
    }
    if (!isHTTPScheme(parsed->scheme)) {
        return URLError::make(URLError::unsupportedURL,
                              "The address \"" + text + "\" is not an http or https address.");
    }
    if (origin) {
        *origin = parsed->origin;
    }
    return std::nullopt;
}

base::Error transportError(CURLcode code, const char* detail) {
    auto make = [&](URLError::Code kind, const std::string& text) {
        std::string description = text;
        if (detail && *detail) {
            description += " (" + std::string(detail) + ")";
        }
        return URLError::make(kind, description);
    };
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return make(URLError::timedOut, "The request timed out.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return make(URLError::cannotFindHost, "A server with the specified hostname could not be found.");
    case CURLE_COULDNT_CONNECT:
        return make(URLError::cannotConnectToHost, "Could not connect to the server.");
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return make(URLError::networkConnectionLost, "The network connection was lost.");
    case CURLE_SSL_CONNECT_ERROR:
        return make(URLError::secureConnectionFailed, "A secure connection to the server could not be made.");
    case CURLE_PEER_FAILED_VERIFICATION:
        return make(URLError::serverCertificateUntrusted, "The certificate for this server is invalid.");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return make(URLError::unsupportedURL, "The address is not an http or https address.");
    default:
        return make(URLError::unknown, std::string("The request failed: ") + curl_easy_strerror(code) + ".");
    }
}

std::string trimmed(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

size_t headerCallback(char* data, size_t size, size_t count, void* transfer) {
    return static_cast<Transfer*>(transfer)->onHeader(data, size * count);
}

size_t bodyCallback(char* data, size_t size, size_t count, void* transfer) {
    return static_cast<Transfer*>(transfer)->onBody(data, size * count);
}

// curl reads the body into its upload buffer and sends it a block at a time. The buffer is fresh memory in a fresh
// handle, paid for a page at a time as the first block fills it, and one of 128 KiB or more is mapped and
// unmapped on its own; a smaller one costs a round of calls per block. The two balance near the square root of
// the body's size times a page: 64 KiB (curl's own size) for 1 MB, 256 KiB for 16 MB, 1 MiB from 256 MB.
constexpr std::uint64_t kMinUploadBuffer = 64 * 1024;
constexpr std::uint64_t kMaxUploadBuffer = 1024 * 1024;
constexpr std::uint64_t kPageSize = 4096;

long uploadBufferSize(std::uint64_t bodySize) {
    std::uint64_t size = kMinUploadBuffer;
    while (size < kMaxUploadBuffer && (2 * size / kPageSize) * (2 * size) <= bodySize) {
        size *= 2;
    }
    return static_cast<long>(size);
}

// Maps in the pages of curl's fresh buffer that the first block will fill, in one call: far cheaper than a fault
// per page as the block is copied in, most of all on a virtual machine. Pages already there are left as they are.
void prefault(char* buffer, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (start + kPageSize - 1) & ~(kPageSize - 1);
    const std::uintptr_t end = (start + length) & ~(kPageSize - 1);
    if (end > first) {
        // Only a hint: a kernel without it says no, and the copy faults the pages in as before.
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    }
#else
    (void)buffer;
    (void)length;
#endif
}

size_t readCallback(char* buffer, size_t size, size_t count, void* transfer) {
    return static_cast<Transfer*>(transfer)->onRead(buffer, size * count);
}

int seekCallback(void* transfer, curl_off_t offset, int origin) {
    return static_cast<Transfer*>(transfer)->onSeek(offset, origin);
}

// The connection is up and the request goes out: the completion's thread wakes while the reply is on its way,
// not once it is in.
int prerequestCallback(void* transfer, char*, char*, int, int) {
    static_cast<Transfer*>(transfer)->onRequestSent();
    return CURL_PREREQFUNC_OK;
}

int progressCallback(void* transfer, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    static_cast<Transfer*>(transfer)->onProgress(downloaded, uploaded);
    return 0;
}

}  // namespace

Transfer::Transfer(URLRequest request, std::shared_ptr<BodySource> body, std::optional<std::string> bodyFile,
                   Completion completion, std::shared_ptr<base::SerialQueue> callbacks,
                   std::weak_ptr<TransferEngine> engine)
    : request_(std::move(request)),
      bodyFile_(std::move(bodyFile)),
      body_(std::move(body)),
      completion_(std::move(completion)),
      callbacks_(std::move(callbacks)),
      engine_(std::move(engine)) {}

Transfer::~Transfer() {
    // Not on the worker, maybe: nothing goes back to the engine from here.
    if (handle_) {
        curl_easy_cleanup(handle_);
    }
    curl_slist_free_all(headerList_);
}

void Transfer::resume() {
    State expected = State::suspended;
    if (!state_.compare_exchange_strong(expected, State::resumed)) {
        return;
    }
    auto engine = engine_.lock();
    if (!engine) {
        complete(std::nullopt, std::nullopt, URLError::make(URLError::cancelled, "The session has been invalidated."));
        return;
    }
    engine->start(shared_from_this());
}

void Transfer::rehearse() {
    // A name and a numeric address, plain and secure, as a host's server may have either, with a port, path and
    // query as a request's address has them.
    for (const char* address : {"https://localhost/", "http://127.0.0.1:8080/a/b?c=d&e=f"}) {
        URLRequest request;
        request.url = address;
        request.headers.emplace_back("Accept", "application/json");
        Transfer(std::move(request), nullptr, std::nullopt, nullptr, nullptr, {}).begin();
    }
}

void Transfer::cancel() {
    State expected = State::suspended;
    if (state_.compare_exchange_strong(expected, State::ended)) {
        complete(std::nullopt, std::nullopt, URLError::make(URLError::cancelled, "cancelled"));
        return;
    }
    if (auto engine = engine_.lock()) {
        engine->cancel(shared_from_this());
    }
}

std::optional<base::Error> Transfer::checkScheme() const {
    const std::optional<std::string> scheme = schemeOf(request_.url);
    if (!scheme) {
        return invalidAddress(request_.url);
    }
    if (!isHTTPScheme(*scheme)) {
        return URLError::make(URLError::unsupportedURL,
                              "The address \"" + request_.url + "\" is not an http or https address.");
    }
    return std::nullopt;
}

bool Transfer::sendsBody() const {
    const auto& method = request_.httpMethod;
    return body_ || method == "POST" || method == "PUT" || method == "PATCH";
}

CURL* Transfer::begin() {
    if (state_ == State::ended) {
        return nullptr;
    }
    // Off the caller's thread. Only the scheme: curl reads the rest as the transfer starts, and a redirect's
    // address was read whole as it was followed.
    if (auto error = checkScheme()) {
        fail(std::move(*error));
        return nullptr;
    }
    // Opened here, on the network's worker: an open that waits (a slow mount) never holds up the caller.
    if (bodyFile_ && !body_) {
        base::Error error;
        body_ = BodySource::fromFile(*bodyFile_, &error);
        if (!body_) {
            fail(std::move(error));
            return nullptr;
        }
    }
    const std::shared_ptr<TransferEngine> engine = engine_.lock();
    CURL* easy = engine ? engine->takeHandle() : curl_easy_init();
    if (!easy) {
        fail(URLError::make(URLError::unknown, "The HTTP client could not be set up."));
        return nullptr;
    }
    handle_ = easy;
    errorBuffer_[0] = '\0';
    readFailed_ = false;
    bufferMapped_ = false;
    replyTooLarge_ = false;
    requestSent_ = false;
    responseHeaders_.clear();
    responseBody_.clear();
    lastActivity_ = Clock::now();
    bytesSinceActivity_ = 0;
    lastDownloaded_ = lastUploaded_ = 0;

    curl_easy_setopt(easy, CURLOPT_URL, request_.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, headerCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, bodyCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, progressCallback);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, prerequestCallback);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    // A declared length over the limit is refused before any of the body arrives.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request_.maximumReplySize));
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, request_.sendsAtMostOnce ? 1L : 0L);

    const auto& method = request_.httpMethod;
    if (sendsBody()) {
        if (!body_) {
            body_ = BodySource::fromData({});
        }
        body_->seek(0);
        curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body_->size()));
        curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, uploadBufferSize(body_->size()));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, readCallback);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, seekCallback);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, this);
        if (method != "PUT") {
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    } else if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // "Name;" is curl's way of sending a header with an empty value; "Expect:" turns off 100-continue.
    curl_slist_free_all(headerList_);
    headerList_ = nullptr;
    for (const auto& [name, value] : request_.headers) {
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headerList_ = curl_slist_append(headerList_, line.c_str());
    }
    if (findHeader(request_.headers, "Expect") == request_.headers.end()) {
        headerList_ = curl_slist_append(headerList_, "Expect:");
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList_);
    return easy;
}

void Transfer::releaseHandle() {
    if (handle_) {
        // One whose upload buffer grew for a large body is not kept idle.
        const bool common = !body_ || uploadBufferSize(body_->size()) <= static_cast<long>(kMinUploadBuffer);
        if (const std::shared_ptr<TransferEngine> engine = engine_.lock()) {
            engine->recycle(handle_, common);
        } else {
            curl_easy_cleanup(handle_);
        }
        handle_ = nullptr;
    }
    curl_slist_free_all(headerList_);
    headerList_ = nullptr;
}

bool Transfer::finish(int curlResult) {
    auto code = static_cast<CURLcode>(curlResult);
    if (code != CURLE_OK) {
        if (readFailed_) {
            fail(URLError::make(URLError::noPermissionsToReadFile,
                                "The file being sent could not be read to its end."));
        } else if (replyTooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
            fail(URLError::make(URLError::dataLengthExceedsMaximum,
                                "The reply is larger than the " + std::to_string(request_.maximumReplySize) +
                                    " bytes this request accepts."));
        } else if (code == CURLE_URL_MALFORMAT) {
            fail(invalidAddress(request_.url));
        } else {
            fail(transportError(code, errorBuffer_));
        }
        return false;
    }
    long status = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    bool isRedirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (isRedirect && findHeader(responseHeaders_, "Location") != responseHeaders_.end()) {
        return redirect();
    }
    char* effective = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effective);
    HTTPURLResponse response;
    response.statusCode = static_cast<int>(status);
    response.url = effective ? effective : request_.url;
    response.headers = std::move(responseHeaders_);
    // The completion is on its way before the handle's memory is given back.
    complete(std::move(responseBody_), std::move(response), std::nullopt);
    releaseHandle();
    return false;
}

bool Transfer::redirect() {
    long status = 0;
    char* target = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(handle_, CURLINFO_REDIRECT_URL, &target);
    std::string next = target ? target : "";
    releaseHandle();
    // Credentials go to the first address's origin alone; read when the first redirect needs it (one curl has read
    // cannot fail to parse; were it to, no origin would match it and the credentials would stay behind).
    if (origin_.empty()) {
        const auto first = parseAddress(request_.url);
        origin_ = first ? first->origin : "-";
    }
    if (next.empty()) {
        fail(URLError::make(URLError::badServerResponse,
                            "The server redirected to an address that cannot be followed."));
        return false;
    }
    std::string origin;
    if (auto error = checkAddress(next, &origin)) {
        error->description = "The server redirected to \"" + next + "\", which is not an http or https address.";
        fail(std::move(*error));
        return false;
    }
    if (++redirects_ > kMaxRedirects) {
        fail(URLError::make(URLError::httpTooManyRedirects, "There were too many redirects."));
        return false;
    }
    auto& headers = request_.headers;
    if (origin != origin_) {
        for (const char* name : kCredentialHeaders) {
            std::erase_if(headers, [&](const auto& header) { return headerNameEquals(header.first, name); });
        }
    }
    // As browsers do: 303 turns any method into GET, 301 and 302 turn POST into GET; 307 and 308 keep both.
    auto& method = request_.httpMethod;
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
        method = "GET";
        body_.reset();
        for (const char* name : {"Content-Type", "Content-Length"}) {
            std::erase_if(headers, [&](const auto& header) { return headerNameEquals(header.first, name); });
        }
    }
    request_.url = next;
    return true;
}

void Transfer::fail(base::Error error) {
    releaseHandle();
    complete(std::nullopt, std::nullopt, std::move(error));
}

std::optional<Transfer::Clock::time_point> Transfer::deadline() const {
    double seconds = request_.timeoutInterval;
    if (!std::isfinite(seconds) || seconds <= 0) {
        return std::nullopt;
    }
    return lastActivity_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void Transfer::complete(std::optional<base::Data> data, std::optional<HTTPURLResponse> response,
                        std::optional<base::Error> error) {
    state_ = State::ended;
    if (completed_.exchange(true)) {
        return;
    }
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (!completion) {
        return;
    }
    callbacks_->async([completion = std::move(completion), data = std::move(data), response = std::move(response),
                       error = std::move(error)]() mutable {
        completion(std::move(data), std::move(response), std::move(error));
    });
}

void Transfer::onRequestSent() { requestSent_ = true; }

void Transfer::expectReply() {
    if (std::exchange(requestSent_, false) && completion_) {
        callbacks_->expect();
    }
}

std::size_t Transfer::onHeader(const char* data, std::size_t length) {
    noteProgress(static_cast<long long>(length));
    std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new response begins (an interim 1xx reply came before).
        responseHeaders_.clear();
        return length;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        responseHeaders_.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    return length;
}

std::size_t Transfer::onBody(const char* data, std::size_t length) {
    if (length > request_.maximumReplySize - std::min<std::uint64_t>(responseBody_.size(), request_.maximumReplySize)) {
        replyTooLarge_ = true;
        return 0;  // curl ends the transfer with a write error
    }
    responseBody_.append(data, length);
    return length;
}

std::size_t Transfer::onRead(char* buffer, std::size_t length) {
    if (!bufferMapped_) {
        bufferMapped_ = true;
        prefault(buffer, static_cast<std::size_t>(std::min<std::uint64_t>(length, body_->size())));
    }
    auto got = body_->read(buffer, length);
    if (!got) {
        readFailed_ = true;
        return CURL_READFUNC_ABORT;
    }
    return *got;
}

int Transfer::onSeek(long long offset, int origin) {
    if (origin != SEEK_SET || offset < 0) {
        return CURL_SEEKFUNC_CANTSEEK;
    }
    return body_->seek(static_cast<std::uint64_t>(offset)) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

void Transfer::onProgress(long long downloaded, long long uploaded) {
    noteProgress((downloaded - lastDownloaded_) + (uploaded - lastUploaded_));
    lastDownloaded_ = downloaded;
    lastUploaded_ = uploaded;
}

void Transfer::noteProgress(long long bytes) {
    bytesSinceActivity_ += std::max(bytes, 0LL);
    if (bytesSinceActivity_ >= kProgressBytes) {
        lastActivity_ = Clock::now();
        bytesSinceActivity_ = 0;
    }
}

}  // namespace velk::net
