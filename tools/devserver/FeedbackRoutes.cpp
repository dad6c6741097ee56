/*
 * Installs the four feedback-service routes on the table. The configuration is answered with every
 * "{{baseURL}}" replaced by the address the client used. The token and signed-address routes
 * derive a storage key from the body's prodId, version and fileName, and register it with the
 * grants. The record route saves the body in the store and notes the stored name in the shared
 * state, so records() can read it back.
 */
#include "devserver/FeedbackRoutes.hpp"

#include <velk/base/Text.hpp>

namespace velk::devserver {
namespace {

constexpr const char* kBaseURLPlaceholder = "{{baseURL}}";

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

void configuration(Exchange& exchange) {
    if (!exchange.checkKey()) {
        return;
    }
    auto& state = exchange.context.state;
    // The lock is held while the reply is built, so a concurrent setConfig() cannot change the
    // configuration mid-copy.
    std::lock_guard lock(state.mutex);
    exchange.answer(200, withBaseURL(state.config, exchange.baseURL()));
}

// The storage key a token or a signed address is handed out for: "<prodId>/<version>/<fileName>".
std::optional<std::string> storageKey(const base::Value& body) {
    const std::string fileName = base::textOr(body, "fileName");
    // An empty file name gives no key, and the callers answer 400.
    if (fileName.empty()) {
        return std::nullopt;
    }
    return RecordStore::normalizeKey(base::textOr(body, "prodId") + "/" + base::textOr(body, "version") + "/" + fileName);
}

// Unlike the other POST routes here, this one checks no API key. The five fields are checked in
// order, each for presence and string type, so the message names the first one that fails. The
// reply states expiresIn 900.
void uploadToken(Exchange& exchange) {
    auto body = exchange.objectBody();
    if (!body) {
        return;
    }
    for (const char* key : {"fileType", "fileName", "orgId", "prodId", "version"}) {
        if (!body->contains(key) || !(*body)[key].is_string()) {
            exchange.answerMessage(400, std::string("The text \"") + key + "\" is missing.");
            return;
        }
    }
    auto key = storageKey(*body);
    if (!key) {
        exchange.answerMessage(400, "The file name is missing or cannot name a file.");
        return;
    }
    std::string token = exchange.context.grants.issueToken(*key);
    exchange.answer(200, {{"token", token}, {"url", exchange.baseURL() + "/storage/upload"}, {"expiresIn", 900}});
}

void signedAddress(Exchange& exchange) {
    auto body = exchange.keyedObjectBody();
    if (!body) {
        return;
    }
    auto key = storageKey(*body);
    if (!key) {
        exchange.answerMessage(400, "The file name is missing or cannot name a file.");
        return;
    }
    // The secret rides in the key the client appends to the storage address, as a query it sends back unread.
    const std::string secret = exchange.context.grants.issueAddress(*key);
    exchange.answer(200, {{"url", exchange.context.storageBaseFor(exchange.request) + "/storage/"},
                          {"fields", {{"key", RecordStore::encodedKey(*key) + "?signature=" + secret},
                                      {"Content-Type", base::textOr(*body, "fileType")}}}});
}

void record(Exchange& exchange) {
    auto body = exchange.keyedObjectBody();
    if (!body) {
        return;
    }
    std::string failure;
    // A store failure is answered 500 with the store's own message, and nothing is noted in the
    // state.
    auto stored = exchange.context.store.saveRecord(*body, &failure);
    if (!stored) {
        exchange.answerMessage(500, failure);
        return;
    }
    // The name is noted only after the save succeeded, so records() never lists a record whose
    // file was not written.
    exchange.context.state.noteStored(exchange.context.state.records, *stored);
    exchange.answer(200, {{"message", "Feedback received"}, {"id", *stored}});
}

}  // namespace

void FeedbackRoutes::install(RouteTable& table) {
    table.get("/feedback/api/config", Route::configuration, configuration);
    table.post("/feedback/api/temptoken", Route::uploadToken, uploadToken);
    table.post("/feedback/api/post-media", Route::signedAddress, signedAddress);
    table.post("/feedback/api/db", Route::record, record);
}

}  // namespace velk::devserver
