#include "db/queries/settings.h"

#include <string_view>

#include "db/execute.h"
#include "common/crypto/secret_hash.h"
#include "common/text/unicode_lower.h"

namespace lq::db {
namespace {

// The stored form of a secret; the hashing library's failure as the store's error value.
Result<std::string> hashed(std::string_view secret) {
    auto hash = crypto::hash_secret(secret);
    if (!hash) return unexpected(Error{0, std::move(hash).error()});
    return std::move(hash).value();
}

// The answers are compared without regard to letter case, so they are stored lower-cased.
Result<std::string> hash_answer(const std::string& answer) {
    auto lower = text::to_lower_full(answer);
    if (!lower) return unexpected(Error{0, std::move(lower).error()});
    return hashed(*lower);
}

struct SecretColumn {
    std::string_view select_sql;
    std::string_view update_sql;
};

constexpr SecretColumn kPinColumn{"SELECT pin FROM settings WHERE id = 1",
                                  "UPDATE settings SET pin = ?1 WHERE id = 1"};
constexpr SecretColumn kAnswer1Column{
    "SELECT security_answer_1 FROM settings WHERE id = 1",
    "UPDATE settings SET security_answer_1 = ?1 WHERE id = 1"};
constexpr SecretColumn kAnswer2Column{
    "SELECT security_answer_2 FROM settings WHERE id = 1",
    "UPDATE settings SET security_answer_2 = ?1 WHERE id = 1"};

enum class PlainForm { as_stored, lower_cased };

// Compares `candidate` (already in the form that gets hashed) with the secret in `column`.
// No row: false. NULL: the column-type error. A value from before hashing was introduced
// (plain text) is compared as it is, or lower-cased for the answers, and on a match replaced by
// the hashed form. Should that rewrite fail, the match still stands: the plain value stays and
// is upgraded on a later match.
Result<bool> check_secret(Connection& connection, const SecretColumn& column,
                          const std::string& candidate, PlainForm plain_form) {
    std::string stored;
    {
        auto statement = connection.prepare(column.select_sql);
        if (!statement) return unexpected(std::move(statement).error());
        auto row = statement->step();
        if (!row) return unexpected(std::move(row).error());
        if (!*row) return false;
        auto value = statement->column_text(0);
        if (!value) return unexpected(std::move(value).error());
        stored = std::move(*value);
    }
    if (crypto::is_hashed_secret(stored)) return crypto::verify_hashed_secret(stored, candidate);
    if (plain_form == PlainForm::lower_cased) {
        auto lower = text::to_lower_full(stored);
        if (!lower) return unexpected(Error{0, std::move(lower).error()});
        stored = std::move(*lower);
    }
    if (!crypto::plain_secret_equals(stored, candidate)) return false;
    if (auto hash = hashed(candidate)) {
        (void)execute(connection, column.update_sql, *hash);
    }
    return true;
}

}  // namespace

Result<void> store_pin_and_questions(Connection& connection, const std::string& pin,
                                     const std::string& question_1, const std::string& answer_1,
                                     const std::string& question_2, const std::string& answer_2) {
    auto pin_hash = hashed(pin);
    if (!pin_hash) return unexpected(std::move(pin_hash).error());
    auto answer_1_hash = hash_answer(answer_1);
    if (!answer_1_hash) return unexpected(std::move(answer_1_hash).error());
    auto answer_2_hash = hash_answer(answer_2);
    if (!answer_2_hash) return unexpected(std::move(answer_2_hash).error());
    return execute(connection,
                   "INSERT OR REPLACE INTO settings (id, pin, security_question_1, "
                   "security_answer_1, security_question_2, security_answer_2) "
                   "VALUES (1, ?1, ?2, ?3, ?4, ?5)",
                   *pin_hash, question_1, *answer_1_hash, question_2, *answer_2_hash);
}

Result<void> store_pin(Connection& connection, const std::string& pin) {
    auto pin_hash = hashed(pin);
    if (!pin_hash) return unexpected(std::move(pin_hash).error());
    return execute(connection, "UPDATE settings SET pin = ?1 WHERE id = 1", *pin_hash);
}

Result<void> store_security_questions(Connection& connection, const std::string& question_1,
                                      const std::string& answer_1, const std::string& question_2,
                                      const std::string& answer_2) {
    auto answer_1_hash = hash_answer(answer_1);
    if (!answer_1_hash) return unexpected(std::move(answer_1_hash).error());
    auto answer_2_hash = hash_answer(answer_2);
    if (!answer_2_hash) return unexpected(std::move(answer_2_hash).error());
    return execute(connection,
                   "UPDATE settings SET security_question_1 = ?1, security_answer_1 = ?2, "
                   "security_question_2 = ?3, security_answer_2 = ?4 WHERE id = 1",
                   question_1, *answer_1_hash, question_2, *answer_2_hash);
}

Result<bool> check_pin(Connection& connection, const std::string& candidate) {
    return check_secret(connection, kPinColumn, candidate, PlainForm::as_stored);
}

Result<bool> check_security_answer(Connection& connection, std::int32_t question_number,
                                   const std::string& candidate) {
    const SecretColumn& column = question_number == 1 ? kAnswer1Column : kAnswer2Column;
    auto lower = text::to_lower_full(candidate);
    if (!lower) return unexpected(Error{0, std::move(lower).error()});
    return check_secret(connection, column, *lower, PlainForm::lower_cased);
}

Result<SettingsSummary> load_settings_summary(Connection& connection) {
    auto statement = connection.prepare(
        "SELECT pin, security_question_1, security_question_2 FROM settings WHERE id = 1");
    if (!statement) return unexpected(std::move(statement).error());
    auto row = statement->step();
    if (!row) return unexpected(std::move(row).error());
    if (!*row) return SettingsSummary{};
    auto pin = statement->column_optional_text(0);
    if (!pin) return unexpected(std::move(pin).error());
    auto question_1 = statement->column_optional_text(1);
    if (!question_1) return unexpected(std::move(question_1).error());
    auto question_2 = statement->column_optional_text(2);
    if (!question_2) return unexpected(std::move(question_2).error());
    return SettingsSummary{pin->has_value(), std::move(*question_1), std::move(*question_2)};
}

}  // namespace lq::db
