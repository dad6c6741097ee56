#pragma once
#include <string>

#include <velk/ui/View.hpp>

namespace velk {

// The tile an attachment preview shows for a picked file; its whole look is its interface file
// "FileAttachmentView".
class FileAttachmentView : public ui::View {
public:
    std::string className() const override { return "FileAttachmentView"; }
};

}  // namespace velk
