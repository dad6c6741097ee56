#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <velk/agent/ConfigurationDocument.hpp>

#include "ReportFiller.hpp"

// What the server's configuration offers the tour: the kinds of report, each kind's categories, the rating limit
// and the survey. Steps take the first thing that fits, so the tour plays against any server, and say why they
// skip when nothing does.
class TourOffer {
public:
    enum class Kind { feedback, bug, feature };

    explicit TourOffer(const velk::base::Value& configuration);
    // What the agent read from the tour's server.
    explicit TourOffer(const Tour& tour) : TourOffer(tour.manager.detailDictionay) {}

    bool offers(Kind kind) const;
    // One kind offered: the floating button opens its form without the chooser.
    bool single() const { return offered_.size() == 1; }
    // The first of `preferred` that the server offers; none when it offers none of them.
    std::optional<Kind> first(std::initializer_list<Kind> preferred = {Kind::feedback, Kind::bug, Kind::feature}) const;
    // The offered kinds in the server's order.
    const std::vector<Kind>& kinds() const { return offered_; }

    // A report of the kind as a user fills it: the first category that has sub-categories (else the first at all)
    // and up to `chips` of its sub-categories. Or why the kind cannot be reported: not offered, or a category
    // asked for and none offered.
    struct Filled {
        std::optional<ReportFiller::Report> report;
        std::string why;
    };
    Filled report(Kind kind, int stars, std::string comment, std::size_t chips = 1) const;
    // The report of the first of `preferred` that a user can fill; why none can.
    Filled firstReport(std::initializer_list<Kind> preferred, int stars, const std::string& comment) const;

    // The kind's first category with a sub-category, and that sub-category; none when it has none. The older
    // forms read their kind's settings whether or not the kind is offered.
    struct Category {
        std::string name;
        std::string subCategory;
    };
    std::optional<Category> category(Kind kind) const;
    // The kind's "ratingLimit" as a whole number, 0 when absent.
    int ratingLimit(Kind kind) const;
    // The configured severities of bug reports.
    std::vector<std::string> severities() const;
    bool survey() const { return document_.showNPSPage(); }

    static std::string word(Kind kind);  // "feedback", "bug", "feature": for the outcome's words

private:
    velk::base::Value settings(Kind kind) const;
    // Each category with its sub-categories, in the server's order.
    std::vector<std::pair<std::string, std::vector<std::string>>> categories(Kind kind) const;

    velk::ConfigurationDocument document_;
    std::vector<Kind> offered_;
};
