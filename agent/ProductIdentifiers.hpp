#pragma once
#include <string>

namespace velk {

// The host's identifiers that every report carries: organisation, product and product version. The agent manager
// holds them from start-up; a form that builds its own report is given a copy.
struct ProductIdentifiers {
    std::string stringOrgId;
    std::string stringProId;
    std::string stringVersion;
};

}  // namespace velk
