/*
 * Wraps httplib registration so that every route runs through serve(). The get, post and stream
 * methods each register a lambda that captures the route and its handler; they differ only in how
 * the body reaches the handler: no body, the whole body read up to a limit, or the reader left to
 * the handler. serve() applies any fault the test set for the route, reads or refuses the body,
 * runs the handler or the fault's canned answer, then records the request in the shared state.
 * fallback() registers catch-all patterns, so it belongs after the real routes, since httplib
 * takes the first pattern that matches in registration order.
 */
#include "devserver/RouteTable.hpp"

#include <httplib.h>

#include <algorithm>

#include <velk/base/Console.hpp>

namespace velk::devserver {
namespace {

// What a JSON route's body turned out to be.
enum class Reading { complete, tooLarge, cutOff };

// Reads the body up to the limit; past it the rest is read and dropped, so that the client hears the answer.
Reading readWhole(const httplib::ContentReader& reader, std::uint64_t limit, std::string& body, std::uint64_t& size) {
    // Once the body passes the limit, the buffer is freed and later chunks only add to size, so
    // bodySize still counts every byte. Example: with a limit of 10 and two chunks of 6, the
    // second chunk makes 12 > 10, the body is emptied and size ends at 12.
    bool tooLarge = false;
    const bool complete = reader([&](const char* data, std::size_t length) {
        size += length;
        if (!tooLarge && body.size() + length > limit) {
            tooLarge = true;
            std::string().swap(body);
        }
        if (!tooLarge) {
            body.append(data, length);
        }
        return true;
    });
    // tooLarge takes precedence over cutOff, so a body that both ran over the limit and ended
    // early is answered 413.
    return tooLarge ? Reading::tooLarge : complete ? Reading::complete : Reading::cutOff;
}

}  // namespace

// No reader and a limit of 0: with Body::none, serve skips the reading step entirely.
void RouteTable::get(const std::string& pattern, Route route, Handler handler) {
    http_.Get(pattern, [this, route, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        serve(route, Body::none, 0, req, res, nullptr, handler);
    });
}

void RouteTable::post(const std::string& pattern, Route route, Handler handler, std::uint64_t maxBody) {
    http_.Post(pattern, [this, route, maxBody, handler = std::move(handler)](
                            const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        // The effective limit is the smaller of the route's own limit and the server-wide one. The
        // default UINT64_MAX leaves the server-wide limit in force.
        serve(route, Body::whole, std::min(maxBody, context_.options.maxJSONBodySize), req, res, &reader, handler);
    });
}

void RouteTable::stream(const std::string& method, const std::string& pattern, Route route, Handler handler) {
    auto served = [this, route, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                                             const httplib::ContentReader& reader) {
        serve(route, Body::streamed, 0, req, res, &reader, handler);
    };
    // Any method other than "PUT" is registered as POST.
    if (method == "PUT") {
        http_.Put(pattern, served);
    } else {
        http_.Post(pattern, served);
    }
}

void RouteTable::drain(Exchange& exchange) {
    // With no reader there is nothing to drain: either a GET, or a whole body that readWhole has
    // already consumed.
    if (!exchange.reader) {
        return;
    }
    auto discard = [](const char*, std::size_t) { return true; };
    // A multipart body has to be read through the two-callback form, so each part header is
    // accepted and its bytes are dropped.
    if (exchange.request.is_multipart_form_data()) {
        (*exchange.reader)([](const httplib::MultipartFormData&) { return true; }, discard);
    } else {
        (*exchange.reader)(discard);
    }
}

void RouteTable::fallback() {
    auto unknown = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
        // The request is described with no route, so it adds to no receivedCount entry but is
        // still kept in the received list.
        ReceivedRequest received = context_.describe(req, std::nullopt);
        Exchange exchange(context_, req, res, received, {}, reader);
        drain(exchange);
        exchange.answerMessage(404, "No route for " + req.method + " " + req.path);
        received.status = res.status;
        context_.state.remember(std::move(received));
    };
    auto withoutBody = [unknown](const httplib::Request& req, httplib::Response& res) { unknown(req, res, nullptr); };
    auto withBody = [unknown](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        unknown(req, res, &reader);
    };
    http_.Get(".*", withoutBody);
    http_.Post(".*", withBody);
    http_.Put(".*", withBody);
    http_.Delete(".*", withBody);
    http_.Patch(".*", withBody);
}

void RouteTable::serve(Route route, Body body, std::uint64_t maxBody, const httplib::Request& req,
                       httplib::Response& res, const httplib::ContentReader* reader, const Handler& handler) {
    auto& state = context_.state;
    const auto& options = context_.options;
    ReceivedRequest received = context_.describe(req, route);
    // finish runs on every path out of serve, including the dropped and refused ones, so each
    // request is recorded exactly once. A status of -1 means nothing set one. A dropped request
    // keeps status 0 and is logged as "dropped".
    const auto finish = [&] {
        if (res.status == -1) {
            res.status = 200;  // httplib's own default, applied here so that it is recorded
        }
        received.status = res.status;
        if (options.logRequests) {
            base::console().print(received.method + " " + received.path + " -> " +
                                  (received.status ? std::to_string(received.status) : "dropped"));
        }
        state.remember(std::move(received));
    };

    // The fault is taken before any body is read, so delays and holds happen with the body still
    // unread. A single fault may combine a delay, then a hold, then a drop, applied in that order.
    auto fault = state.takeFault(route);
    if (fault && fault->delaySeconds > 0) {
        state.waitUnlessStopping(fault->delaySeconds);
    }
    if (fault && fault->holdUntilReleased) {
        state.waitUntilReleased();
    }
    if (fault && fault->dropConnection) {
        // The tap cuts the socket found by the client's port. Status 0 marks the request as
        // dropped in the record.
        context_.tap.drop(req.remote_port);
        res.status = 0;
        finish();
        return;
    }
    std::string whole;
    if (body == Body::whole) {
        const Reading reading = readWhole(*reader, maxBody, whole, received.bodySize);
        // The copy of the body is kept only when it is small enough; received.bodySize still
        // reports the full count either way.
        if (whole.size() <= options.maxKeptBody) {
            received.body = whole;
        }
        if (reading != Reading::complete) {
            // This Exchange gets no reader, because readWhole has already consumed the stream.
            Exchange refused(context_, req, res, received, {}, nullptr);
            if (reading == Reading::tooLarge) {
                refused.answerMessage(413, "The body is larger than the " + std::to_string(maxBody) +
                                               " bytes this server reads here.");
            } else {
                refused.answerMessage(400, "The body ended before its declared length.");
            }
            finish();
            return;
        }
    }
    // Only a streamed route gets the reader. A whole-body route gets the text that readWhole
    // produced.
    Exchange exchange(context_, req, res, received, std::move(whole), body == Body::streamed ? reader : nullptr);
    // A drip fault replaces the handler. The body is drained, then the response writes one "[" per
    // interval until the server stops or a write fails, so the reply never completes. The status
    // defaults to 200.
    if (fault && fault->dripSeconds) {
        drain(exchange);
        res.status = fault->status.value_or(200);
        res.set_chunked_content_provider("application/json",
                                         [&state, interval = *fault->dripSeconds](std::size_t, httplib::DataSink& sink) {
                                             return !state.waitUnlessStopping(interval) && sink.write("[", 1);
                                         });
    } else if (fault && fault->body) {
        drain(exchange);
        res.status = fault->status.value_or(200);
        // A fault body that parses as JSON is sent as application/json; anything else is sent as
        // text/html.
        const bool isJSON = base::parseJSON(*fault->body).has_value();
        res.set_content(*fault->body, isJSON ? "application/json" : "text/html");
    } else {
        // With neither a drip nor a body, the handler runs normally, and a fault status replaces
        // only the status the handler set, keeping its body.
        handler(exchange);
        if (fault && fault->status) {
            res.status = *fault->status;
        }
    }
    if (fault) {
        // Fault headers are applied after the answer is built, whichever branch built it.
        for (const auto& [name, value] : fault->headers) {
            res.set_header(name, value);
        }
    }
    finish();
}

}  // namespace velk::devserver
