// Timing and reporting: medians of several runs, and one printed line per figure with the
// measured value, its reference, their ratio and the goal.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/expected.h"

namespace lq::bench {

// Inside the timed bodies a failure ends the benchmark: it is thrown, answered as the group's
// error by failures_as_errors and reported by main().
struct BenchFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs `body`, which answers Expected<T, std::string>; a BenchFailure or a file system error it
// throws becomes that error, with its text.
template <class Body>
auto failures_as_errors(Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const BenchFailure& failure) {
        return unexpected(std::string(failure.what()));
    } catch (const std::filesystem::filesystem_error& failure) {
        return unexpected(std::string(failure.what()));
    }
}

double median(std::vector<double> values);

// Seconds taken by one call of `work`.
template <class Work>
double seconds_of(Work&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `prepare` (untimed) and then `work` (timed) for the subject and for the reference,
// alternating, `runs` times each; returns the two medians.
struct Medians {
    double subject = 0;
    double reference = 0;
};
Medians alternate(int runs, const std::function<void()>& prepare_subject,
                  const std::function<void()>& subject, const std::function<void()>& prepare_reference,
                  const std::function<void()>& reference);

enum class Unit { seconds, megabytes };

struct Figure {
    std::string name;             // what is measured, e.g. "import_data"
    std::string reference_name;   // what it is set against
    double value = 0;
    double reference = 0;
    Unit unit = Unit::seconds;
    double goal_ratio = 0;        // the largest acceptable value / reference
    std::string note;             // printed after the line, when not empty
};

// Prints the figure's line and returns whether its goal is met.
bool report(const Figure& figure);

}  // namespace lq::bench
