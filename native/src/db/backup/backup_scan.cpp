#include "db/backup/backup_scan.h"

#include <string>

#include "json/fields.h"
#include "json/limits.h"

namespace lq::json {

namespace {

// A list whose rows are decoded one at a time into `row` and handed to `handler`.
template <class Row>
struct HandedRows {
    const std::function<bool(const Row&)>* handler = nullptr;
    int* lists_read = nullptr;  // shared by the document's lists: how many have been read
    int position = -1;          // this list's place among them
    std::size_t count = 0;
    Row row{};
};

// Every row is read over the previous one, whose texts keep their memory.
template <class Row>
Status read_into(Decoder& decoder, HandedRows<Row>& rows) {
    rows.position = (*rows.lists_read)++;
    return decoder.read_sequence(&rows, [](Decoder& d, void* target) -> Status {
        auto& list = *static_cast<HandedRows<Row>*>(target);
        if (auto read = read_into(d, list.row); !read) return read;
        ++list.count;
        if (*list.handler && !(*list.handler)(list.row)) return fail(Error{std::string(db::kScanStopped), 0, 0});
        return {};
    });
}

struct ScannedBackup {
    HandedRows<db::ExportStudent> students;
    HandedRows<db::ExportSubject> subjects;
    HandedRows<db::ExportCard> cards;
    HandedRows<db::ExportAttempt> attempts;
};

}  // namespace

template <>
const RecordShape& record_shape<ScannedBackup>() {
    static constexpr FieldShape fields[] = {
        field<&ScannedBackup::students>("students"),
        field<&ScannedBackup::subjects>("subjects"),
        field<&ScannedBackup::cards>("cards"),
        field<&ScannedBackup::attempts>("attempts"),
    };
    // Named as the document it reads, so that every message is the reader's own.
    static constexpr RecordShape shape = record("struct AppBackup", fields);
    return shape;
}

}  // namespace lq::json

namespace lq::db {

json::Result<BackupScan> scan_backup(std::string_view text, const BackupRowHandlers& handlers) {
    using json::Decoder;
    using json::ScannedBackup;
    int lists_read = 0;
    ScannedBackup document;
    document.students.handler = &handlers.student;
    document.subjects.handler = &handlers.subject;
    document.cards.handler = &handlers.card;
    document.attempts.handler = &handlers.attempt;
    document.students.lists_read = &lists_read;
    document.subjects.lists_read = &lists_read;
    document.cards.lists_read = &lists_read;
    document.attempts.lists_read = &lists_read;

    Decoder decoder(text, json::kNestingLimit);
    if (auto read = json::read_into(decoder, document); !read) return json::fail(std::move(read).error());
    if (auto end = decoder.finish(); !end) return json::fail(std::move(end).error());
    BackupScan scan;
    scan.students = document.students.count;
    scan.subjects = document.subjects.count;
    scan.cards = document.cards.count;
    scan.attempts = document.attempts.count;
    scan.lists_in_table_order = document.students.position == 0 && document.subjects.position == 1 &&
                                document.cards.position == 2 && document.attempts.position == 3;
    return scan;
}

}  // namespace lq::db
