/*
 * Reads and writes a question's settings object. Decoding throws through JSONFieldReader when any
 * of the three keys is missing, null or of the wrong type; encoding writes all three back under
 * the same keys.
 */
#include <velk/survey/ExeSettings.hpp>

#include <velk/survey/JSONFieldReader.hpp>

namespace velk {

ExeSettings ExeSettings::decode(const base::Value& json, const std::string& path) {
    const JSONFieldReader reader(json, path);
    ExeSettings settings;
    settings.type = reader.required<std::string>("type");
    settings.maxRating = reader.required<std::int64_t>("maxRating");
    settings.characterLimit = reader.required<std::int64_t>("characterLimit");
    return settings;
}

base::Value ExeSettings::encode() const {
    return {{"type", type}, {"maxRating", maxRating}, {"characterLimit", characterLimit}};
}

}  // namespace velk
