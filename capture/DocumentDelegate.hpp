#pragma once
#include <memory>

namespace velk {

class Document;

// Receives what a DocumentPicker's user picked: the document, or none for a cancel or a file that cannot be read.
class DocumentDelegate {
public:
    virtual ~DocumentDelegate() = default;
    virtual void didPickDocument(std::shared_ptr<Document> document) = 0;
};

}  // namespace velk
