#include <velk/agent/UserModel.hpp>

namespace velk {
namespace {

// False when the key is present with a value that is not text.
bool readText(const base::Value& dict, const char* key, std::optional<std::string>& field) {
    const auto found = dict.find(key);
    if (found == dict.end()) {
        return true;
    }
    field = base::asText(*found);
    return field.has_value();
}

}  // namespace

std::optional<UserModel> UserModel::decode(const base::Value& dict) {
    if (!dict.is_object()) {
        return std::nullopt;
    }
    UserModel model;
    if (!readText(dict, "Email", model.email) || !readText(dict, "name", model.name) ||
        !readText(dict, "id", model.id) || !readText(dict, "guid", model.guid)) {
        return std::nullopt;
    }
    return model;
}

}  // namespace velk
