#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <velk/base/Value.hpp>
#include "devserver/Fault.hpp"
#include "devserver/ReceivedRequest.hpp"
#include "devserver/Route.hpp"
#include "devserver/StoredRecord.hpp"

namespace velk::devserver {

// The API key the sample configuration goes with; the server accepts it unless told otherwise.
inline constexpr const char* kSampleAPIKey = "velk-sample-api-key";

// Fixed paths of the two thank-you animations (Lottie JSON).
inline constexpr const char* kCheckAnimationPath = "/animations/thanks-check.json";
inline constexpr const char* kConfettiAnimationPath = "/animations/thanks-confetti.json";

// A local feedback server on 127.0.0.1 (cpp-httplib), for tests, the demo and the velk-devserver tool.
// Its routes are listed in Route.hpp; configuration, post-media, record and survey routes check "X-API-Key".
// Texts of the configuration may hold "{{baseURL}}", answered as the address the client used.
// Storage is written only at a key the server handed out or with the API key: an upload token stores its key when
// nothing is stored there and no one else holds it; a signed address, whose key carries a secret, is written once.
// A stored file is served only with the API key or the upload token that stored it.
// Store layout: records/0001-<kind>/record.json and media/, uploads/<key>, logger/entries.jsonl,
// survey/0001-answers.json. Several servers may share one store.
class DevServer {
public:
    struct Options {
        std::optional<base::Value> config;  // the configuration answered; wins over configPath
        std::string configPath;             // a JSON file; with neither, the built-in sample configuration
        std::string storeDir;               // empty: a fresh temporary folder, removed with the server
        std::string apiKey = kSampleAPIKey;
        int port = 0;                       // 0 picks a free port
        bool logRequests = false;           // one console line per request (method, path, status)
        std::uint64_t maxKeptBody = 8 << 20;  // bodies larger than this are not kept in requests()
        std::uint64_t maxKeptBodies = 64 << 20;  // all bodies kept in requests(); the oldest are emptied first
        std::size_t maxKeptRequests = 20000;     // requests(), records() and surveyAnswers() hold the newest this many
        std::uint64_t maxJSONBodySize = 8 << 20;  // a larger JSON body is answered 413 and not read into memory
        std::uint64_t maxLogBodySize = 1 << 20;   // a larger log post is answered 413
        std::size_t maxKeptLogEntries = 1000;     // logEntries() holds the newest this many (all are on disk)
        std::uint64_t maxUploadSize = 1ull << 30;  // a larger upload is answered 413
        // A request's head must come whole within headSeconds (or the connection is closed), and its body at this
        // rate or more over every headSeconds (or it is answered 408 and closed).
        double headSeconds = 10;
        double minBytesPerSecond = 64 * 1024;
        // Connections held at once, in all and from one address; beyond either, a new one cuts a held request that
        // has not come whole (WireTap says which). Of them, at most maxServed are handed to the server at once.
        std::size_t maxConnections = 4096;
        std::size_t maxPeerConnections = 2048;
        std::size_t maxServed = 1024;
    };

    DevServer();
    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Loads the configuration, prepares the store and starts listening. False with errorMessage() on failure.
    bool start();
    void stop();
    bool isRunning() const;
    const std::string& errorMessage() const;

    int port() const;
    std::string baseURL() const;  // "http://127.0.0.1:PORT"
    const std::string& storeDir() const;

    // The configuration answered from now on.
    void setConfig(base::Value config);
    // Replaces the built-in survey questions (the "questionList" array answered).
    void setSurveyQuestions(base::Value questionList);

    // Misbehaviour per route; a new fault replaces the route's previous one.
    void setFault(Route route, Fault fault);
    void clearFaults();
    // Lets the requests a fault holds (Fault::heldUntilReleased) be answered, and those that come later until a
    // new fault is set.
    void releaseHeld();
    // Lets one PUT to the storage key through without the signed address's secret: for a test whose fault answers
    // the signed-address exchange in its own words.
    void issueSignedAddress(const std::string& key);

    // What the server received, in order (copies; safe from any thread). A request is listed when its answer is
    // ready, after the work it stored (records, log entries, survey answers) shows: a test that waits for that
    // work may not find the request yet, one that waits for the client's completion always does.
    std::vector<ReceivedRequest> requests() const;
    std::vector<ReceivedRequest> requests(Route route) const;
    // Read back from the store, newest last: only their names stay in memory.
    std::vector<StoredRecord> records() const;
    std::vector<base::Value> logEntries() const;     // the newest logged entries, in arrival order
    std::vector<base::Value> surveyAnswers() const;  // the answers bodies, in arrival order, read back from the store

    // Blocks until the route has received count requests in all, or the timeout (wall seconds) passes.
    bool waitForRequests(Route route, std::size_t count, double timeoutSeconds) const;

    // The built-in sample configuration (tools/devserver/config.sample.json).
    static base::Value sampleConfig();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velk::devserver
