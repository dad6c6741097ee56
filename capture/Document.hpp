#pragma once
#include <optional>
#include <string>

#include <velk/base/Data.hpp>
#include <velk/base/Export.hpp>
#include <velk/ui/Document.hpp>

namespace velk {

// A picked file's bytes: none until the document is opened; saved exactly as they are.
class VELK_EXPORT Document : public ui::Document {
public:
    explicit Document(base::URL fileURL);
    std::string className() const override { return "Document"; }

    std::optional<base::Data> data;

    // The bytes held, or an empty file while none are.
    std::optional<base::Data> contents(const std::string& typeName, base::Error* error) override;
    // Keeps the file's bytes as they are; never fails.
    bool load(const base::Data& contents, const std::string& typeName, base::Error* error) override;
};

}  // namespace velk
