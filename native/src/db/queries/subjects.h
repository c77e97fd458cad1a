/*
 * Subject operations; removing a subject keeps its cards but leaves them without a subject.
 */
#pragma once

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/records/subject.h"

namespace lq::db {

Result<std::vector<Subject>> load_subjects(Connection& connection);
Result<std::string> insert_subject(Connection& connection, const std::string& name);
Result<void> rename_subject(Connection& connection, const std::string& subject_id,
                            const std::string& name);
Result<void> remove_subject(Connection& connection, const std::string& subject_id);

}  // namespace lq::db
