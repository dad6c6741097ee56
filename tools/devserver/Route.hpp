#pragma once
#include <optional>
#include <string_view>

namespace velk::devserver {

// The exchanges the local feedback server speaks; faults and request filters name them.
enum class Route {
    configuration,    // GET  /feedback/api/config
    uploadToken,      // POST /feedback/api/temptoken
    multipartUpload,  // POST /storage/upload
    signedAddress,    // POST /feedback/api/post-media
    storagePut,       // PUT  /storage/<key>
    storageGet,       // GET  /storage/<key>
    record,           // POST /feedback/api/db
    logger,           // POST /development/feedback-logger/api/logger
    surveyQuestions,  // GET  /survey/api/get/questions/<prodId>
    surveyAnswers,    // POST /survey/api/save/answers/<prodId>
    animation,        // GET  /animations/<name>.json
    asset,            // GET  /assets/<name> (the configuration's logo)
};

// A readable name ("record", "surveyAnswers"), for console lines.
std::string_view routeName(Route route);

}  // namespace velk::devserver
