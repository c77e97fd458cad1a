// The typed decoder: reads a JSON text straight into records described by their field lists,
// in object form or array form, with the exact messages and stopping points of the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/cursor.h"

namespace lq::json {

class Decoder;

// One field of a record: its key, whether it may be left out of the object form, how its
// value is read into the record, and for an optional field how it is emptied when left out (a
// record may be read over an earlier one).
struct FieldShape {
    std::string_view key;
    bool optional = false;
    Status (*read)(Decoder& decoder, void* record) = nullptr;
    void (*clear)(void* record) = nullptr;
};

// A record: the name used in "expected" texts ("struct X") and its fields in declaration order.
struct RecordShape {
    std::string_view name;
    std::span<const FieldShape> fields;
};

class Decoder {
public:
    // `nesting_limit` bounds the records and lists open at once while decoding; skipped values
    // never count against it.
    Decoder(std::string_view text, std::size_t nesting_limit);

    Status read_text(std::string& out);
    Status read_i64(std::int64_t& out);
    Status read_record(const RecordShape& shape, void* record);

    // A JSON array whose elements are read one by one by `read_element` into `list`.
    using ElementReader = Status (*)(Decoder& decoder, void* list);
    Status read_sequence(void* list, ElementReader read_element);

    // Consumes a null if one begins here; true when it did.
    Expected<bool, Error> take_null();

    // After the top-level value: only white space may follow.
    Status finish();

private:
    Status read_object_form(const RecordShape& shape, void* record);
    Status read_array_form(const RecordShape& shape, void* record);
    // Before an element that is not the first: the separating comma (or the errors around it).
    // Returns true when the array closed instead.
    Expected<bool, Error> next_element(bool first);
    Status enter(std::size_t bracket_pos);
    void leave() { --depth_; }
    // A value of the wrong kind at the cursor: read it far enough to name it.
    Error mismatch(std::string_view expected);

    Cursor cursor_;
    std::size_t nesting_limit_;
    std::size_t depth_ = 0;
    std::string key_;  // scratch for decoded keys
};

}  // namespace lq::json
