// The large database the figures run on: 20 students, 50 subjects, 50,000 cards and 500,000
// attempts. One student (the "big" one) has 5,000 cards and 100,000 attempts.
#pragma once

#include <string>

#include "common/expected.h"

namespace lq::bench {

struct Dataset {
    std::string db_path;
    std::string big_student_id;
    std::string big_student_card_id;  // one of the big student's cards
    long long students = 0;
    long long subjects = 0;
    long long cards = 0;
    long long attempts = 0;
};

struct DatasetShape {
    int students = 20;
    int subjects = 50;
    int cards = 50'000;
    int attempts = 500'000;
    int big_student_cards = 5'000;
    int big_student_attempts = 100'000;
};

// Builds the database at `db_path` (replacing any file there). Students, subjects and cards go
// in through the store's own insert operations (in one transaction per table, so that the set-up
// does not wait for 50,000 separate commits); attempts, for speed of set-up, through one raw
// prepared INSERT in one transaction.
Expected<Dataset, std::string> build_dataset(const std::string& db_path, const DatasetShape& shape);

}  // namespace lq::bench
