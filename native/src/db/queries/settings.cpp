#include "db/queries/settings.h"

#include <string_view>

#include "db/execute.h"
#include "db/queries/settings_sql.h"
#include "db/row_reading.h"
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

constexpr SecretColumn kPinColumn{sql::kSelectPin, sql::kUpdatePin};
constexpr SecretColumn kAnswer1Column{sql::kSelectAnswer1, sql::kUpdateAnswer1};
constexpr SecretColumn kAnswer2Column{sql::kSelectAnswer2, sql::kUpdateAnswer2};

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
        auto row = read_next_row(*statement, stored);
        if (!row) return unexpected(std::move(row).error());
        if (!*row) return false;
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
    return execute(connection, sql::kStorePinAndQuestions, *pin_hash, question_1, *answer_1_hash,
                   question_2, *answer_2_hash);
}

Result<void> store_pin(Connection& connection, const std::string& pin) {
    auto pin_hash = hashed(pin);
    if (!pin_hash) return unexpected(std::move(pin_hash).error());
    return execute(connection, sql::kUpdatePin, *pin_hash);
}

Result<void> store_security_questions(Connection& connection, const std::string& question_1,
                                      const std::string& answer_1, const std::string& question_2,
                                      const std::string& answer_2) {
    auto answer_1_hash = hash_answer(answer_1);
    if (!answer_1_hash) return unexpected(std::move(answer_1_hash).error());
    auto answer_2_hash = hash_answer(answer_2);
    if (!answer_2_hash) return unexpected(std::move(answer_2_hash).error());
    return execute(connection, sql::kStoreSecurityQuestions, question_1, *answer_1_hash,
                   question_2, *answer_2_hash);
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
    auto statement = connection.prepare(sql::kSettingsSummary);
    if (!statement) return unexpected(std::move(statement).error());
    std::optional<std::string> pin;
    SettingsSummary summary;
    auto row = read_next_row(*statement, pin, summary.security_question_1,
                             summary.security_question_2);
    if (!row) return unexpected(std::move(row).error());
    if (!*row) return SettingsSummary{};
    summary.is_pin_set = pin.has_value();
    return summary;
}

}  // namespace lq::db
