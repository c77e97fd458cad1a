#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/cards/incoming_card.h"
#include "db/records/card_row.h"

namespace lq::db {

// `card_json` is the IncomingCard JSON text; a text that does not read fails with the reader's
// message and position as the error's display text.
Result<std::string> insert_card(Connection& connection, const std::string& card_json);
Result<void> update_card_row(Connection& connection, const std::string& card_id,
                             const std::string& card_json);
Result<void> remove_card(Connection& connection, const std::string& card_id);
Result<std::vector<CardRow>> load_cards(Connection& connection, const std::string& student_id);
Result<std::vector<CardRow>> load_study_session(Connection& connection,
                                                const std::string& student_id,
                                                const std::optional<std::string>& subject_id);

}  // namespace lq::db
