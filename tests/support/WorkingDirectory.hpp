#pragma once
#include <filesystem>
#include <string>

namespace velk::testing {

// The process's working folder changed for a scope and put back at its end, as a host that moves around does.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    // Moves on to another folder within the scope.
    void change(const std::string& path) { std::filesystem::current_path(path); }

private:
    std::filesystem::path previous_;
};

}  // namespace velk::testing
