#pragma once
#include <memory>
#include <vector>

#include <velk/base/Value.hpp>

namespace velk {

// A row that several holders change in place (a category row, a pop-up choice): the same object everywhere.
using MutableDictionary = std::shared_ptr<base::Value>;
// A list of such rows; itself shared when one holder hands its very list to another (single select to pop-up).
using MutableDictionaryList = std::vector<MutableDictionary>;

}  // namespace velk
