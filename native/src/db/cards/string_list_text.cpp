#include "db/cards/string_list_text.h"

#include <nlohmann/json.hpp>

namespace lq::db {

std::string compact_string_list(const std::vector<std::string>& items) {
    const nlohmann::ordered_json list(items);
    // Texts that reach the store are UTF-8; should a stray invalid byte slip through, it is
    // written as U+FFFD instead of aborting the write.
    return list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace lq::db
