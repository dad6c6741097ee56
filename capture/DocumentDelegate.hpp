#pragma once
#include <memory>

#include <velk/base/Export.hpp>

namespace velk {

class Document;

// Receives what a DocumentPicker's user picked: the document, or none for a cancel or a file that cannot be read.
class VELK_EXPORT DocumentDelegate {
public:
    virtual ~DocumentDelegate() = default;
    virtual void didPickDocument(std::shared_ptr<Document> document) = 0;
};

}  // namespace velk
