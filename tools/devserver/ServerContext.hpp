#pragma once
#include <optional>
#include <string>

#include "devserver/DevServer.hpp"
#include "devserver/RecordStore.hpp"
#include "devserver/ServerState.hpp"
#include "devserver/StorageGrants.hpp"
#include "devserver/WireTap.hpp"

namespace httplib {
struct Request;
}

namespace velk::devserver {

// Everything a route reaches: the options, the store, the state, the storage keys handed out and the tap.
struct ServerContext {
    explicit ServerContext(DevServer::Options options);

    DevServer::Options options;
    ServerState state;
    RecordStore store;
    StorageGrants grants;
    WireTap tap;
    int port = 0;

    std::string baseURL() const;  // "http://127.0.0.1:PORT"
    // The address the client used to reach us, so that the addresses we hand out work for it.
    std::string baseURLFor(const httplib::Request& request) const;
    // The storage service is another host in production; here it is this server under its other name,
    // so the client's end point never occurs in the storage address.
    std::string storageBaseFor(const httplib::Request& request) const;
    bool authorised(const httplib::Request& request) const;
    // The request as received (headers from the raw head the tap kept), without its body.
    ReceivedRequest describe(const httplib::Request& request, std::optional<Route> route) const;
};

}  // namespace velk::devserver
