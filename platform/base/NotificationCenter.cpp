#include <velk/base/NotificationCenter.hpp>

#include <algorithm>
#include <mutex>
#include <vector>

namespace velk::base {

// The registration itself: the center keeps it weakly, so dropping the token unregisters.
class NotificationCenter::Token {
public:
    Token(std::string name, Handler handler, const std::shared_ptr<Object>& object)
        : name(std::move(name)), handler(std::move(handler)), object(object), filtersObject(object != nullptr) {}

    bool matches(const std::string& postedName, const std::shared_ptr<Object>& postedObject) const {
        if (postedName != name) return false;
        if (!filtersObject) return true;
        // Compared by ownership, so a new object at a dead one's address does not match.
        return postedObject && !object.owner_before(postedObject) && !postedObject.owner_before(object);
    }

    const std::string name;
    const Handler handler;
    const std::weak_ptr<Object> object;
    const bool filtersObject;
};

struct NotificationCenter::Impl {
    std::mutex mutex;
    std::vector<std::weak_ptr<Token>> observers;
};

NotificationCenter::NotificationCenter() : impl_(std::make_shared<Impl>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

std::shared_ptr<NotificationCenter::Token> NotificationCenter::addObserver(const std::string& name, Handler handler,
                                                                           const std::shared_ptr<Object>& object) {
    auto token = std::make_shared<Token>(name, std::move(handler), object);
    std::lock_guard lock(impl_->mutex);
    std::erase_if(impl_->observers, [](const auto& observer) { return observer.expired(); });
    impl_->observers.push_back(token);
    return token;
}

void NotificationCenter::post(const std::string& name, const std::shared_ptr<Object>& object, Value userInfo) {
    const Notification notification{name, object, std::move(userInfo)};
    std::vector<std::weak_ptr<Token>> snapshot;
    {
        std::lock_guard lock(impl_->mutex);
        std::erase_if(impl_->observers, [](const auto& observer) { return observer.expired(); });
        snapshot = impl_->observers;
    }
    // Each token is re-checked just before its call: one dropped by an earlier handler is skipped.
    for (const auto& weak : snapshot) {
        auto token = weak.lock();
        if (token && token->matches(name, object)) token->handler(notification);
    }
}

}  // namespace velk::base
