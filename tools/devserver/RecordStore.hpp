#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Value.hpp>
#include "devserver/StoredRecord.hpp"

namespace velk::devserver {

// The server's folder: uploaded files, one folder per report record, the logger's entries and the
// survey answers, laid out so that a person can open what was sent. Every file and record folder appears
// whole or not at all (written aside, then renamed), and several servers, in one process or several, can
// share one folder: numbers are taken under a lock file, so none is given twice.
class RecordStore {
public:
    // Makes the folders, private to this user (as is every file written), and removes what writers that died
    // left half-written.
    bool open(const std::string& folder, std::string* error);
    const std::string& folder() const { return folder_; }

    // A storage key ("P1/2.0/name.jpg") made safe as a relative path: empty segments dropped;
    // none when a segment is "." or "..", or holds a control character or a backslash.
    static std::optional<std::string> normalizeKey(std::string_view key);
    // The key of a percent-encoded address path below "/storage/", and the path of a key.
    static std::optional<std::string> keyFromEncodedPath(std::string_view encoded);
    static std::string encodedKey(const std::string& key);

    // A fresh name for an item being received (its suffix tells a record folder or answers file).
    std::string incomingPath();
    // A fresh empty file, private to this user, for a body being received; commitUpload moves it under the key.
    std::string createIncomingFile();
    bool commitUpload(const std::string& incoming, const std::string& key, std::string* error);
    std::string uploadPath(const std::string& key) const;
    bool isStored(const std::string& key) const;

    // Writes record.json, with each upload that its "feedbackMedia" names under "image", "video", "audio" or
    // "file" (by storage address) put once into its "media" folder, and then gives the folder its number.
    std::optional<StoredRecord> saveRecord(const base::Value& record, std::string* error);
    // Appends lines of JSON, one entry each, to the logger's file.
    void appendLogLines(const std::string& lines);
    std::optional<std::string> saveSurveyAnswers(const base::Value& answers, std::string* error);

private:
    // Renames the finished item into `subfolder` as "NNNN-<kind><suffix>" with the next free number.
    std::optional<std::string> publish(const std::string& finished, const std::string& subfolder,
                                       std::string_view kind, std::string_view suffix, std::string* error);
    void removeAbandonedIncoming();

    std::string folder_;  // set by open(), before any request
};

}  // namespace velk::devserver
