// What an invocation carries: the page's JSON arguments, or raw bytes.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace lq::shell {

using Json = nlohmann::ordered_json;

// A payload of raw bytes instead of JSON arguments (the page never sends one).
struct RawBytes {
    std::vector<std::uint8_t> bytes;
};

using Payload = std::variant<Json, RawBytes>;

}  // namespace lq::shell
