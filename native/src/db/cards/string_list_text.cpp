#include "db/cards/string_list_text.h"

#include "json/record_writer.h"
#include "json/writer.h"

namespace lq::db {

std::string compact_string_list(const std::vector<std::string>& items) {
    // Texts that reach the store are UTF-8; should a stray invalid byte slip through, it is
    // written as U+FFFD instead of failing the write.
    std::string text;
    json::Writer<std::string> out(text, json::InvalidUtf8::replace);
    json::write_field_value(out, items);
    return text;
}

}  // namespace lq::db
