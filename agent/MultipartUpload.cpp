/*
 * Uploads one file as a multipart/form-data POST. formFields builds the four text fields, and
 * multipartFrame turns them and the file part's header into head bytes, with the closing boundary
 * as tail bytes. upload joins head, the file read from disk, and tail into one request body. Each
 * outcome reaches the continuation exactly once, with the reply's s3Url only when the reply
 * decodes and that address is http or https.
 */
#include <velk/agent/MultipartUpload.hpp>

#include <memory>

#include <velk/agent/AssetUploadResponseModel.hpp>
#include <velk/agent/ServerReply.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/URL.hpp>
#include <velk/base/UUID.hpp>
#include <velk/base/Value.hpp>
#include <velk/net/BodySource.hpp>
#include <velk/net/URLSession.hpp>

namespace velk {
namespace {

constexpr std::string_view kCRLF = "\r\n";

std::string byteCount(std::size_t count) { return std::to_string(count) + " bytes"; }

// A file address text (screenshots, compressed videos) is read through its address, anything else as a path, so
// the console's error lines mean that the file could not be read.
std::shared_ptr<net::BodySource> openFile(const std::string& path, const std::optional<base::URL>& address) {
    auto& console = base::console();
    base::Error error;
    std::shared_ptr<net::BodySource> file;
    // A parsed file URL is read by its path. A plain path, or an address of another scheme, goes
    // to the second branch and is read as a path.
    if (address && address->isFileURL()) {
        file = net::BodySource::fromFile(address->path(), &error);
        if (!file) {
            console.error("Failed to load dataImage: " + error.description);
            return nullptr;
        }
    } else {
        file = net::BodySource::fromFile(path, &error);
        if (!file) {
            console.error("Failed to load data: " + error.description);
            // The text parsed as an address of some other scheme, so it was also tried as a path,
            // and that failed.
            if (address) {
                console.error("Failed to load dataImage: The address " + path + " is not a file.");
            }
            return nullptr;
        }
    }
    console.print([&] { return "assetdata=========" + byteCount(file->size()); });
    return file;
}

}  // namespace

// The key places the file under product and version: proId "p1", version "2.0" and fileName
// "a.png" give "p1/2.0/a.png".
MultipartUpload::Fields MultipartUpload::formFields(const Identity& identity, const std::string& token,
                                                    const std::string& fileName, const std::string& mimeType) {
    return {
        {"orgId", identity.orgId},
        {"key", identity.proId + "/" + identity.version + "/" + fileName},
        {"token", token},
        {"fileType", mimeType},
    };
}

MultipartUpload::Frame MultipartUpload::multipartFrame(const Fields& fields, std::string_view boundary,
                                                       std::string_view mimeType, std::string_view fileName) {
    Frame frame;
    // Appends go to head until the file part's header is complete, then to tail, because the
    // file's bytes sit between the two.
    base::Data* body = &frame.head;
    const auto append = [&body](std::initializer_list<std::string_view> pieces) {
        for (std::string_view piece : pieces) {
            body->append(piece);
        }
    };
    for (const auto& [name, value] : fields) {
        append({"--", boundary, kCRLF});
        append({"Content-Disposition: form-data; name=\"", name, "\"", kCRLF, kCRLF});
        append({value, kCRLF});
    }
    // The file part opens with the same boundary line but adds a filename and a Content-Type
    // header; the empty line after that header is where the file's bytes begin.
    append({"--", boundary, kCRLF});
    append({"Content-Disposition: form-data; name=\"file\"; filename=\"", fileName, "\"", kCRLF});
    append({"Content-Type: ", mimeType, kCRLF, kCRLF});
    body = &frame.tail;
    // The tail's leading CRLF ends the file's bytes, and the boundary with a trailing "--" closes
    // the form.
    append({kCRLF, "--", boundary, "--", kCRLF});
    return frame;
}

void MultipartUpload::upload(const std::string& uploadURL, const std::string& token, const std::string& path,
                             const std::string& fileName, const std::string& mimeType, const Identity& identity,
                             Continuation continuation) {
    auto& console = base::console();
    auto& session = net::URLSession::shared();
    // Early failures are posted to the session's callback queue rather than called inline, so the
    // continuation runs on that queue in every case.
    const auto fail = [&session, continuation] {
        session.callbackQueue().async([continuation] { continuation(std::nullopt, "Failed", false); });
    };

    // A plain path either fails to parse or parses to a non-file address; openFile reads both as a
    // path.
    const std::optional<base::URL> fileAddress = base::URL::parse(path);
    const bool isFileAddress = fileAddress && fileAddress->isFileURL();
    console.print([&] {
        return "fileurl--------------" + (isFileAddress ? path : base::URL::fileURL(path).absoluteString());
    });
    const std::shared_ptr<net::BodySource> file = openFile(path, fileAddress);
    if (!file) {
        // Nothing is sent: an empty file part would be reported as an upload.
        fail();
        return;
    }
    const std::optional<base::URL> address = base::URL::parse(uploadURL);
    if (!address || !address->isHTTP()) {
        fail();
        return;
    }

    // A fresh random boundary for each upload, announced in the Content-Type header so the server
    // can split the parts.
    const std::string boundary = base::UUID().uuidString();
    net::URLRequest request(uploadURL, 60);
    request.httpMethod = "POST";
    request.setValue("multipart/form-data; boundary=" + boundary, "Content-Type");

    const std::shared_ptr<base::Clock> clock = base::RunLoop::main().sharedClock();
    const double start = clock->now();
    const Fields fields = formFields(identity, token, fileName, mimeType);
    Frame frame = multipartFrame(fields, boundary, mimeType, fileName);
    // The body is head, the file and tail in that order, matching the frame built above.
    const std::shared_ptr<net::BodySource> body = net::BodySource::joining(
        {net::BodySource::fromData(std::move(frame.head)), file, net::BodySource::fromData(std::move(frame.tail))});

    console.print([&] { return "body----------" + byteCount(body->size()); });
    console.print([&] {
        base::Value shown = base::Value::object();
        for (const auto& [name, value] : fields) {
            // The token is replaced in the printed fields so the console never shows it.
            shown[name] = name == "token" ? "<redacted>" : value;
        }
        return base::describeJSON(shown);
    });

    auto task = session.uploadTask(std::move(request), body,
                                   [continuation, start, clock](std::optional<base::Data> data,
                                                                std::optional<net::HTTPURLResponse> response,
                                                                std::optional<base::Error> error) {
        std::optional<AssetUploadResponseModel> reply =
            ServerReply::decoded<AssetUploadResponseModel>(data, response, error);
        if (reply && !ServerReply::isHTTPAddress(reply->s3Url)) {
            // The record would name no file the user's attachment can be found at.
            base::console().print("The upload reply names no http or https address");
            reply.reset();
        }
        if (reply) {
            continuation(std::move(reply->s3Url), "Success", true);
        } else {
            continuation(std::nullopt, "Failed", false);
        }
        // The elapsed time uses the main run loop's clock, read before the body was built, and is
        // printed only when a response arrived.
        if (response) {
            base::console().print([&] { return "Time taken: " + std::to_string(clock->now() - start) + " seconds"; });
        }
    });
    task->resume();
}

}  // namespace velk
