#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <velk/base/Value.hpp>
#include "devserver/IncomingFile.hpp"
#include "devserver/StoredRecord.hpp"

namespace velk::devserver {

// The server's folder: uploaded files, one folder per report record, the logger's entries and the
// survey answers, laid out so that a person can open what was sent. Every file and record folder appears
// whole or not at all (written aside, then renamed), and several servers, in one process or several, can
// share one folder: numbers are taken under a lock file, so none is given twice.
// Everything is reached through the folders opened at the start and opened without following links, and every
// file is created new: a file or folder another user puts in place of one of ours is refused, never written.
class RecordStore {
public:
    RecordStore() = default;
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    // Makes the folder and the ones it uses private to this user (0700, and 0600 for the files it appends to), or
    // refuses one it cannot make private; removes what writers that died left half-written.
    bool open(const std::string& folder, std::string* error);
    const std::string& folder() const { return folder_; }

    // A storage key ("P1/2.0/name.jpg") made safe as a relative path: empty segments dropped;
    // none when a segment is "." or "..", or holds a control character or a backslash.
    static std::optional<std::string> normalizeKey(std::string_view key);
    // The key of a percent-encoded address path below "/storage/", and the path of a key.
    static std::optional<std::string> keyFromEncodedPath(std::string_view encoded);
    static std::string encodedKey(const std::string& key);

    // A fresh file, private to this user, for a body being received; none (with the error) when it cannot be made.
    std::unique_ptr<IncomingFile> createIncomingFile(std::string* error);
    // Puts the finished file under the key, replacing what was stored there.
    bool commitUpload(IncomingFile& incoming, const std::string& key, std::string* error);
    bool isStored(const std::string& key) const;
    // The upload stored under the key, opened for reading; -1 when there is none.
    int openUpload(const std::string& key) const;

    // Writes record.json, with each upload that its "feedbackMedia" names under "image", "video", "audio" or
    // "file" (by storage address) put once into its "media" folder, and then gives the folder its number.
    // Its name ("0001-bug_report").
    std::optional<std::string> saveRecord(const base::Value& record, std::string* error);
    // A stored record read back from its folder; none when it is gone or unreadable.
    std::optional<StoredRecord> readRecord(const std::string& name) const;
    // Appends lines of JSON, one entry each, to the logger's file: all of them or, with the error, none.
    bool appendLogLines(const std::string& lines, std::string* error);
    // Its file's name ("0001-answers.json").
    std::optional<std::string> saveSurveyAnswers(const base::Value& answers, std::string* error);
    std::optional<base::Value> readSurveyAnswers(const std::string& name) const;

private:
    enum Folder { records, uploads, incoming, logger, survey, folderCount };

    // A fresh name for an item being received (its suffix tells a record folder or answers file).
    std::string incomingName() const;
    // Renames the finished item from "incoming" into the folder as "NNNN-<kind><suffix>" with the next free
    // number; that name.
    std::optional<std::string> publish(const std::string& finished, Folder into, std::string_view kind,
                                       std::string_view suffix, std::string* error);
    // The folder an upload key's file lies in (made when asked), open, and the file's name in it.
    std::pair<int, std::string> uploadFolder(const std::string& key, bool create, std::string* error) const;
    bool copyMedia(const std::string& key, int mediaFolder, const std::string& name, std::string* error) const;
    void removeAbandonedIncoming();
    void closeFolders();

    std::string folder_;  // set by open(), before any request
    int root_ = -1;
    int folders_[folderCount] = {-1, -1, -1, -1, -1};
};

}  // namespace velk::devserver
