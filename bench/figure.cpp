/*
 * Computes medians of timed runs and prints one result line per figure: alternate times a subject
 * and its reference in interleaved turns and reduces each side to a median, and report turns a
 * Figure into its line and a met or missed verdict.
 */
#include "figure.h"

#include <algorithm>
#include <cstdio>

namespace lq::bench {

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    // Odd sizes take the middle element, even sizes the mean of the two around it: {3,1,2} gives
    // 2, {4,1,3,2} gives (2+3)/2 = 2.5.
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Medians alternate(int runs, const std::function<void()>& prepare_subject,
                  const std::function<void()>& subject, const std::function<void()>& prepare_reference,
                  const std::function<void()>& reference) {
    std::vector<double> subject_times;
    std::vector<double> reference_times;
    for (int run = 0; run < runs; ++run) {
        // Alternate which one goes first, so that neither always meets a warmer cache.
        for (int turn = 0; turn < 2; ++turn) {
            // Run 0 times the subject first, run 1 the reference first, and so on; each list ends
            // with exactly `runs` entries.
            if ((run + turn) % 2 == 0) {
                if (prepare_subject) prepare_subject();
                subject_times.push_back(seconds_of(subject));
            } else {
                if (prepare_reference) prepare_reference();
                reference_times.push_back(seconds_of(reference));
            }
        }
    }
    return {median(subject_times), median(reference_times)};
}

bool report(const Figure& figure) {
    double ratio = figure.reference > 0 ? figure.value / figure.reference : 0;
    // A reference of zero gives ratio 0 and counts as missed.
    bool met = figure.reference > 0 && ratio <= figure.goal_ratio;
    const char* unit = figure.unit == Unit::seconds ? "ms" : "MB";
    // Seconds print as milliseconds (0.0123 s as 12.30 ms) and bytes as MB (1048576 as 1.00).
    double scale = figure.unit == Unit::seconds ? 1000.0 : 1.0 / (1024.0 * 1024.0);
    std::printf("%-34s %10.2f %s  vs %-40s %10.2f %s  ratio %5.2fx  goal <= %.2fx  %s\n",
                figure.name.c_str(), figure.value * scale, unit, figure.reference_name.c_str(),
                figure.reference * scale, unit, ratio, figure.goal_ratio, met ? "met" : "MISSED");
    if (!figure.note.empty()) std::printf("    %s\n", figure.note.c_str());
    std::fflush(stdout);
    return met;
}

}  // namespace lq::bench
