#pragma once
#include <memory>
#include <string>

#include <velk/base/Object.hpp>
#include <velk/base/Value.hpp>

namespace velk::base {

// A value that travels where an object is expected, such as a selector's argument. Shared, so a dictionary
// handed over this way is the same dictionary the caller holds.
class ValueObject : public Object {
public:
    explicit ValueObject(std::shared_ptr<Value> value) : value_(std::move(value)) {}
    explicit ValueObject(Value value) : value_(std::make_shared<Value>(std::move(value))) {}
    std::string className() const override { return "ValueObject"; }
    const std::shared_ptr<Value>& value() const { return value_; }

private:
    std::shared_ptr<Value> value_;
};

}  // namespace velk::base
