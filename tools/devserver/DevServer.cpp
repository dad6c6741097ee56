/*
 * Runs the server's life cycle and the calls tests make on it. start() loads the configuration,
 * prepares the store folder, builds the inner HTTP server, its route table and the connection
 * threads, then starts the tap, which hands each passed connection to those threads. stop() takes
 * this down in reverse: it flags the shared state as stopping, stops the tap, lets the threads
 * finish and only then frees the server and routes. The setters and readers lock the shared
 * state's mutex; records() and surveyAnswers() copy only names under it and read the store after.
 */
#include "devserver/DevServer.hpp"

#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <velk/base/FileManager.hpp>
#include "devserver/ConnectionThreads.hpp"
#include "devserver/EmbeddedResources.hpp"
#include "devserver/FeedbackRoutes.hpp"
#include "devserver/InnerServer.hpp"
#include "devserver/LoggerRoute.hpp"
#include "devserver/ResourceRoutes.hpp"
#include "devserver/RouteTable.hpp"
#include "devserver/ServerContext.hpp"
#include "devserver/StorageRoutes.hpp"
#include "devserver/SurveyRoutes.hpp"

namespace velk::devserver {
namespace fs = std::filesystem;

// Everything kept between start() and stop(). server, routes and threads are set only while
// running, and isRunning() tests server alone.
struct DevServer::Impl {
    explicit Impl(Options options) : context(std::move(options)) {}

    ServerContext context;
    std::unique_ptr<InnerServer> server;
    std::unique_ptr<RouteTable> routes;  // the server's handlers call into it
    std::unique_ptr<ConnectionThreads> threads;
    std::string error;
    std::string storeDir;
    // True only when prepareStore() made a temporary folder, which the destructor then removes.
    bool ownsStore = false;

    bool loadConfig();
    bool prepareStore();
};

// Picks the configuration in this order: options.config, then the file at configPath, then the
// built-in sample. A file that cannot be read fails with error set. So does one holding valid JSON
// that is not an object, such as an array; the message names the file either way.
bool DevServer::Impl::loadConfig() {
    auto& options = context.options;
    auto& config = context.state.config;
    if (options.config) {
        config = *options.config;
        return true;
    }
    if (options.configPath.empty()) {
        config = sampleConfig();
        return true;
    }
    base::Error readError;
    auto text = base::FileManager::defaultManager().contents(options.configPath, &readError);
    if (!text) {
        error = "Cannot read the configuration file \"" + options.configPath + "\": " + readError.description;
        return false;
    }
    auto parsed = base::parseJSON(*text, &readError);
    // Text that parsed into a non-object gets its own wording, because readError carries no parse
    // description in that case.
    if (!parsed || !parsed->is_object()) {
        error = "The configuration file \"" + options.configPath + "\" is not a JSON object: " +
                (parsed ? "it holds another kind of value." : readError.description);
        return false;
    }
    config = std::move(*parsed);
    return true;
}

// An empty storeDir option means a fresh temporary folder. mkdtemp rewrites the trailing XXXXXX of
// pattern in place, so after success pattern is the created folder's path. Either folder is then
// opened by the store, which sets error on failure.
bool DevServer::Impl::prepareStore() {
    storeDir = context.options.storeDir;
    if (storeDir.empty()) {
        std::string pattern = base::FileManager::defaultManager().temporaryDirectory() + "/velk-devserver-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            error = "Cannot create a temporary store folder under " + pattern;
            return false;
        }
        storeDir = pattern;
        ownsStore = true;
    }
    return context.store.open(storeDir, &error);
}

DevServer::DevServer() : DevServer(Options()) {}

DevServer::DevServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// stop() runs first, so no serving thread is still writing into the store when an owned temporary
// folder is removed. Removal errors are ignored.
DevServer::~DevServer() {
    stop();
    if (impl_->ownsStore) {
        std::error_code ignored;
        fs::remove_all(impl_->storeDir, ignored);
    }
}

// A running server answers true without reloading anything. On any failure, error holds the reason
// and isRunning() stays false, because nothing made here is left in server.
bool DevServer::start() {
    if (isRunning()) {
        return true;
    }
    auto& d = *impl_;
    auto& context = d.context;
    d.error.clear();
    if (!d.loadConfig() || !d.prepareStore()) {
        return false;
    }
    d.server = std::make_unique<InnerServer>();
    // No more requests are handed on at once than connections held.
    d.threads = std::make_unique<ConnectionThreads>(std::min(context.options.maxServed, context.options.maxConnections));
    d.server->set_payload_max_length(context.options.maxUploadSize);
    // The route table takes the server and the context; every installer registers on it, and
    // fallback() is called only after all of them.
    d.routes = std::make_unique<RouteTable>(*d.server, context);
    FeedbackRoutes::install(*d.routes);
    StorageRoutes::install(*d.routes);
    LoggerRoute::install(*d.routes);
    SurveyRoutes::install(*d.routes);
    ResourceRoutes::install(*d.routes);
    d.routes->fallback();
    // Each request the tap passes on is served on a thread of its own, straight away.
    auto serve = [server = d.server.get(), threads = d.threads.get()](int fd, int key) {
        try {
            // The task captures only the server pointer, fd and key. InnerServer::serve closes fd
            // once the request is answered.
            threads->enqueue([server, fd, key] { server->serve(fd, key); });
        } catch (const std::system_error&) {
            ::close(fd);  // no thread to serve it: the tap sees the end and closes the client
        }
    };
    const auto& options = context.options;
    const WireTap::Limits limits{options.headSeconds, options.minBytesPerSecond, options.maxConnections,
                                 options.maxPeerConnections, options.maxServed};
    // When the tap cannot start, the threads go first, then the server, whose raw pointer the
    // serve lambda holds, then the routes.
    if (!context.tap.start(options.port, serve, limits, &d.error)) {
        d.threads.reset();
        d.server.reset();
        d.routes.reset();
        return false;
    }
    // With port 0 the tap picks a free port, so the real one is read back from it.
    context.port = context.tap.port();
    // Clears the stopping flag a previous stop() left set, so a restarted server answers normally.
    context.state.setStopping(false);
    return true;
}

// The order is needed: the stopping flag goes first, so delayed or held answers are cut short (as
// Fault describes). The tap then stops passing connections, and shutdown() serves the queued tasks
// and joins every thread. Only then are the server and routes freed, since running tasks use both.
void DevServer::stop() {
    auto& d = *impl_;
    if (!d.server) {
        return;
    }
    d.context.state.setStopping(true);
    d.context.tap.stop();
    d.threads->shutdown();
    d.threads.reset();
    d.server.reset();
    d.routes.reset();
}

bool DevServer::isRunning() const {
    return impl_->server != nullptr;
}

const std::string& DevServer::errorMessage() const {
    return impl_->error;
}

int DevServer::port() const {
    return impl_->context.port;
}

std::string DevServer::baseURL() const {
    return impl_->context.baseURL();
}

const std::string& DevServer::storeDir() const {
    return impl_->storeDir;
}

// Also written into options.config, so a later start(), which reloads through loadConfig(), keeps
// this configuration instead of the file or the sample.
void DevServer::setConfig(base::Value config) {
    auto& state = impl_->context.state;
    std::lock_guard lock(state.mutex);
    impl_->context.options.config = config;
    state.config = std::move(config);
}

void DevServer::setSurveyQuestions(base::Value questionList) {
    auto& state = impl_->context.state;
    std::lock_guard lock(state.mutex);
    state.questions = std::move(questionList);
}

// Setting any fault clears heldReleased, so requests held from now on wait for a new
// releaseHeld().
void DevServer::setFault(Route route, Fault fault) {
    auto& state = impl_->context.state;
    std::lock_guard lock(state.mutex);
    state.faults[route] = std::move(fault);
    state.heldReleased = false;
}

// The flag is set under the lock, and waiters are notified after it is released; notify_all wakes
// every waiter on changed.
void DevServer::releaseHeld() {
    auto& state = impl_->context.state;
    {
        std::lock_guard lock(state.mutex);
        state.heldReleased = true;
    }
    state.changed.notify_all();
}

void DevServer::issueSignedAddress(const std::string& key) { impl_->context.grants.allowUnsignedAddress(key); }

void DevServer::clearFaults() {
    auto& state = impl_->context.state;
    std::lock_guard lock(state.mutex);
    state.faults.clear();
}

std::vector<ReceivedRequest> DevServer::requests() const {
    auto& state = impl_->context.state;
    std::lock_guard lock(state.mutex);
    return {state.received.begin(), state.received.end()};
}

// Filters under the same lock as requests(), so the result is one consistent snapshot.
std::vector<ReceivedRequest> DevServer::requests(Route route) const {
    auto& state = impl_->context.state;
    std::lock_guard lock(state.mutex);
    std::vector<ReceivedRequest> matching;
    std::ranges::copy_if(state.received, std::back_inserter(matching),
                         [&](const ReceivedRequest& request) { return request.route == route; });
    return matching;
}

// Only the names are copied under the lock, and the files are read after it, so slow disk reads do
// not hold up request handlers. A name whose record can no longer be read is skipped.
std::vector<StoredRecord> DevServer::records() const {
    std::deque<std::string> names;
    {
        auto& state = impl_->context.state;
        std::lock_guard lock(state.mutex);
        names = state.records;
    }
    std::vector<StoredRecord> records;
    for (const auto& name : names) {
        if (auto record = impl_->context.store.readRecord(name)) {
            records.push_back(std::move(*record));
        }
    }
    return records;
}

std::vector<base::Value> DevServer::logEntries() const {
    auto& state = impl_->context.state;
    std::lock_guard lock(state.mutex);
    return {state.logEntries.begin(), state.logEntries.end()};
}

// Same pattern as records(): copy the names under the lock, read the store outside it, and skip
// unreadable entries.
std::vector<base::Value> DevServer::surveyAnswers() const {
    std::deque<std::string> names;
    {
        auto& state = impl_->context.state;
        std::lock_guard lock(state.mutex);
        names = state.answers;
    }
    std::vector<base::Value> answers;
    for (const auto& name : names) {
        if (auto stored = impl_->context.store.readSurveyAnswers(name)) {
            answers.push_back(std::move(*stored));
        }
    }
    return answers;
}

// wait_for with a predicate returns the predicate's last value. That is true once the route's
// receivedCount reaches count, and false if the timeout passes first. For example, count 3 with
// only two requests before the timeout gives false.
bool DevServer::waitForRequests(Route route, std::size_t count, double timeoutSeconds) const {
    auto& state = impl_->context.state;
    std::unique_lock lock(state.mutex);
    return state.changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                  [&] { return state.receivedCount[route] >= count; });
}

// Falls back to an empty object when the resource is missing or its text does not parse.
base::Value DevServer::sampleConfig() {
    auto text = embeddedResource("config.sample.json");
    return text ? base::parseJSON(*text).value_or(base::Value::object()) : base::Value::object();
}

}  // namespace velk::devserver
