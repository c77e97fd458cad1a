#include "db/backup/backup_scan.h"

#include <string>

#include "json/fields.h"
#include "json/limits.h"

namespace lq::json {

namespace {

// What the lists of one scan share: the handlers, and how many lists have been read.
struct ScanState {
    const db::BackupRowHandlers* handlers = nullptr;
    int lists_read = 0;
};

// A list whose rows are decoded one at a time into `row` and handed to the table's handler.
template <class Row>
struct HandedRows {
    ScanState* scan = nullptr;
    int position = -1;  // this list's place among the lists read
    std::size_t count = 0;
    Row row{};
};

// Every row is read over the previous one, whose texts keep their memory.
template <class Row>
Status read_into(Decoder& decoder, HandedRows<Row>& rows) {
    rows.position = rows.scan->lists_read++;
    return decoder.read_sequence(&rows, [](Decoder& d, void* target) -> Status {
        auto& list = *static_cast<HandedRows<Row>*>(target);
        if (auto read = read_into(d, list.row); !read) return read;
        ++list.count;
        const db::RowHandler<Row>& handler = db::table_of<Row>(*list.scan->handlers);
        if (handler && !handler(list.row)) return fail(Error{std::string(db::kScanStopped), 0, 0});
        return {};
    });
}

// Read by the document's own description, so that every message is the reader's own.
using ScannedBackup = db::PerBackedUpTable<HandedRows>;

}  // namespace

}  // namespace lq::json

namespace lq::db {

json::Result<BackupScan> scan_backup(std::string_view text, const BackupRowHandlers& handlers) {
    json::ScanState state{&handlers};
    json::ScannedBackup document;
    for_each_backed_up_table([&]<class Row>(TableInDocument<Row>) { table_of<Row>(document).scan = &state; });

    json::Decoder decoder(text, json::kNestingLimit);
    if (auto read = json::read_into(decoder, document); !read) return json::fail(std::move(read).error());
    if (auto end = decoder.finish(); !end) return json::fail(std::move(end).error());
    BackupScan scan;
    scan.lists_in_table_order = true;
    for_each_backed_up_table([&]<class Row>(TableInDocument<Row> table) {
        const auto& list = table_of<Row>(document);
        table_of<Row>(scan) = list.count;
        scan.lists_in_table_order = scan.lists_in_table_order && list.position == static_cast<int>(table.place);
    });
    return scan;
}

}  // namespace lq::db
