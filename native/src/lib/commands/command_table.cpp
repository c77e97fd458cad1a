/*
 * Maps a command name to its handler through a table sorted by name length at compile time, so a
 * lookup compares the name only with entries of the same length. kCommands pairs each name with
 * its handler, and kLongestName and kByLength are computed from it as constants. Static asserts
 * check the count, duplicates and bucket sizes before the program builds. find_command indexes the
 * bucket by the name's size and scans only that bucket.
 */
#include "lib/commands/command_table.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace lq::app {
namespace {

struct Entry {
    std::string_view name;
    commands::Handler handler = nullptr;
};

using namespace commands;

// Every command the page invokes, with its handler.
constexpr Entry kCommands[] = {
    {"check_parent_pin", check_parent_pin},
    {"get_settings", get_settings},
    {"setup_pin", setup_pin},
    {"verify_security_answer", verify_security_answer},
    {"update_pin", update_pin},
    {"update_security_questions", update_security_questions},
    {"get_students", get_students},
    {"add_student", add_student},
    {"update_student", update_student},
    {"delete_student", delete_student},
    {"get_subjects", get_subjects},
    {"add_subject", add_subject},
    {"toggle_subject_publish", toggle_subject_publish},
    {"update_subject_name", update_subject_name},
    {"delete_subject", delete_subject},
    {"get_cards", get_cards},
    {"create_card", create_card},
    {"update_card", update_card},
    {"delete_card", delete_card},
    {"delete_all_cards", delete_all_cards},
    {"get_study_session", get_study_session},
    {"save_attempt", save_attempt},
    {"get_dashboard_data", get_dashboard_data},
    {"clear_student_stats", clear_student_stats},
    {"export_data", export_data},
    {"import_data", import_data},
};
// Adding or removing a command means changing this count too, or the build stops.
static_assert(std::size(kCommands) == 26, "the page invokes 26 commands");

// Here the longest name is update_security_questions, 25 bytes. Any longer name cannot match.
constexpr std::size_t kLongestName = [] {
    std::size_t longest = 0;
    for (const Entry& entry : kCommands) longest = entry.name.size() > longest ? entry.name.size() : longest;
    return longest;
}();

// The commands ordered by the length of their names, each length in the order of the list:
// the names of length L are entries[first[L]] up to (not including) entries[first[L + 1]].
struct CommandsByLength {
    std::array<Entry, std::size(kCommands)> entries{};
    // There are kLongestName + 2 slots so that first[length + 1], the end of a bucket, exists even
    // for the longest length.
    std::array<std::size_t, kLongestName + 2> first{};
};

// A counting sort by length that keeps list order within each length. No name is shorter than 9,
// so first[0..9] are all 0, entries[0] is setup_pin, entries[1] is get_cards, and first[10] is 2.
constexpr CommandsByLength kByLength = [] {
    CommandsByLength table;
    std::size_t next = 0;
    for (std::size_t length = 0; length <= kLongestName; ++length) {
        table.first[length] = next;
        for (const Entry& entry : kCommands) {
            if (entry.name.size() == length) table.entries[next++] = entry;
        }
    }
    // Every name is at most kLongestName long, so this end bound is 26.
    table.first[kLongestName + 1] = next;
    return table;
}();

// No name stands twice, and a name is compared with at most seven others of its length.
static_assert([] {
    for (std::size_t length = 0; length <= kLongestName; ++length) {
        const std::size_t begin = kByLength.first[length];
        const std::size_t end = kByLength.first[length + 1];
        // Length 11 already holds seven names (add_student, add_subject, create_card, update_card,
        // delete_card, export_data, import_data), so one more 11-byte name fails the build.
        if (end - begin > 7) return false;
        for (std::size_t i = begin; i < end; ++i) {
            for (std::size_t j = i + 1; j < end; ++j) {
                if (kByLength.entries[i].name == kByLength.entries[j].name) return false;
            }
        }
    }
    return true;
}());

}  // namespace

commands::Handler find_command(std::string_view name) {
    // This check also keeps the first[] index in range. An empty name passes it and finds an empty
    // bucket, because first[0] equals first[1].
    if (name.size() > kLongestName) return nullptr;
    for (std::size_t i = kByLength.first[name.size()]; i < kByLength.first[name.size() + 1]; ++i) {
        if (kByLength.entries[i].name == name) return kByLength.entries[i].handler;
    }
    return nullptr;
}

}  // namespace lq::app
