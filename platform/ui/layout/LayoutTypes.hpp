/*
 * Enums for constraint attributes, relations and axes, plus the standard priority levels shared by
 * constraints, hugging and compression resistance.
 */
#pragma once

namespace velk::ui {

enum class LayoutAttribute { left, right, top, bottom, leading, trailing, width, height, centerX, centerY };
enum class LayoutRelation { lessThanOrEqual, equal, greaterThanOrEqual };
enum class LayoutAxis { horizontal, vertical };

// Priorities of constraints, content hugging and compression resistance (1...1000).
inline constexpr double kLayoutPriorityRequired = 1000;
// These are the named levels below required, from high to low.
inline constexpr double kLayoutPriorityDefaultHigh = 750;
inline constexpr double kLayoutPriorityDefaultLow = 250;
inline constexpr double kLayoutPriorityFittingSizeLevel = 50;

}  // namespace velk::ui
