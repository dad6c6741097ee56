#pragma once
#include <ostream>

#include <velk/gfx/Geometry.hpp>

// Readable geometry in test failures.
namespace velk::gfx {

inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << "(" << s.width << " x " << s.height << ")"; }
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const EdgeInsets& i, std::ostream* os) {
    *os << "(top " << i.top << ", left " << i.left << ", bottom " << i.bottom << ", right " << i.right << ")";
}

}  // namespace velk::gfx
