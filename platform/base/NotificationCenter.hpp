#pragma once
#include <functional>
#include <memory>
#include <string>

#include <velk/base/Export.hpp>
#include <velk/base/Object.hpp>
#include <velk/base/Value.hpp>

namespace velk::base {

struct Notification {
    std::string name;
    std::shared_ptr<Object> object;  // the sender, when the poster names one
    Value userInfo;                  // null when none
};

// Delivers on the posting thread, synchronously, to observers of the name (and of the object, when given).
class VELK_EXPORT NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    // Unregisters its observer when destroyed, so no callback outlives its owner.
    class Token;

    static NotificationCenter& defaultCenter();

    [[nodiscard]] std::shared_ptr<Token> addObserver(const std::string& name, Handler handler,
                                                     const std::shared_ptr<Object>& object = nullptr);
    void post(const std::string& name, const std::shared_ptr<Object>& object = nullptr, Value userInfo = nullptr);

    NotificationCenter();
    ~NotificationCenter();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace velk::base
