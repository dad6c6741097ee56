#pragma once
#include <memory>
#include <vector>

#include <velk/ui/Touch.hpp>

namespace velk::ui {

// What a window receives from the screen. Only touch events exist here; one finger at a time is followed.
class Event {
public:
    enum class Type { touches };

    explicit Event(std::shared_ptr<Touch> touch) : touches_{std::move(touch)} {}

    Type type() const { return Type::touches; }
    double timestamp() const { return touches_.front()->timestamp(); }
    const std::vector<std::shared_ptr<Touch>>& allTouches() const { return touches_; }
    Touch& touch() const { return *touches_.front(); }

private:
    std::vector<std::shared_ptr<Touch>> touches_;
};

}  // namespace velk::ui
