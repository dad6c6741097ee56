/*
 * Keeps the registry of tour steps. Each step file's static Registration pushes a TourStep during
 * static initialization. all() copies the registry, sorts it by order and then by name, numbers
 * the steps from 1, and ends the process with code 2 if two steps share a name.
 */
#include "TourStep.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <tuple>

namespace {

// Filled by static registrations before main() runs; a function-local static avoids their order problem.
std::vector<TourStep>& registry() {
    static std::vector<TourStep> steps;
    return steps;
}

}  // namespace

TourStep::Registration::Registration(int order, std::string name, Play play) {
    registry().push_back(TourStep{order, std::move(name), std::move(play)});
}

std::vector<TourStep> TourStep::all() {
    std::vector<TourStep> steps = registry();
    std::sort(steps.begin(), steps.end(),
              [](const TourStep& a, const TourStep& b) { return std::tie(a.order, a.name) < std::tie(b.order, b.name); });
    // Equal names with different orders need not end up next to each other, so every earlier step
    // is checked.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i > 0 && std::any_of(steps.begin(), steps.begin() + i, [&](const TourStep& s) { return s.name == steps[i].name; })) {
            std::cerr << "Two tour steps are named \"" << steps[i].name << "\"\n";
            std::exit(2);
        }
        steps[i].number = static_cast<int>(i) + 1;
    }
    return steps;
}
