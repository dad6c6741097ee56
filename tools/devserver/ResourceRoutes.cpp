/*
 * Serves files embedded in the program. Each route's first regex capture is appended to a resource
 * folder prefix and looked up among the embedded resources. A file that is found is answered with
 * a fixed content type; one that is not gets 404.
 */
#include "devserver/ResourceRoutes.hpp"

#include <httplib.h>

#include "devserver/EmbeddedResources.hpp"

namespace velk::devserver {
namespace {

RouteTable::Handler resourcesUnder(std::string folder, const char* contentType) {
    return [folder = std::move(folder), contentType](Exchange& exchange) {
        if (auto bytes = embeddedResource(folder + exchange.request.matches[1].str())) {
            exchange.response.set_content(bytes->data(), bytes->size(), contentType);
        } else {
            exchange.answerMessage(404, "No such file.");
        }
    };
}

}  // namespace

void ResourceRoutes::install(RouteTable& table) {
    // "/animations/x.json" looks up "resources/animations/x.json"; every asset is answered as
    // image/png, whatever its name.
    table.get(R"(/animations/(.+))", Route::animation, resourcesUnder("resources/animations/", "application/json"));
    table.get(R"(/assets/(.+))", Route::asset, resourcesUnder("resources/assets/", "image/png"));
}

}  // namespace velk::devserver
