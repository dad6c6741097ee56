/*
 * Holds a file's raw bytes for the document framework. Loading stores the bytes unchanged, and
 * saving returns them, or empty data before any load.
 */
#include <velk/capture/Document.hpp>

#include <utility>

namespace velk {

Document::Document(base::URL fileURL) : ui::Document(std::move(fileURL)) {}

std::optional<base::Data> Document::contents(const std::string&, base::Error*) {
    return data.value_or(base::Data());
}

bool Document::load(const base::Data& contents, const std::string&, base::Error*) {
    data = contents;
    return true;
}

}  // namespace velk
