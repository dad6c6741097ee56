#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/base/URL.hpp>

namespace velk::ui {

// Answers the document and photo-library pickers: what the user picked, or that they cancelled. A host plugs in
// its own file dialog, a test scripts the answer, the demo picks from a folder. Without a handler every pick is
// cancelled, with a console line saying why.
class VELK_EXPORT PickingService {
public:
    struct VELK_EXPORT Request {
        enum class Source { documents, photoLibrary };
        Source source = Source::documents;
        // Type identifiers (UniformType) the picked files must conform to; empty for any file.
        std::vector<std::string> contentTypes;
        bool allowsMultipleSelection = false;

        // The file extensions those types cover ("pdf", "png", ...), for a file dialog's filter; empty for any file.
        std::vector<std::string> fileExtensions() const;
    };
    // The picked files (one, or several where the request allows), or none when the user cancelled. Call it once,
    // at once or later, from any thread: the picker takes the answer on the main thread. A picker that has gone
    // away in the meantime drops it.
    using Answer = std::function<void(std::optional<std::vector<base::URL>> picked)>;
    // Called on the main thread when a picker appears.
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
