#pragma once
#include <stdexcept>
#include <string>

namespace velk::ui {

// An interface file that cannot give what the code asks of it: a missing file, class, scene or outlet,
// or a malformed entry. The message names the file and, when one is at fault, the outlet.
class InterfaceFileError : public std::runtime_error {
public:
    InterfaceFileError(const std::string& file, const std::string& detail, const std::string& outlet = {});

    const std::string& file() const { return file_; }
    const std::string& outlet() const { return outlet_; }

private:
    std::string file_;
    std::string outlet_;
};

}  // namespace velk::ui
