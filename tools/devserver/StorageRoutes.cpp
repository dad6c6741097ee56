/*
 * Serves the local storage service: a multipart upload authorised by an upload token, a PUT to a
 * signed address or with the API key, and a GET of a stored file. Uploads stream into a file from
 * the record store as they arrive and are committed under the key only after every check passes.
 * Meanwhile `keep` copies a bounded part into the ReceivedRequest for the test. StorageGrants
 * decides who may write and read each key.
 */
#include "devserver/StorageRoutes.hpp"

#include <httplib.h>

#include "devserver/StoredFile.hpp"

namespace velk::devserver {
namespace {

// Caps the kept copy of each non-file form field. The "key" and "token" values are read from this
// copy, so a longer field reads as empty.
constexpr std::size_t kMaxFieldPartSize = 64 * 1024;

// Keeps a copy of the bytes for the test's view of the request, up to the limit.
void keep(std::string& kept, std::uint64_t size, std::uint64_t limit, const char* data, std::size_t length) {
    // Once the running size passes the limit, the copy is emptied and stays empty, because size
    // only grows. Example: with a limit of 10 and chunks of 6 and 6, size reaches 12 after the
    // second chunk and the copy is emptied.
    if (size <= limit) {
        kept.append(data, length);
    } else {
        std::string().swap(kept);
    }
}

// An upload whose body did not arrive whole: over the server's limit (the library has set 413), or cut off.
void answerIncomplete(Exchange& exchange, const std::string& cutOff) {
    // Any other incomplete read is answered 400 with the caller's text.
    if (exchange.response.status == 413) {
        exchange.answerMessage(413, "The upload is larger than the " + std::to_string(exchange.context.options.maxUploadSize) +
                                        " bytes this server takes; nothing was stored.");
    } else {
        exchange.answerMessage(400, cutOff);
    }
}

}  // namespace

void StorageRoutes::install(RouteTable& table) {
    table.stream("POST", "/storage/upload", Route::multipartUpload, receiveMultipart);
    table.stream("PUT", R"(/storage/(.+))", Route::storagePut, receivePut);
    table.get(R"(/storage/(.+))", Route::storageGet, serveStored);
}

void StorageRoutes::receiveMultipart(Exchange& exchange) {
    auto& context = exchange.context;
    auto& request = exchange.received;
    if (!exchange.request.is_multipart_form_data()) {
        // Each early answer drains the body first, so the client, still sending, reads the reply.
        RouteTable::drain(exchange);
        exchange.answerMessage(400, "The upload is not a multipart/form-data body.");
        return;
    }
    std::string failure;
    // The incoming file is created before reading, so the file part can go to disk as it streams.
    const auto file = context.store.createIncomingFile(&failure);
    if (!file) {
        RouteTable::drain(exchange);
        exchange.answerMessage(500, failure);
        return;
    }
    bool sawFile = false;
    bool inFile = false;
    const bool complete = (*exchange.reader)(
        [&](const httplib::MultipartFormData& part) {
            // Each part header starts a new entry, and the data callback always writes to the
            // newest one.
            request.parts.push_back({part.name, part.filename, part.content_type, {}, 0});
            // The first part named "file" is the upload; it goes to disk as it arrives.
            inFile = part.name == "file" && !sawFile;
            // A second "file" part is kept among the parts like any field but is not written to
            // disk, and its copy uses the field limit.
            sawFile = sawFile || inFile;
            return true;
        },
        [&](const char* data, std::size_t length) {
            auto& part = request.parts.back();
            if (inFile) {
                file->write(data, length);
            }
            part.size += length;
            keep(part.content, part.size, inFile ? context.options.maxKeptBody : kMaxFieldPartSize, data, length);
            return true;
        });
    // bodySize is the sum of part data only, excluding part headers and boundaries.
    request.bodySize = 0;
    for (const auto& part : request.parts) {
        request.bodySize += part.size;
    }
    auto fieldText = [&](const char* name) { return request.part(name) ? request.part(name)->content : std::string(); };
    auto key = RecordStore::normalizeKey(fieldText("key"));
    auto tokenKey = context.grants.keyOfToken(fieldText("token"));
    // The checks run in order and the first failure answers. The claim comes after every token
    // check, and release undoes it if the commit fails. Example: a valid token issued for "a.png"
    // sent with key "b.png" gets a 403 naming both keys.
    if (!complete) {
        answerIncomplete(exchange, "The upload ended before its closing boundary; nothing was stored.");
    } else if (!sawFile) {
        exchange.answerMessage(400, "The upload has no \"file\" part.");
    } else if (file->failed()) {
        exchange.answerMessage(500, file->failure() + "; nothing was stored.");
    } else if (!key) {
        exchange.answerMessage(400, "The \"key\" field is missing or cannot name a file.");
    } else if (!tokenKey) {
        exchange.answerMessage(403, "The upload token is missing or was not issued by this server.");
    } else if (tokenKey != key) {
        exchange.answerMessage(403, "The upload token was issued for \"" + *tokenKey + "\", not for \"" + *key + "\".");
    } else if (!context.grants.claim(*key, fieldText("token"), context.store.isStored(*key))) {
        exchange.answerMessage(409, "A file is already stored at \"" + *key + "\" or another upload holds it; ask for a "
                                    "token for a new file name.");
    } else if (!context.store.commitUpload(*file, *key, &failure)) {
        context.grants.release(*key, fieldText("token"));
        exchange.answerMessage(500, failure);
    } else {
        // The size is the full byte count even when the kept copy was emptied.
        auto size = request.part("file")->size;
        exchange.answer(200, {{"s3Url", exchange.baseURL() + "/storage/" + RecordStore::encodedKey(*key)},
                              {"key", *key},
                              {"size", size}});
    }
}

void StorageRoutes::receivePut(Exchange& exchange) {
    auto& context = exchange.context;
    // matches[1] is everything after "/storage/", decoded into a key.
    auto key = RecordStore::keyFromEncodedPath(exchange.request.matches[1].str());
    if (!key || exchange.request.is_multipart_form_data()) {
        RouteTable::drain(exchange);
        exchange.answerMessage(400, "The address does not name a file that can be stored.");
        return;
    }
    // The API key may write anywhere (it can ask for any address); without it, only a signed address, once.
    const bool keyed = context.authorised(exchange.request);
    // A missing signature parameter reads as the empty string, which matches a secret from
    // allowUnsignedAddress.
    const std::string secret = exchange.request.get_param_value("signature");
    if (!keyed && !context.grants.takeAddress(*key, secret)) {
        RouteTable::drain(exchange);
        exchange.answerMessage(403, "This address was not handed out by the signed-address exchange, or its file is "
                                    "already stored; ask for a new address.");
        return;
    }
    std::string failure;
    const auto file = context.store.createIncomingFile(&failure);
    std::uint64_t size = 0;
    // Without a file, the body is still read to its end, so the client hears the 500.
    const bool complete = (*exchange.reader)([&](const char* data, std::size_t length) {
        if (file) {
            file->write(data, length);
        }
        size += length;
        keep(exchange.received.body, size, context.options.maxKeptBody, data, length);
        return true;
    });
    exchange.received.bodySize = size;
    // A write failure takes precedence, and the commit happens only after the body was read
    // completely.
    if (file && file->failed()) {
        failure = file->failure() + "; nothing was stored.";
    } else if (complete && file && context.store.commitUpload(*file, *key, &failure)) {
        // A successful PUT is answered 200 with no body.
        exchange.response.status = 200;
        return;
    }
    // A request with the API key took no address, so there is none to restore.
    if (!keyed) {
        context.grants.restoreAddress(*key, secret);  // nothing was stored: the address may be tried again
    }
    if (!complete) {
        answerIncomplete(exchange, "The upload ended before its declared length; nothing was stored.");
    } else {
        // The fallback text covers a failure message that is still empty.
        exchange.answerMessage(500, failure.empty() ? "Cannot write the upload." : failure);
    }
}

void StorageRoutes::serveStored(Exchange& exchange) {
    auto& context = exchange.context;
    auto key = RecordStore::keyFromEncodedPath(exchange.request.matches[1].str());
    const std::string token = exchange.request.get_param_value("token");
    // A token reads only the key it wrote. A key that cannot be decoded is refused unless the API
    // key is present.
    const bool allowed = context.authorised(exchange.request) || (key && !token.empty() && context.grants.wrote(*key, token));
    if (!allowed) {
        exchange.answerMessage(401, "A stored file is served with the X-API-Key header, or with \"?token=\" and the "
                                    "upload token that stored it.");
        return;
    }
    auto file = key ? StoredFile::adopt(context.store.openUpload(*key)) : nullptr;
    // An undecodable key, or no file from adopt, is answered 404.
    if (!file) {
        exchange.answerMessage(404, "No stored file at this address.");
        return;
    }
    // A zero-length file is sent as empty content rather than through a provider of length 0.
    if (file->size() == 0) {
        exchange.response.set_content("", "application/octet-stream");
        return;
    }
    // Read from disk as the client takes it: memory stays flat whatever the size and the number of readers.
    exchange.response.set_content_provider(file->size(), "application/octet-stream",
                                           [file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                               return file->send(offset, length, sink.write);
                                           });
}

}  // namespace velk::devserver
