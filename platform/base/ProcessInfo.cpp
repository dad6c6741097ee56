#include <velk/base/ProcessInfo.hpp>

namespace velk::base {

ProcessInfo& ProcessInfo::shared() {
    static ProcessInfo instance;
    return instance;
}

}  // namespace velk::base
