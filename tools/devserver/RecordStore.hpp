#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Value.hpp>
#include "devserver/StoredRecord.hpp"

namespace velk::devserver {

// The server's folder: uploaded files, one folder per report record, the logger's entries and the
// survey answers, laid out so that a person can open what was sent.
class RecordStore {
public:
    // Makes the folders and continues the numbering of what an earlier run stored there.
    bool open(const std::string& folder, std::string* error);
    const std::string& folder() const { return folder_; }

    // A storage key ("P1/2.0/name.jpg") made safe as a relative path: empty segments dropped;
    // none when a segment is "." or "..", or holds a control character or a backslash.
    static std::optional<std::string> normalizeKey(std::string_view key);
    // The key of a percent-encoded address path below "/storage/".
    static std::optional<std::string> keyFromEncodedPath(std::string_view encoded);

    // A fresh file for a body being received; commitUpload moves it under the key.
    std::string incomingPath();
    bool commitUpload(const std::string& incoming, const std::string& key, std::string* error);
    std::string uploadPath(const std::string& key) const;

    // Writes record.json and copies the uploads it names (by storage address) beside it.
    std::optional<StoredRecord> saveRecord(const base::Value& record, std::string* error);
    void appendLogEntries(const std::vector<base::Value>& entries);
    std::optional<std::string> saveSurveyAnswers(const base::Value& answers, std::string* error);

private:
    int nextNumber(const std::string& subfolder) const;
    std::string numberedName(int& counter, std::string_view kind);

    std::mutex mutex_;
    std::string folder_;
    int nextRecord_ = 1;
    int nextAnswers_ = 1;
    std::uint64_t nextIncoming_ = 1;
};

}  // namespace velk::devserver
