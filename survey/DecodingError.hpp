#pragma once
#include <stdexcept>
#include <string>

namespace velk {

// A record that cannot be read from its JSON: a required key missing or null, or a value of another type.
// The text names the value's place in the document ("questionList[2].answer").
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace velk
