#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <velk/base/Data.hpp>
#include <velk/base/Export.hpp>

namespace velk {

// Posts a captured file (screenshot, recording, audio) as a multipart form to the upload-token address.
class VELK_EXPORT MultipartUpload {
public:
    // The uploaded file's address, "Success"/"Failed", and the success flag; called exactly once,
    // on the network's callback queue.
    using Continuation = std::function<void(std::optional<std::string> s3Url, std::string outcome, bool success)>;
    using Fields = std::vector<std::pair<std::string, std::string>>;

    // The host identity the form fields carry, taken when the upload is started.
    struct Identity {
        std::string orgId;
        std::string proId;
        std::string version;
    };

    // `path` is a file-system path or a file address text. A file that cannot be read, or an upload
    // address that is not http(s), sends nothing and fails.
    static void upload(const std::string& uploadURL, const std::string& token, const std::string& path,
                       const std::string& fileName, const std::string& mimeType, const Identity& identity,
                       Continuation continuation);

    // The four form fields in the order they are sent: orgId, key, token, fileType.
    static Fields formFields(const Identity& identity, const std::string& token, const std::string& fileName,
                             const std::string& mimeType);
    // The form's text around the file's bytes: every field part and the file part's header before them,
    // the closing line after them; CRLF line ends throughout. The file itself is streamed from disk.
    struct Frame {
        base::Data head;
        base::Data tail;
    };
    static Frame multipartFrame(const Fields& fields, std::string_view boundary, std::string_view mimeType,
                                std::string_view fileName);
};

}  // namespace velk
