#pragma once
#include <functional>
#include <memory>
#include <string>

namespace velk::base {

// A worker thread that runs tasks one at a time, in order. Destruction finishes queued tasks and joins.
class SerialQueue {
public:
    using Task = std::function<void()>;

    explicit SerialQueue(std::string name);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Task task);
    // Runs the task on the queue and waits for it (never call from the queue itself).
    void sync(const Task& task);
    bool isCurrent() const;
    const std::string& name() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velk::base
