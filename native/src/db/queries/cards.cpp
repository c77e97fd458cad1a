// Card storage: writes from a card description, deletion with the card's attempts, and the two
// card lists (the parent's list with the latest result, and a student's study list).
#include "db/queries/cards.h"

#include <utility>

#include "db/cards/card_text_reader.h"
#include "db/cards/card_values.h"
#include "db/column_lists.h"
#include "db/execute.h"
#include "db/queries/cards_sql.h"
#include "db/records/stored_card_row.h"
#include "db/row_reading.h"
#include "db/subquery_flattening.h"
#include "common/crypto/uuid.h"

namespace lq::db {

// Each static_assert compares the statement's selected columns with the fields described for the
// record, so a change to either side that makes them disagree stops the build.
static_assert(selects<StoredCardRow>(sql::kStudySession));
static_assert(selects<StoredCardRowWithLatest>(sql::kCardList));

namespace {

// A description that does not parse becomes an Error with code 0 whose text is the reader's
// message.
Result<IncomingCard> read_card_description(const std::string& card_json) {
    auto card = parse_incoming_card(card_json);
    if (!card) return unexpected(Error{0, card.error().text()});
    return std::move(card).value();
}

// The stored integer maps 1 to true and 0 to false; no attempt (nullopt), or any other value such
// as 2, gives nullopt.
std::optional<bool> latest_result(const std::optional<std::int64_t>& is_correct) {
    if (is_correct == 1) return true;
    if (is_correct == 0) return false;
    return std::nullopt;
}

// The stored choices and accepted_answers texts are read together into either choices or a typed
// answer; last_attempt_correct stays empty here.
CardRow card_of(StoredCardRow&& stored) {
    CardRow card;
    card.id = std::move(stored.id);
    card.question = std::move(stored.question);
    auto read = read_choices_and_answer(stored.choices, stored.accepted_answers);
    card.choices = std::move(read.choices);
    card.answer = std::move(read.answer);
    card.subject_id = std::move(stored.subject_id);
    card.student_id = std::move(stored.student_id);
    return card;
}

CardRow card_of(StoredCardRowWithLatest&& stored) {
    // The cast moves only the StoredCardRow part, so stored.is_correct is still intact for the
    // next line.
    CardRow card = card_of(static_cast<StoredCardRow&&>(stored));
    card.last_attempt_correct = latest_result(stored.is_correct);
    return card;
}

// Reads every row of a card list, each as a `Stored` row that becomes a CardRow.
template <class Stored>
Result<std::vector<CardRow>> read_card_rows(Statement& statement) {
    std::vector<CardRow> cards;
    // When read_record fails inside the callback, its error leaves through `read`, and the cards
    // gathered so far are dropped.
    auto read = for_each_row(statement, [&](const Statement& row) -> Result<void> {
        Stored stored;
        if (auto done = read_record(row, stored); !done) return done;
        cards.push_back(card_of(std::move(stored)));
        return {};
    });
    if (!read) return unexpected(std::move(read).error());
    return cards;
}

}  // namespace

// The id is made before the INSERT; if the INSERT fails, the id is discarded and the error
// returned. Source, status, grade range and difficulty come from constants in kInsertCard.
Result<std::string> insert_card(Connection& connection, const std::string& card_json) {
    auto card = read_card_description(card_json);
    if (!card) return unexpected(std::move(card).error());
    std::string id = crypto::new_uuid_v4();
    const StoredCardValues values = stored_values_of(*card);
    auto inserted = execute(connection, sql::kInsertCard, id, values.type, card->q, values.choices_text,
                            values.accepted_answers_text, values.subject_id, values.student_id);
    if (!inserted) return unexpected(std::move(inserted).error());
    return id;
}

// kUpdateCard sets type, question, choices, accepted answers and subject; the card's student stays
// as stored.
Result<void> update_card_row(Connection& connection, const std::string& card_id,
                             const std::string& card_json) {
    auto card = read_card_description(card_json);
    if (!card) return unexpected(std::move(card).error());
    const StoredCardValues values = stored_values_of(*card);
    return execute(connection, sql::kUpdateCard, values.type, card->q, values.choices_text,
                   values.accepted_answers_text, values.subject_id, card_id);
}

// Attempts are deleted first, so no attempt is left naming a card that is already gone.
Result<void> remove_card(Connection& connection, const std::string& card_id) {
    // Two statements in autocommit mode: when the second fails the attempts are already gone.
    auto attempts_removed = execute(connection, sql::kDeleteCardAttempts, card_id);
    if (!attempts_removed) return attempts_removed;
    return execute(connection, sql::kDeleteCard, card_id);
}

Result<std::vector<CardRow>> load_cards(Connection& connection, const std::string& student_id) {
    // The guard lives only during the prepare, when SQLite plans the statement; the rows are read
    // after the guard has ended.
    auto statement = [&] {
        const SubqueryFlatteningOff planned_apart(connection);
        return prepare_bound(connection, sql::kCardList, student_id);
    }();
    if (!statement) return unexpected(std::move(statement).error());
    return read_card_rows<StoredCardRowWithLatest>(*statement);
}

// Cards without a subject never appear here, because the JOIN needs a subject row that is
// published.
Result<std::vector<CardRow>> load_study_session(Connection& connection,
                                                const std::string& student_id,
                                                const std::optional<std::string>& subject_id) {
    auto statement = prepare_bound(connection, sql::kStudySession, student_id, subject_id);
    if (!statement) return unexpected(std::move(statement).error());
    return read_card_rows<StoredCardRow>(*statement);
}

}  // namespace lq::db
