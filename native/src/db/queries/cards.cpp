// Card storage: writes from a card description, deletion with the card's attempts, and the two
// card lists (the parent's list with the latest result, and a student's study list).
#include "db/queries/cards.h"

#include <utility>

#include "db/cards/card_text_reader.h"
#include "db/cards/card_values.h"
#include "db/execute.h"
#include "db/queries/read_statements.h"
#include "db/subquery_flattening.h"
#include "db/row_access.h"
#include "common/crypto/uuid.h"

namespace lq::db {
namespace {

constexpr std::string_view kInsertCard =
    "INSERT INTO cards (id, type, question, choices, accepted_answers, source, status, "
    "grade_range, difficulty, subject_id, student_id) VALUES (?1, ?2, ?3, ?4, ?5, 'parent', "
    "'active', 'Unassigned', 1, ?6, ?7)";

constexpr std::string_view kUpdateCard =
    "UPDATE cards SET type = ?1, question = ?2, choices = ?3, accepted_answers = ?4, "
    "subject_id = ?5 WHERE id = ?6";

constexpr std::string_view kDeleteCardAttempts = "DELETE FROM attempts WHERE card_id = ?1";
constexpr std::string_view kDeleteCard = "DELETE FROM cards WHERE id = ?1";

// The two lines after SELECT...FROM...JOIN end with one blank each.
constexpr std::string_view kLoadStudySession =
    "\n"
    "        SELECT c.id, c.question, c.choices, c.accepted_answers, c.subject_id, c.student_id\n"
    "        FROM cards c\n"
    "        JOIN subjects s ON c.subject_id = s.id\n"
    "        WHERE c.status = 'active' \n"
    "          AND c.student_id = ?1 \n"
    "          AND s.is_published = 1\n"
    "          AND (?2 IS NULL OR c.subject_id = ?2)\n"
    "    ";

Result<IncomingCard> read_card_description(const std::string& card_json) {
    auto card = parse_incoming_card(card_json);
    if (!card) return unexpected(Error{0, card.error().text()});
    return std::move(card).value();
}

std::optional<bool> latest_result(const std::optional<std::int64_t>& is_correct) {
    if (is_correct == 1) return true;
    if (is_correct == 0) return false;
    return std::nullopt;
}

// Reads every row of a card list; the seventh column, when `with_latest_result`, is the
// `is_correct` of the latest attempt.
Result<std::vector<CardRow>> read_card_rows(Statement& statement, bool with_latest_result) {
    std::vector<CardRow> cards;
    Error error;
    for (;;) {
        bool more = false;
        if (!take(statement.step(), more, error)) return unexpected(std::move(error));
        if (!more) break;

        CardRow card;
        std::string choices_text;
        std::string accepted_answers_text;
        std::optional<std::int64_t> is_correct;
        if (!take(statement.column_text(0), card.id, error) ||
            !take(statement.column_text(1), card.question, error) ||
            !take(statement.column_text(2), choices_text, error) ||
            !take(statement.column_text(3), accepted_answers_text, error) ||
            !take(statement.column_optional_text(4), card.subject_id, error) ||
            !take(statement.column_optional_text(5), card.student_id, error) ||
            (with_latest_result && !take(statement.column_optional_int64(6), is_correct, error))) {
            return unexpected(std::move(error));
        }
        auto read = read_choices_and_answer(choices_text, accepted_answers_text);
        card.choices = std::move(read.choices);
        card.answer = std::move(read.answer);
        if (with_latest_result) card.last_attempt_correct = latest_result(is_correct);
        cards.push_back(std::move(card));
    }
    return cards;
}

}  // namespace

Result<std::string> insert_card(Connection& connection, const std::string& card_json) {
    auto card = read_card_description(card_json);
    if (!card) return unexpected(std::move(card).error());
    std::string id = crypto::new_uuid_v4();
    const StoredCardValues values = stored_values_of(*card);
    auto inserted = execute(connection, kInsertCard, id, values.type, card->q, values.choices_text,
                            values.accepted_answers_text, values.subject_id, values.student_id);
    if (!inserted) return unexpected(std::move(inserted).error());
    return id;
}

Result<void> update_card_row(Connection& connection, const std::string& card_id,
                             const std::string& card_json) {
    auto card = read_card_description(card_json);
    if (!card) return unexpected(std::move(card).error());
    const StoredCardValues values = stored_values_of(*card);
    return execute(connection, kUpdateCard, values.type, card->q, values.choices_text,
                   values.accepted_answers_text, values.subject_id, card_id);
}

Result<void> remove_card(Connection& connection, const std::string& card_id) {
    // Two statements in autocommit mode: when the second fails the attempts are already gone.
    auto attempts_removed = execute(connection, kDeleteCardAttempts, card_id);
    if (!attempts_removed) return attempts_removed;
    return execute(connection, kDeleteCard, card_id);
}

Result<std::vector<CardRow>> load_cards(Connection& connection, const std::string& student_id) {
    auto statement = [&] {
        const SubqueryFlatteningOff planned_apart(connection);
        return prepare_bound(connection, kCardListSql, student_id);
    }();
    if (!statement) return unexpected(std::move(statement).error());
    return read_card_rows(*statement, true);
}

Result<std::vector<CardRow>> load_study_session(Connection& connection,
                                                const std::string& student_id,
                                                const std::optional<std::string>& subject_id) {
    auto statement = prepare_bound(connection, kLoadStudySession, student_id, subject_id);
    if (!statement) return unexpected(std::move(statement).error());
    return read_card_rows(*statement, false);
}

}  // namespace lq::db
