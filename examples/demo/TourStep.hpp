#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Tour.hpp"

// One step of the demo's tour. A step file registers itself with a static TourStep::Registration, so adding a step
// means adding a file under steps/ (see README.md).
struct TourStep {
    // What a step reports: one line of outcome, and whether it went as a user would expect. A step that cannot
    // apply to the server at hand (a kind it does not offer, a fault only the local server can play) is skipped.
    struct Outcome {
        bool ok = true;
        std::string text;
        bool skipped = false;

        static Outcome skip(std::string why) { return {true, "skipped: " + std::move(why), true}; }
    };
    using Play = std::function<Outcome(Tour& tour)>;

    int order = 0;     // steps play in ascending order; ties by name
    std::string name;  // for --steps and the pictures' names: lower case words joined by '-'
    Play play;
    int number = 0;    // position in the whole tour from 1, the NN of its pictures (set by all())

    // Every registered step in tour order, numbered. A repeated name stops the program (two files claim one step).
    static std::vector<TourStep> all();

    struct Registration {
        Registration(int order, std::string name, Play play);
    };
};
