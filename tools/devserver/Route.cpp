/*
 * Maps each Route to the fixed name used in console lines. The switch returns for every listed
 * enumerator, so "unknown" is reached only by a value outside the enumeration.
 */
#include "devserver/Route.hpp"

namespace velk::devserver {

std::string_view routeName(Route route) {
    switch (route) {
    case Route::configuration: return "configuration";
    case Route::uploadToken: return "uploadToken";
    case Route::multipartUpload: return "multipartUpload";
    case Route::signedAddress: return "signedAddress";
    case Route::storagePut: return "storagePut";
    case Route::storageGet: return "storageGet";
    case Route::record: return "record";
    case Route::logger: return "logger";
    case Route::surveyQuestions: return "surveyQuestions";
    case Route::surveyAnswers: return "surveyAnswers";
    case Route::animation: return "animation";
    case Route::asset: return "asset";
    }
    return "unknown";
}

}  // namespace velk::devserver
