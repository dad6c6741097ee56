/*
 * Gives the session's transport failures a fixed set of negative codes under one domain, and
 * builds the base::Error that completions receive for them.
 */
#pragma once
#include <string>

#include <velk/base/Error.hpp>

namespace velk::net {

// Transport failures of the HTTP session, reported as base::Error in the domain kDomain.
struct URLError {
    static constexpr const char* kDomain = "URLErrorDomain";

    enum Code : int {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        httpTooManyRedirects = -1007,
        badServerResponse = -1011,
        fileDoesNotExist = -1100,
        noPermissionsToReadFile = -1102,
        dataLengthExceedsMaximum = -1103,
        secureConnectionFailed = -1200,
        serverCertificateUntrusted = -1202,
    };

    // Every error made here carries kDomain, so a caller tells these codes apart from other
    // domains' errors by domain and code together.
    static base::Error make(Code code, std::string description) {
        return base::Error{kDomain, code, std::move(description)};
    }
};

}  // namespace velk::net
