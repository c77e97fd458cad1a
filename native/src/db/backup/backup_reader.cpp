// The backup document and its four kinds of rows.
#include "db/backup/backup_reader.h"

#include "json/fields.h"
#include "json/limits.h"

namespace lq::json {

template <>
const RecordShape& record_shape<db::ExportStudent>() {
    using db::ExportStudent;
    static constexpr FieldShape fields[] = {
        field<&ExportStudent::id>("id"),
        field<&ExportStudent::display_name>("display_name"),
        field<&ExportStudent::grade_range>("grade_range"),
    };
    static constexpr RecordShape shape = record("struct ExportStudent", fields);
    return shape;
}

template <>
const RecordShape& record_shape<db::ExportSubject>() {
    using db::ExportSubject;
    static constexpr FieldShape fields[] = {
        field<&ExportSubject::id>("id"),
        field<&ExportSubject::name>("name"),
        field<&ExportSubject::is_published>("is_published"),
    };
    static constexpr RecordShape shape = record("struct ExportSubject", fields);
    return shape;
}

template <>
const RecordShape& record_shape<db::ExportCard>() {
    using db::ExportCard;
    static constexpr FieldShape fields[] = {
        field<&ExportCard::id>("id"),
        field<&ExportCard::type>("type"),
        field<&ExportCard::question>("question"),
        field<&ExportCard::choices>("choices"),
        field<&ExportCard::accepted_answers>("accepted_answers"),
        field<&ExportCard::source>("source"),
        field<&ExportCard::status>("status"),
        field<&ExportCard::grade_range>("grade_range"),
        field<&ExportCard::difficulty>("difficulty"),
        field<&ExportCard::subject_id>("subject_id"),
        field<&ExportCard::student_id>("student_id"),
    };
    static constexpr RecordShape shape = record("struct ExportCard", fields);
    return shape;
}

template <>
const RecordShape& record_shape<db::ExportAttempt>() {
    using db::ExportAttempt;
    static constexpr FieldShape fields[] = {
        field<&ExportAttempt::id>("id"),
        field<&ExportAttempt::student_id>("student_id"),
        field<&ExportAttempt::card_id>("card_id"),
        field<&ExportAttempt::submitted_answer>("submitted_answer"),
        field<&ExportAttempt::is_correct>("is_correct"),
        field<&ExportAttempt::attempt_number>("attempt_number"),
        field<&ExportAttempt::attempted_at>("attempted_at"),
    };
    static constexpr RecordShape shape = record("struct ExportAttempt", fields);
    return shape;
}

template <>
const RecordShape& record_shape<db::AppBackup>() {
    using db::AppBackup;
    static constexpr FieldShape fields[] = {
        field<&AppBackup::students>("students"),
        field<&AppBackup::subjects>("subjects"),
        field<&AppBackup::cards>("cards"),
        field<&AppBackup::attempts>("attempts"),
    };
    static constexpr RecordShape shape = record("struct AppBackup", fields);
    return shape;
}

}  // namespace lq::json

namespace lq::db {

json::Result<AppBackup> parse_backup(std::string_view text) {
    return json::decode_document<AppBackup>(text, json::kNestingLimit);
}

}  // namespace lq::db
