#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <velk/base/URL.hpp>

namespace velk::ui {

// Answers the document and photo-library pickers: what the user picked, or that they cancelled. A host plugs in
// its own file dialog, a test scripts the answer, the demo picks from a folder. Without a handler every pick is
// cancelled.
class PickingService {
public:
    struct Request {
        enum class Source { documents, photoLibrary };
        Source source = Source::documents;
        // Type identifiers (UniformType) the picked files must conform to; empty for any file.
        std::vector<std::string> contentTypes;
        bool allowsMultipleSelection = false;
    };
    // The picked files, or none when the user cancelled. May be called from any thread, at once or later.
    using Answer = std::function<void(std::optional<std::vector<base::URL>> picked)>;
    using Handler = std::function<void(const Request& request, Answer answer)>;

    static PickingService& shared();

    void setHandler(Handler handler);
    // Hands the request to the handler; the answer is the handler's.
    void pick(const Request& request, Answer answer) const;

    // A handler that picks from the regular files of a folder, in name order: each pick takes the next file that
    // conforms to the request's types (every one of them for a multiple selection), cancelling when none does.
    static Handler folder(std::string path);
    // True when the file's type, from its extension, conforms to one of the request's types.
    static bool accepts(const Request& request, const std::string& fileName);

private:
    mutable std::mutex mutex_;
    Handler handler_;
};

}  // namespace velk::ui
