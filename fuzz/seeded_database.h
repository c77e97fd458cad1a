// A database made once per fuzzing process, in memory: opened and migrated by the start-up open on
// a new database and seeded with a few rows. Every input gets a fresh copy of it, which is again
// opened by the start-up open (connection settings, then the migrations, which find an up-to-date
// schema as on every later start of the program), so the commands meet exactly what the program
// would give them, with no file, journal or fsync in the loop.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <utility>

#include "common/expected.h"
#include "db/connection.h"
#include "lib/commands/open_database.h"

namespace lq::fuzz {

class SeededDatabase {
public:
    static Expected<SeededDatabase, std::string> create(const char* seed_sql) {
        auto opened = app::open_database(":memory:");
        if (!opened) return unexpected(opened.error().text());
        if (auto seeded = opened->execute_batch(seed_sql); !seeded) {
            return unexpected("seeding failed: " + seeded.error().message);
        }
        return SeededDatabase(std::move(opened).value());
    }

    // A new connection to a new in-memory database holding what the seeded one holds.
    Expected<db::Connection, std::string> fresh_copy() const {
        // A memdb name starting with "/" is shared by the connections of this process and lives
        // as long as one of them is open: the loader fills it, the start-up open joins it, and
        // the copy goes when the connection handed out is closed.
        static constexpr const char* kCopyName = "file:/lq-dispatch-fuzz-copy?vfs=memdb";
        auto loader = db::Connection::open(kCopyName);
        if (!loader) return unexpected("cannot open the copy: " + loader.error().message);
        if (auto copied = copy_into(*loader); !copied) return unexpected(copied.error());
        auto opened = app::open_database(kCopyName);
        if (!opened) return unexpected(opened.error().text());
        return std::move(opened).value();
    }

private:
    explicit SeededDatabase(db::Connection seeded) : seeded_(std::move(seeded)) {}

    struct BackupFinish {
        void operator()(sqlite3_backup* backup) const { sqlite3_backup_finish(backup); }
    };

    Expected<void, std::string> copy_into(db::Connection& target) const {
        std::unique_ptr<sqlite3_backup, BackupFinish> backup(
            sqlite3_backup_init(target.handle(), "main", seeded_.handle(), "main"));
        if (!backup) return unexpected(std::string("cannot copy: ") + sqlite3_errmsg(target.handle()));
        const int stepped = sqlite3_backup_step(backup.get(), -1);
        const int finished = sqlite3_backup_finish(backup.release());
        if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
            return unexpected(std::string("copy failed: ") + sqlite3_errmsg(target.handle()));
        }
        return {};
    }

    db::Connection seeded_;
};

}  // namespace lq::fuzz
