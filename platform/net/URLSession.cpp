/*
 * Builds each task as a Transfer that shares the session's one callback queue and one
 * TransferEngine, both held by Impl, and turns the several data and upload forms into a single
 * body source or file path. The Transfer keeps only a weak pointer to the engine, so Impl's shared
 * pointer is what keeps the engine alive.
 */
#include <velk/net/URLSession.hpp>

#include <velk/net/BodySource.hpp>
#include <velk/net/Transfer.hpp>
#include <velk/net/TransferEngine.hpp>

namespace velk::net {

struct URLSession::Impl {
    // Declared first so that it outlives the engine, which cancels into it when it goes.
    std::shared_ptr<base::SerialQueue> callbacks = std::make_shared<base::SerialQueue>("velk.net.session.callbacks");
    std::shared_ptr<TransferEngine> engine = std::make_shared<TransferEngine>();

    std::shared_ptr<URLSessionTask> makeTask(URLRequest request, std::shared_ptr<BodySource> body,
                                             std::optional<std::string> bodyFile, Completion completion) {
        return std::make_shared<Transfer>(std::move(request), std::move(body), std::move(bodyFile),
                                          std::move(completion), callbacks, engine);
    }
};

URLSession& URLSession::shared() {
    // Never destroyed: completions may still be running while the process exits.
    static URLSession* session = new URLSession();
    return *session;
}

URLSession::URLSession() : impl_(std::make_shared<Impl>()) {}

URLSession::~URLSession() = default;

// Wakes both threads a task will use: the engine's worker, which runs it, and the queue, which
// runs its completion.
void URLSession::expectTask() {
    impl_->engine->expect();
    impl_->callbacks->expect();
}

std::shared_ptr<URLSessionTask> URLSession::dataTask(URLRequest request, Completion completion) {
    std::shared_ptr<BodySource> body;
    // The bytes move into a BodySource and httpBody is cleared, so the Transfer gets a single
    // body, never two.
    if (request.httpBody) {
        body = BodySource::fromData(std::move(*request.httpBody));
        request.httpBody.reset();
    }
    return impl_->makeTask(std::move(request), std::move(body), std::nullopt, std::move(completion));
}

std::shared_ptr<URLSessionTask> URLSession::uploadTask(URLRequest request, base::Data body, Completion completion) {
    // The explicit body wins: any httpBody already on the request is dropped, here and in the
    // other upload forms.
    request.httpBody.reset();
    return impl_->makeTask(std::move(request), BodySource::fromData(std::move(body)), std::nullopt,
                           std::move(completion));
}

std::shared_ptr<URLSessionTask> URLSession::uploadTask(URLRequest request, const base::URL& fromFile,
                                                       Completion completion) {
    request.httpBody.reset();
    // A non-file address names no readable file; the task then fails on resume without sending.
    std::string path = fromFile.isFileURL() ? fromFile.path() : std::string();
    // A null body with a path set makes the Transfer stream that file rather than send bytes.
    return impl_->makeTask(std::move(request), nullptr, path, std::move(completion));
}

std::shared_ptr<URLSessionTask> URLSession::uploadTask(URLRequest request, std::shared_ptr<BodySource> body,
                                                       Completion completion) {
    request.httpBody.reset();
    return impl_->makeTask(std::move(request), std::move(body), std::nullopt, std::move(completion));
}

// The queue is declared before the engine in Impl, so it outlives the engine, which still delivers
// cancellations into it while it is being destroyed.
base::SerialQueue& URLSession::callbackQueue() {
    return *impl_->callbacks;
}

}  // namespace velk::net
