#pragma once
#include "devserver/RouteTable.hpp"

namespace velk::devserver {

// The storage service: multipart uploads with a token, PUT to a signed address, and reading a stored file.
// An upload is stored only when its whole body arrived.
class StorageRoutes {
public:
    static void install(RouteTable& table);

private:
    static void receiveMultipart(Exchange& exchange);
    static void receivePut(Exchange& exchange);
    static void serveStored(Exchange& exchange);
};

}  // namespace velk::devserver
