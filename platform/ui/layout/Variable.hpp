#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace velk::ui::layout {

// One unknown of the layout system: a handle; copies name the same variable.
class Variable {
public:
    explicit Variable(std::string name = {});

    const std::string& name() const { return data_->name; }
    double value() const { return data_->value; }
    // Only the solver writes the solved value.
    void setValue(double value) { data_->value = value; }

    std::uintptr_t id() const { return reinterpret_cast<std::uintptr_t>(data_.get()); }
    bool operator==(const Variable& other) const { return data_ == other.data_; }

private:
    struct Data {
        std::string name;
        double value = 0;
    };
    std::shared_ptr<Data> data_;
};

}  // namespace velk::ui::layout
