#include "devserver/RecordStore.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <velk/base/Text.hpp>
#include <velk/base/URL.hpp>

namespace velk::devserver {
namespace fs = std::filesystem;
namespace {

constexpr const char* kStoragePathPrefix = "/storage/";

bool writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// "BUG_REPORT" -> "bug_report": a folder-name word from the record's kind.
std::string kindWord(const base::Value& record) {
    std::string word;
    for (char c : base::textOr(record, "feedbackType")) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return word.empty() ? "record" : word;
}

}  // namespace

bool RecordStore::open(const std::string& folder, std::string* error) {
    std::lock_guard lock(mutex_);
    folder_ = folder;
    std::error_code code;
    for (const char* sub : {"records", "uploads", "incoming", "logger", "survey"}) {
        fs::create_directories(fs::path(folder) / sub, code);
        if (code) {
            *error = "Cannot create the store folder \"" + (fs::path(folder) / sub).string() + "\": " + code.message();
            return false;
        }
    }
    nextRecord_ = nextNumber("records");
    nextAnswers_ = nextNumber("survey");
    return true;
}

int RecordStore::nextNumber(const std::string& subfolder) const {
    int highest = 0;
    std::error_code code;
    for (fs::directory_iterator it(fs::path(folder_) / subfolder, code), end; !code && it != end; it.increment(code)) {
        highest = std::max(highest, std::atoi(it->path().filename().c_str()));
    }
    return highest + 1;
}

std::string RecordStore::numberedName(int& counter, std::string_view kind) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", counter++);
    return std::string(number) + "-" + std::string(kind);
}

std::optional<std::string> RecordStore::normalizeKey(std::string_view key) {
    std::string normalized;
    while (!key.empty()) {
        auto slash = key.find('/');
        auto segment = key.substr(0, slash);
        key = slash == std::string_view::npos ? std::string_view() : key.substr(slash + 1);
        if (segment.empty()) {
            continue;
        }
        bool unsafe = segment == "." || segment == ".." || std::ranges::any_of(segment, [](char c) {
                          return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\';
                      });
        if (unsafe) {
            return std::nullopt;
        }
        normalized += normalized.empty() ? "" : "/";
        normalized += segment;
    }
    if (normalized.empty()) {
        return std::nullopt;
    }
    return normalized;
}

std::optional<std::string> RecordStore::keyFromEncodedPath(std::string_view encoded) {
    auto decoded = base::percentDecode(encoded);
    return decoded ? normalizeKey(*decoded) : std::nullopt;
}

std::string RecordStore::incomingPath() {
    std::lock_guard lock(mutex_);
    return (fs::path(folder_) / "incoming" / ("body-" + std::to_string(nextIncoming_++))).string();
}

std::string RecordStore::uploadPath(const std::string& key) const {
    return (fs::path(folder_) / "uploads" / key).string();
}

bool RecordStore::commitUpload(const std::string& incoming, const std::string& key, std::string* error) {
    fs::path target = uploadPath(key);
    std::error_code code;
    fs::create_directories(target.parent_path(), code);
    if (!code) {
        fs::rename(incoming, target, code);
    }
    if (code) {
        fs::remove(incoming, code);
        *error = "Cannot store the upload \"" + key + "\": " + code.message();
        return false;
    }
    return true;
}

std::optional<StoredRecord> RecordStore::saveRecord(const base::Value& record, std::string* error) {
    fs::path folder;
    {
        std::lock_guard lock(mutex_);
        folder = fs::path(folder_) / "records" / numberedName(nextRecord_, kindWord(record));
    }
    std::error_code code;
    fs::create_directories(folder, code);
    auto text = base::writeJSON(record, true);
    if (code || !text || !writeFile(folder / "record.json", *text + "\n")) {
        *error = "Cannot write the record in \"" + folder.string() + "\"";
        return std::nullopt;
    }
    StoredRecord stored{folder.string(), record, {}};
    auto media = base::dictOr(record, "feedbackMedia");
    for (const auto& value : media) {
        auto text = base::asText(value);
        auto address = text ? base::URL::parse(*text) : std::nullopt;
        if (!address || !address->path().starts_with(kStoragePathPrefix)) {
            continue;
        }
        auto key = keyFromEncodedPath(std::string_view(address->path()).substr(std::string_view(kStoragePathPrefix).size()));
        if (!key || !fs::is_regular_file(uploadPath(*key), code)) {
            continue;
        }
        fs::path copy = folder / fs::path(*key).filename();
        if (fs::copy_file(uploadPath(*key), copy, fs::copy_options::overwrite_existing, code)) {
            stored.mediaFiles.push_back(copy.string());
        }
    }
    return stored;
}

void RecordStore::appendLogEntries(const std::vector<base::Value>& entries) {
    std::lock_guard lock(mutex_);
    std::ofstream out(fs::path(folder_) / "logger" / "entries.jsonl", std::ios::app);
    for (const auto& entry : entries) {
        if (auto line = base::writeJSON(entry)) {
            out << *line << "\n";
        }
    }
}

std::optional<std::string> RecordStore::saveSurveyAnswers(const base::Value& answers, std::string* error) {
    fs::path file;
    {
        std::lock_guard lock(mutex_);
        file = fs::path(folder_) / "survey" / (numberedName(nextAnswers_, "answers") + ".json");
    }
    auto text = base::writeJSON(answers, true);
    if (!text || !writeFile(file, *text + "\n")) {
        *error = "Cannot write the survey answers to \"" + file.string() + "\"";
        return std::nullopt;
    }
    return file.string();
}

}  // namespace velk::devserver
