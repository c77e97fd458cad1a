/*
 * Builds the benchmark database from scratch inside one transaction. Students and subjects go in
 * through the store's insert functions, then subjects are published, cards go in with generated
 * JSON, and attempts go in through one prepared INSERT whose correctness comes from a fixed-seed
 * generator, so every build has the same data. Student 0 is the big student: it gets the first
 * big_student_cards cards and one attempt in every big_every. The remaining cards and attempts
 * cycle over the other students.
 */
#include "dataset.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/queries/cards.h"
#include "db/queries/students.h"
#include "db/queries/subjects.h"
#include "lib/commands/open_database.h"

namespace lq::bench {
namespace {

using Json = nlohmann::ordered_json;

// A small deterministic generator, so every run builds the same shape of data.
class Lcg {
public:
    // Advances the 64-bit state by a multiply and an add and returns its upper 31 bits, so the
    // result's top bit is always 0.
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }

private:
    std::uint64_t state_ = 0x5eed;
};

// index % 3 picks a free answer (0), four choices (1) or two choices (2), and index % 97 numbers
// the lesson; e.g. index 100 gives lesson 3 with four choices.
std::string card_json(int index, const std::string& subject_id, const std::string& student_id) {
    Json card = Json::object();
    card["q"] = "Lesson " + std::to_string(index % 97) + ", question " + std::to_string(index) +
                ": what does the word in the picture mean?";
    switch (index % 3) {
        case 0:
            card["a"] = "The answer to question " + std::to_string(index);
            break;
        case 1:
            card["choices"] = {"*Right answer " + std::to_string(index), "Wrong answer one",
                               "Wrong answer two", "Wrong answer three"};
            break;
        default:
            card["choices"] = {"*True", "False"};
            break;
    }
    card["subject_id"] = subject_id;
    card["student_id"] = student_id;
    return card.dump();
}

// Formats in UTC, so the text does not depend on the machine's time zone.
std::string timestamp(std::time_t at) {
    std::tm parts{};
    gmtime_r(&at, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string engine_text(sqlite3* db) { return sqlite3_errmsg(db); }

// Turns a store Result into the string-error form used here, keeping only the message.
template <class T>
Expected<T, std::string> texted(db::Result<T> result) {
    if (!result) return unexpected(result.error().message);
    return std::move(result).value();
}

}  // namespace

Expected<Dataset, std::string> build_dataset(const std::string& db_path, const DatasetShape& shape) {
    // The journal, WAL and shared-memory files are removed with the database, so none from an
    // earlier file is paired with the new one.
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::filesystem::remove(db_path + suffix, ignored);
    }
    auto opened = app::open_database(db_path);
    if (!opened) return unexpected(opened.error().text());
    db::Connection& connection = *opened;

    Dataset dataset;
    dataset.db_path = db_path;
    std::vector<std::string> students;
    std::vector<std::string> subjects;

    if (auto begun = connection.execute_batch("BEGIN;"); !begun) return unexpected(begun.error().message);
    for (int i = 0; i < shape.students; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Student %02d", i);
        auto id = texted(db::insert_student(connection, name, "Unassigned"));
        if (!id) return unexpected(id.error());
        students.push_back(*id);
    }
    for (int i = 0; i < shape.subjects; ++i) {
        auto id = texted(db::insert_subject(connection, "Subject " + std::to_string(i)));
        if (!id) return unexpected(id.error());
        subjects.push_back(*id);
    }
    // Four subjects in five are open for study.
    if (auto published = connection.execute_batch(
            "UPDATE subjects SET is_published = 1 WHERE rowid % 5 != 0;");
        !published) {
        return unexpected(published.error().message);
    }

    // The big student's cards first, then the others' round robin.
    std::vector<std::string> big_cards;
    std::vector<std::pair<std::string, std::string>> other_cards;  // card id, student id
    for (int i = 0; i < shape.cards; ++i) {
        // Cards below big_student_cards go to the big student. The others go to students 1 to
        // students-1 in turn, e.g. with 20 students card 5,001 goes to student 1 + 5001 % 19 = 4.
        // The modulo needs at least two students.
        bool big = i < shape.big_student_cards;
        const std::string& student =
            big ? students[0] : students[1 + (i % (shape.students - 1))];
        auto id = texted(db::insert_card(connection, card_json(i, subjects[i % shape.subjects], student)));
        if (!id) return unexpected(id.error());
        if (big) {
            big_cards.push_back(*id);
        } else {
            other_cards.emplace_back(*id, student);
        }
    }

    // Attempts: one in five belongs to the big student, numbered per card in order.
    sqlite3* db = connection.handle();
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO attempts (student_id, card_id, submitted_answer, is_correct, "
                           "attempt_number, attempted_at) VALUES (?1, ?2, 'Not tracked yet', ?3, ?4, ?5)",
                           -1, &insert, nullptr) != SQLITE_OK) {
        return unexpected(engine_text(db));
    }
    Lcg random;
    // With 500,000 attempts and 100,000 for the big student this is 5: attempts 0, 5, 10, ... go
    // to the big student until its quota is reached.
    const int big_every = shape.attempts / shape.big_student_attempts;
    int big_done = 0;
    int other_done = 0;
    const std::time_t start = 1767225600;  // 2026-01-01 00:00:00
    for (int i = 0; i < shape.attempts; ++i) {
        bool big = i % big_every == 0 && big_done < shape.big_student_attempts;
        const std::string* student = nullptr;
        const std::string* card = nullptr;
        int number = 0;
        if (big) {
            card = &big_cards[big_done % big_cards.size()];
            student = &students[0];
            // Attempts cycle over the big student's cards, so the number counts completed passes:
            // with 5,000 cards, the big student's attempt 5,000 is number 2 on its first card.
            number = static_cast<int>(big_done / big_cards.size()) + 1;
            ++big_done;
        } else {
            const auto& [card_id, student_id] = other_cards[other_done % other_cards.size()];
            card = &card_id;
            student = &student_id;
            // Same numbering over the other students' cards: with 45,000 of them, other_done
            // 45,000 is number 2.
            number = static_cast<int>(other_done / other_cards.size()) + 1;
            ++other_done;
        }
        std::string at = timestamp(start + static_cast<std::time_t>(i) * 23);
        // SQLITE_STATIC suffices for the ids, since the vectors holding them do not change during
        // this loop; the timestamp is a fresh local on each pass, so SQLITE_TRANSIENT makes SQLite
        // copy it.
        sqlite3_bind_text(insert, 1, student->data(), static_cast<int>(student->size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, card->data(), static_cast<int>(card->size()), SQLITE_STATIC);
        // Generator values 0 to 6 modulo 10 give 1, so about seven in ten attempts are correct.
        sqlite3_bind_int(insert, 3, random.next() % 10 < 7 ? 1 : 0);
        sqlite3_bind_int(insert, 4, number);
        sqlite3_bind_text(insert, 5, at.data(), static_cast<int>(at.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            std::string error = engine_text(db);
            sqlite3_finalize(insert);
            return unexpected(error);
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (auto committed = connection.execute_batch("COMMIT;"); !committed) {
        return unexpected(committed.error().message);
    }

    dataset.big_student_id = students[0];
    dataset.big_student_card_id = big_cards.front();
    dataset.students = shape.students;
    dataset.subjects = shape.subjects;
    dataset.cards = shape.cards;
    dataset.attempts = shape.attempts;
    return dataset;
}

}  // namespace lq::bench
