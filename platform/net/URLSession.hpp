#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <velk/base/Data.hpp>
#include <velk/base/Error.hpp>
#include <velk/base/SerialQueue.hpp>
#include <velk/base/URL.hpp>
#include <velk/net/HTTPURLResponse.hpp>
#include <velk/net/URLRequest.hpp>

namespace velk::net {

class BodySource;

// The body (empty bytes for an empty body) and response of a reply, or an error for a transport failure.
using Completion = std::function<void(std::optional<base::Data> data, std::optional<HTTPURLResponse> response,
                                      std::optional<base::Error> error)>;

class URLSessionTask {
public:
    virtual ~URLSessionTask() = default;
    virtual void resume() = 0;
    virtual void cancel() = 0;
};

// HTTP client on one worker thread. Completions run on the session's serial callback queue,
// never on the main thread, exactly once per resumed task.
class URLSession {
public:
    static URLSession& shared();

    // Says a task is about to be resumed: the worker and the completions' thread wake while the caller builds it,
    // and wait for it awake a short while.
    void expectTask();
    std::shared_ptr<URLSessionTask> dataTask(URLRequest request, Completion completion);
    std::shared_ptr<URLSessionTask> uploadTask(URLRequest request, base::Data body, Completion completion);
    // Streams the file (a file address) as the body; a file that cannot be read fails the task without sending.
    // Takes a URL, not a path text: base::Data is a string too, and the two overloads must stay apart.
    std::shared_ptr<URLSessionTask> uploadTask(URLRequest request, const base::URL& fromFile, Completion completion);
    // Sends the source's bytes as they are read (a form streamed around a file); the task takes the source.
    std::shared_ptr<URLSessionTask> uploadTask(URLRequest request, std::shared_ptr<BodySource> body,
                                               Completion completion);

    base::SerialQueue& callbackQueue();

    URLSession();
    ~URLSession();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace velk::net
