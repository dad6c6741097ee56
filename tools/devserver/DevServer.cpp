#include "devserver/DevServer.hpp"

#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/Text.hpp>
#include <velk/base/UUID.hpp>
#include "devserver/EmbeddedResources.hpp"
#include "devserver/RecordStore.hpp"
#include "devserver/WireTap.hpp"

namespace velk::devserver {
namespace fs = std::filesystem;
namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr const char* kJSON = "application/json";
constexpr const char* kBaseURLPlaceholder = "{{baseURL}}";
constexpr std::size_t kMaxFieldPartSize = 64 * 1024;

// Replaces the placeholder in every text of the document, so that addresses name this server.
base::Value withBaseURL(base::Value value, const std::string& baseURL) {
    if (value.is_string()) {
        return base::replaceAll(value.get<std::string>(), kBaseURLPlaceholder, baseURL);
    }
    if (value.is_structured()) {
        for (auto& child : value) {
            child = withBaseURL(std::move(child), baseURL);
        }
    }
    return value;
}

base::Value message(const std::string& text) {
    return {{"message", text}};
}

void answerJSON(httplib::Response& res, int status, const base::Value& body) {
    res.status = status;
    res.set_content(base::writeJSON(body).value_or("{}"), kJSON);
}

// A host name the address text may use: letters, digits and the punctuation of host and port.
bool isPlainHost(const std::string& host) {
    return !host.empty() && std::ranges::all_of(host, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '-' || c == '[' || c == ']';
    });
}

std::string encodeKey(const std::string& key) {
    return base::percentEncode(key, "/");
}

// The header lines of a raw request head, in order, values without their surrounding blanks.
std::vector<std::pair<std::string, std::string>> headersOfHead(std::string_view head) {
    std::vector<std::pair<std::string, std::string>> headers;
    auto lineEnd = head.find("\r\n");
    while (lineEnd != std::string_view::npos) {
        head.remove_prefix(lineEnd + 2);
        lineEnd = head.find("\r\n");
        auto line = head.substr(0, lineEnd);
        auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            headers.emplace_back(base::trim(line.substr(0, colon)), base::trim(line.substr(colon + 1)));
        }
    }
    return headers;
}

}  // namespace

struct DevServer::Impl {
    Options options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    WireTap tap;
    int port = 0;
    std::string error;
    std::string storeDir;
    bool ownsStore = false;
    RecordStore store;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    base::Value config;
    base::Value questions;
    std::map<Route, Fault> faults;
    std::set<std::string> tokens;
    std::vector<ReceivedRequest> received;
    std::vector<StoredRecord> records;
    std::vector<base::Value> logEntries;
    std::vector<base::Value> answers;

    explicit Impl(Options opts) : options(std::move(opts)) {}

    std::string baseURL() const { return "http://" + std::string(kLoopback) + ":" + std::to_string(port); }

    // The address the client used to reach us, so that the addresses we hand out work for it.
    std::string baseURLFor(const httplib::Request& req) const {
        auto host = req.get_header_value("Host");
        return isPlainHost(host) ? "http://" + host : baseURL();
    }

    // The storage service is another host in production; here it is this server under its other name,
    // so the client's end point never occurs in the storage address.
    std::string storageBaseFor(const httplib::Request& req) const {
        auto host = req.get_header_value("Host");
        auto name = host.starts_with("localhost") ? std::string(kLoopback) : std::string("localhost");
        return "http://" + name + ":" + std::to_string(port);
    }

    bool loadConfig() {
        if (options.config) {
            config = *options.config;
            return true;
        }
        base::Error parseError;
        if (options.configPath.empty()) {
            config = sampleConfig();
            return true;
        }
        std::ifstream in(options.configPath, std::ios::binary);
        if (!in) {
            error = "Cannot read the configuration file \"" + options.configPath + "\".";
            return false;
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto parsed = base::parseJSON(text, &parseError);
        if (!parsed || !parsed->is_object()) {
            error = "The configuration file \"" + options.configPath + "\" is not a JSON object: " +
                    (parsed ? "it holds another kind of value." : parseError.description);
            return false;
        }
        config = std::move(*parsed);
        return true;
    }

    bool prepareStore() {
        storeDir = options.storeDir;
        if (storeDir.empty()) {
            std::string pattern = base::FileManager::defaultManager().temporaryDirectory() + "/velk-devserver-XXXXXX";
            if (!::mkdtemp(pattern.data())) {
                error = "Cannot create a temporary store folder under " + pattern;
                return false;
            }
            storeDir = pattern;
            ownsStore = true;
        }
        return store.open(storeDir, &error);
    }

    // The fault for this request, counted down; none when the route behaves.
    std::optional<Fault> takeFault(Route route) {
        std::lock_guard lock(mutex);
        auto found = faults.find(route);
        if (found == faults.end()) {
            return std::nullopt;
        }
        Fault fault = found->second;
        if (found->second.count > 0 && --found->second.count == 0) {
            faults.erase(found);
        }
        return fault;
    }

    void wait(double seconds) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
    }

    void remember(ReceivedRequest request) {
        if (options.logRequests) {
            base::console().print(request.method + " " + request.path + " -> " +
                                  (request.status ? std::to_string(request.status) : "dropped"));
        }
        {
            std::lock_guard lock(mutex);
            received.push_back(std::move(request));
        }
        changed.notify_all();
    }

    ReceivedRequest describe(const httplib::Request& req, std::optional<Route> route) const {
        ReceivedRequest request;
        request.route = route;
        request.method = req.method;
        request.path = req.path;
        auto question = req.target.find('?');
        request.query = question == std::string::npos ? "" : req.target.substr(question + 1);
        if (auto head = tap.head(req.remote_port)) {
            request.headers = headersOfHead(*head);
        } else {
            for (const auto& [name, value] : req.headers) {
                request.headers.emplace_back(name, value);
            }
        }
        request.bodySize = req.body.size();
        if (req.body.size() <= options.maxKeptBody) {
            request.body = req.body;
        }
        return request;
    }

    bool authorised(const httplib::Request& req) const {
        return options.apiKey.empty() ||
               (req.has_header("X-API-Key") && req.get_header_value("X-API-Key") == options.apiKey);
    }

    using Work = std::function<void(const httplib::Request&, httplib::Response&, ReceivedRequest&)>;
    using StreamWork = std::function<void(const httplib::Request&, httplib::Response&, const httplib::ContentReader&,
                                          ReceivedRequest&)>;

    // Runs a route's work under its fault (if any) and records the request.
    void serve(Route route, const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader,
               const StreamWork& work) {
        ReceivedRequest request = describe(req, route);
        auto fault = takeFault(route);
        if (fault && fault->delaySeconds > 0) {
            wait(fault->delaySeconds);
        }
        if (fault && fault->dropConnection) {
            tap.drop(req.remote_port);
            request.status = 0;
            remember(std::move(request));
            return;
        }
        if (fault && fault->body) {
            if (reader) {
                drain(req, *reader);
            }
            res.status = fault->status.value_or(200);
            bool isJSON = base::parseJSON(*fault->body).has_value();
            res.set_content(*fault->body, isJSON ? kJSON : "text/html");
        } else {
            work(req, res, reader ? *reader : httplib::ContentReader(nullptr, nullptr), request);
            if (fault && fault->status) {
                res.status = *fault->status;
            }
        }
        if (fault) {
            for (const auto& [name, value] : fault->headers) {
                res.set_header(name, value);
            }
        }
        if (res.status == -1) {
            res.status = 200;  // httplib's own default, applied here so that it is recorded
        }
        request.status = res.status;
        remember(std::move(request));
    }

    static void drain(const httplib::Request& req, const httplib::ContentReader& reader) {
        auto discard = [](const char*, std::size_t) { return true; };
        if (req.is_multipart_form_data()) {
            reader([](const httplib::MultipartFormData&) { return true; }, discard);
        } else {
            reader(discard);
        }
    }

    void route(httplib::Server& http, const std::string& method, const std::string& pattern, Route which, Work work) {
        auto handler = [this, which, work = std::move(work)](const httplib::Request& req, httplib::Response& res) {
            serve(which, req, res, nullptr,
                  [&](const httplib::Request& r, httplib::Response& s, const httplib::ContentReader&,
                      ReceivedRequest& request) { work(r, s, request); });
        };
        if (method == "GET") {
            http.Get(pattern, handler);
        } else {
            http.Post(pattern, handler);
        }
    }

    void streamRoute(httplib::Server& http, const std::string& method, const std::string& pattern, Route which,
                     StreamWork work) {
        auto handler = [this, which, work = std::move(work)](const httplib::Request& req, httplib::Response& res,
                                                             const httplib::ContentReader& reader) {
            serve(which, req, res, &reader, work);
        };
        if (method == "PUT") {
            http.Put(pattern, handler);
        } else {
            http.Post(pattern, handler);
        }
    }

    // Parses a JSON body as an object; answers 400 and gives none otherwise.
    static std::optional<base::Value> jsonObjectBody(const httplib::Request& req, httplib::Response& res) {
        base::Error parseError;
        auto body = base::parseJSON(req.body, &parseError);
        if (!body || !body->is_object()) {
            answerJSON(res, 400, message("The body is not a JSON object." +
                                         (body ? std::string() : " " + parseError.description)));
            return std::nullopt;
        }
        return body;
    }

    bool checkKey(const httplib::Request& req, httplib::Response& res) const {
        if (authorised(req)) {
            return true;
        }
        answerJSON(res, 401, message("The X-API-Key header is missing or not valid."));
        return false;
    }

    // The key check, then the JSON object body; none once either has answered.
    std::optional<base::Value> keyedObjectBody(const httplib::Request& req, httplib::Response& res) const {
        if (!checkKey(req, res)) {
            return std::nullopt;
        }
        return jsonObjectBody(req, res);
    }

    void installRoutes(httplib::Server& http);
    void receiveMultipart(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                          ReceivedRequest& request);
    void receivePut(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                    ReceivedRequest& request);
    base::Value defaultQuestions(const std::string& productId) const;
};

void DevServer::Impl::installRoutes(httplib::Server& http) {
    route(http, "GET", "/feedback/api/config", Route::configuration,
          [this](const httplib::Request& req, httplib::Response& res, ReceivedRequest&) {
              if (!checkKey(req, res)) {
                  return;
              }
              std::lock_guard lock(mutex);
              answerJSON(res, 200, withBaseURL(config, baseURLFor(req)));
          });

    route(http, "POST", "/feedback/api/temptoken", Route::uploadToken,
          [this](const httplib::Request& req, httplib::Response& res, ReceivedRequest&) {
              auto body = jsonObjectBody(req, res);
              if (!body) {
                  return;
              }
              for (const char* key : {"fileType", "fileName", "orgId", "prodId", "version"}) {
                  if (!body->contains(key) || !(*body)[key].is_string()) {
                      answerJSON(res, 400, message(std::string("The text \"") + key + "\" is missing."));
                      return;
                  }
              }
              std::string token = base::toLower(base::UUID().uuidString());
              {
                  std::lock_guard lock(mutex);
                  tokens.insert(token);
              }
              answerJSON(res, 200, {{"token", token}, {"url", baseURLFor(req) + "/storage/upload"}, {"expiresIn", 900}});
          });

    streamRoute(http, "POST", "/storage/upload", Route::multipartUpload,
                [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                       ReceivedRequest& request) { receiveMultipart(req, res, reader, request); });

    route(http, "POST", "/feedback/api/post-media", Route::signedAddress,
          [this](const httplib::Request& req, httplib::Response& res, ReceivedRequest&) {
              auto body = keyedObjectBody(req, res);
              if (!body) {
                  return;
              }
              auto key = RecordStore::normalizeKey(base::textOr(*body, "prodId") + "/" + base::textOr(*body, "version") +
                                                   "/" + base::textOr(*body, "fileName"));
              if (!key || base::textOr(*body, "fileName").empty()) {
                  answerJSON(res, 400, message("The file name is missing or cannot name a file."));
                  return;
              }
              answerJSON(res, 200,
                         {{"url", storageBaseFor(req) + "/storage/"},
                          {"fields", {{"key", encodeKey(*key)}, {"Content-Type", base::textOr(*body, "fileType")}}}});
          });

    streamRoute(http, "PUT", R"(/storage/(.+))", Route::storagePut,
                [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                       ReceivedRequest& request) { receivePut(req, res, reader, request); });

    route(http, "GET", R"(/storage/(.+))", Route::storageGet,
          [this](const httplib::Request& req, httplib::Response& res, ReceivedRequest&) {
              auto key = RecordStore::keyFromEncodedPath(req.matches[1].str());
              auto bytes = key ? base::FileManager::defaultManager().contents(store.uploadPath(*key)) : std::nullopt;
              if (!bytes) {
                  answerJSON(res, 404, message("No stored file at this address."));
                  return;
              }
              res.set_content(*bytes, "application/octet-stream");
          });

    route(http, "POST", "/feedback/api/db", Route::record,
          [this](const httplib::Request& req, httplib::Response& res, ReceivedRequest&) {
              auto body = keyedObjectBody(req, res);
              if (!body) {
                  return;
              }
              std::string failure;
              auto stored = store.saveRecord(*body, &failure);
              if (!stored) {
                  answerJSON(res, 500, message(failure));
                  return;
              }
              std::string id = fs::path(stored->folder).filename().string();
              {
                  std::lock_guard lock(mutex);
                  records.push_back(std::move(*stored));
              }
              answerJSON(res, 200, {{"message", "Feedback received"}, {"id", id}});
          });

    route(http, "POST", "/development/feedback-logger/api/logger", Route::logger,
          [this](const httplib::Request& req, httplib::Response& res, ReceivedRequest&) {
              auto body = base::parseJSON(req.body);
              if (!body || !body->is_array()) {
                  answerJSON(res, 400, message("The body is not a JSON array of log entries."));
                  return;
              }
              std::vector<base::Value> entries(body->begin(), body->end());
              store.appendLogEntries(entries);
              {
                  std::lock_guard lock(mutex);
                  logEntries.insert(logEntries.end(), entries.begin(), entries.end());
              }
              answerJSON(res, 200, {{"message", "Logged"}, {"count", entries.size()}});
          });

    route(http, "GET", R"(/survey/api/get/questions/(.*))", Route::surveyQuestions,
          [this](const httplib::Request& req, httplib::Response& res, ReceivedRequest&) {
              if (!checkKey(req, res)) {
                  return;
              }
              std::lock_guard lock(mutex);
              auto list = questions.is_null() ? defaultQuestions(req.matches[1].str()) : questions;
              answerJSON(res, 200, {{"questionList", list}});
          });

    route(http, "POST", R"(/survey/api/save/answers/(.*))", Route::surveyAnswers,
          [this](const httplib::Request& req, httplib::Response& res, ReceivedRequest&) {
              auto body = keyedObjectBody(req, res);
              if (!body) {
                  return;
              }
              std::string failure;
              if (!store.saveSurveyAnswers(*body, &failure)) {
                  answerJSON(res, 500, message(failure));
                  return;
              }
              {
                  std::lock_guard lock(mutex);
                  answers.push_back(std::move(*body));
              }
              answerJSON(res, 200, message("Answers saved"));
          });

    auto serveResource = [](const std::string& name, const char* contentType, httplib::Response& res) {
        if (auto bytes = embeddedResource(name)) {
            res.set_content(bytes->data(), bytes->size(), contentType);
        } else {
            answerJSON(res, 404, message("No such file."));
        }
    };
    route(http, "GET", R"(/animations/(.+))", Route::animation,
          [serveResource](const httplib::Request& req, httplib::Response& res, ReceivedRequest&) {
              serveResource("resources/animations/" + req.matches[1].str(), kJSON, res);
          });
    route(http, "GET", R"(/assets/(.+))", Route::asset,
          [serveResource](const httplib::Request& req, httplib::Response& res, ReceivedRequest&) {
              serveResource("resources/assets/" + req.matches[1].str(), "image/png", res);
          });

    // Anything else is answered 404 but still recorded, so tests see requests that went astray.
    auto unknown = [this](const httplib::Request& req, httplib::Response& res) {
        ReceivedRequest request = describe(req, std::nullopt);
        answerJSON(res, 404, message("No route for " + req.method + " " + req.path));
        request.status = res.status;
        remember(std::move(request));
    };
    http.Get(".*", unknown);
    http.Post(".*", unknown);
    http.Put(".*", unknown);
    http.Delete(".*", unknown);
    http.Patch(".*", unknown);
}

void DevServer::Impl::receiveMultipart(const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& reader, ReceivedRequest& request) {
    if (!req.is_multipart_form_data()) {
        drain(req, reader);
        answerJSON(res, 400, message("The upload is not a multipart/form-data body."));
        return;
    }
    std::string incoming = store.incomingPath();
    std::ofstream file;
    bool sawFile = false;
    bool inFile = false;
    reader(
        [&](const httplib::MultipartFormData& part) {
            request.parts.push_back({part.name, part.filename, part.content_type, {}, 0});
            // The first part named "file" is the upload; it goes to disk as it arrives.
            inFile = part.name == "file" && !sawFile;
            if (inFile) {
                sawFile = true;
                file.open(incoming, std::ios::binary | std::ios::trunc);
            }
            return true;
        },
        [&](const char* data, std::size_t length) {
            auto& part = request.parts.back();
            if (inFile) {
                file.write(data, static_cast<std::streamsize>(length));
            }
            part.size += length;
            if (part.size <= (inFile ? options.maxKeptBody : kMaxFieldPartSize)) {
                part.content.append(data, length);
            } else {
                part.content.clear();
            }
            return true;
        });
    file.close();
    request.bodySize = 0;
    for (const auto& part : request.parts) {
        request.bodySize += part.size;
    }
    auto fieldText = [&](const char* name) { return request.part(name) ? request.part(name)->content : std::string(); };
    bool knownToken;
    {
        std::lock_guard lock(mutex);
        knownToken = tokens.contains(fieldText("token"));
    }
    auto key = RecordStore::normalizeKey(fieldText("key"));
    std::string failure;
    if (!sawFile || !file) {
        answerJSON(res, 400, message("The upload has no \"file\" part."));
    } else if (!knownToken) {
        answerJSON(res, 403, message("The upload token is missing or was not issued by this server."));
    } else if (!key) {
        answerJSON(res, 400, message("The \"key\" field is missing or cannot name a file."));
    } else if (!store.commitUpload(incoming, *key, &failure)) {
        answerJSON(res, 500, message(failure));
    } else {
        auto size = request.part("file")->size;
        answerJSON(res, 200, {{"s3Url", baseURLFor(req) + "/storage/" + encodeKey(*key)}, {"key", *key}, {"size", size}});
        return;
    }
    std::error_code ignored;
    fs::remove(incoming, ignored);
}

void DevServer::Impl::receivePut(const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader, ReceivedRequest& request) {
    auto key = RecordStore::keyFromEncodedPath(req.matches[1].str());
    if (!key || req.is_multipart_form_data()) {
        drain(req, reader);
        answerJSON(res, 400, message("The address does not name a file that can be stored."));
        return;
    }
    std::string incoming = store.incomingPath();
    std::ofstream file(incoming, std::ios::binary | std::ios::trunc);
    std::uint64_t size = 0;
    reader([&](const char* data, std::size_t length) {
        file.write(data, static_cast<std::streamsize>(length));
        size += length;
        if (size <= options.maxKeptBody) {
            request.body.append(data, length);
        } else {
            request.body.clear();
        }
        return true;
    });
    file.close();
    request.bodySize = size;
    std::string failure;
    if (!file || !store.commitUpload(incoming, *key, &failure)) {
        answerJSON(res, 500, message(failure.empty() ? "Cannot write the upload." : failure));
        return;
    }
    res.status = 200;
}

base::Value DevServer::Impl::defaultQuestions(const std::string& productId) const {
    base::Value list = base::Value::array();
    const char* texts[] = {"How likely are you to recommend the app to a friend?",
                           "How easy was it to send your feedback?",
                           "How satisfied are you with the app overall?"};
    int number = 0;
    for (const char* text : texts) {
        std::string id = std::string("q").append(std::to_string(++number));
        list.push_back({{"_id", std::string("doc-").append(id)},
                        {"id", id},
                        {"active", true},
                        {"createdBy", "velk-devserver"},
                        {"lastModifiedBy", "velk-devserver"},
                        {"exeSettings", {{"type", "RATING"}, {"maxRating", 10}, {"characterLimit", 0}}},
                        {"orgId", "velk-demo-org"},
                        {"productId", productId},
                        {"question", text}});
    }
    return list;
}

DevServer::DevServer() : DevServer(Options()) {}

DevServer::DevServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

DevServer::~DevServer() {
    stop();
    if (impl_->ownsStore) {
        std::error_code ignored;
        fs::remove_all(impl_->storeDir, ignored);
    }
}

bool DevServer::start() {
    if (isRunning()) {
        return true;
    }
    auto& d = *impl_;
    d.error.clear();
    if (!d.loadConfig() || !d.prepareStore()) {
        return false;
    }
    d.server = std::make_unique<httplib::Server>();
    // One request per connection: an idle kept-alive connection would hold stop() for seconds.
    d.server->set_keep_alive_max_count(1);
    d.installRoutes(*d.server);
    // The library listens on an inner port; clients come in through the tap, which keeps the raw heads.
    int innerPort = d.server->bind_to_any_port(kLoopback);
    if (innerPort <= 0 || !d.tap.start(d.options.port, innerPort, &d.error)) {
        if (innerPort <= 0) {
            d.error = "Cannot listen on " + std::string(kLoopback) + ".";
        }
        d.server.reset();
        return false;
    }
    d.port = d.tap.port();
    {
        std::lock_guard lock(d.mutex);
        d.stopping = false;
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    d.thread = std::thread([server = d.server.get(), finished] {
        server->listen_after_bind();
        *finished = true;
    });
    // stop() only reaches a server that is already listening: wait for the thread to get there.
    while (!d.server->is_running() && !*finished) {
        std::this_thread::yield();
    }
    return true;
}

void DevServer::stop() {
    auto& d = *impl_;
    if (!d.server) {
        return;
    }
    {
        std::lock_guard lock(d.mutex);
        d.stopping = true;
    }
    d.changed.notify_all();
    d.tap.stop();
    d.server->stop();
    d.thread.join();
    d.server.reset();
}

bool DevServer::isRunning() const {
    return impl_->server != nullptr;
}

const std::string& DevServer::errorMessage() const {
    return impl_->error;
}

int DevServer::port() const {
    return impl_->port;
}

std::string DevServer::baseURL() const {
    return impl_->baseURL();
}

const std::string& DevServer::storeDir() const {
    return impl_->storeDir;
}

void DevServer::setConfig(base::Value config) {
    std::lock_guard lock(impl_->mutex);
    impl_->options.config = config;
    impl_->config = std::move(config);
}

void DevServer::setSurveyQuestions(base::Value questionList) {
    std::lock_guard lock(impl_->mutex);
    impl_->questions = std::move(questionList);
}

void DevServer::setFault(Route route, Fault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults[route] = std::move(fault);
}

void DevServer::clearFaults() {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
}

std::vector<ReceivedRequest> DevServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

std::vector<ReceivedRequest> DevServer::requests(Route route) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<ReceivedRequest> matching;
    std::ranges::copy_if(impl_->received, std::back_inserter(matching),
                         [&](const ReceivedRequest& request) { return request.route == route; });
    return matching;
}

std::vector<StoredRecord> DevServer::records() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records;
}

std::vector<base::Value> DevServer::logEntries() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->logEntries;
}

std::vector<base::Value> DevServer::surveyAnswers() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->answers;
}

bool DevServer::waitForRequests(Route route, std::size_t count, double timeoutSeconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
        return static_cast<std::size_t>(std::ranges::count(impl_->received, std::optional(route),
                                                           &ReceivedRequest::route)) >= count;
    });
}

base::Value DevServer::sampleConfig() {
    auto text = embeddedResource("config.sample.json");
    return text ? base::parseJSON(*text).value_or(base::Value::object()) : base::Value::object();
}

}  // namespace velk::devserver
