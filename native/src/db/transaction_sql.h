// The statements that begin and end a transaction, each run as a batch.
#pragma once

namespace lq::db::sql {

inline constexpr const char* kBegin = "BEGIN;";
inline constexpr const char* kCommit = "COMMIT;";
inline constexpr const char* kRollback = "ROLLBACK;";

}  // namespace lq::db::sql
