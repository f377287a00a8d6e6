/*
 * Writes a generated course's measurements to standard output, one labelled line each, and leaves
 * the course unchanged.
 */
#include "measure_report.h"

#include <iostream>

namespace dg {

void PrintCourseMeasure(const GeneratedCourse& made) {
    const CourseMeasure& m = made.measure;
    std::cout << "pieces:";
    for (Piece p : m.pieces) std::cout << " " << InfoOf(p).name << ";";
    std::cout << (m.pieces.empty() ? " none\n" : "\n");
    // Adding 0.5 before the cast rounds to the nearest whole number: 41.6 prints as 42, where the
    // cast alone gives 41.
    std::cout << "difficulty: " << static_cast<int>(m.difficulty + 0.5f) << "\n";
    std::cout << "clearance: " << m.minClearance << " cells\n";
    std::cout << "route: " << static_cast<int>(m.routeLength) << " cells, " << m.cruiseSeconds
              << " s at cruise speed\n";
    if (made.course.duration >= CourseModel::MAX_DURATION)
        std::cout << "duration: no time limit\n";
    else
        std::cout << "duration: " << made.course.duration << " s\n";
}

}  // namespace dg
