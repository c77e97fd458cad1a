// Extraction of a command's arguments from the invocation payload, by exact camelCase key, with
// the refusal texts the page receives:
//   invalid args `KEY` for command `NAME`: DETAIL
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common/expected.h"
#include "shell/core/invocation.h"

namespace lq::app {

// The refusal text of an argument (the whole "invalid args ..." text).
using ArgumentRefusal = std::string;

template <class T>
using ArgumentResult = Expected<T, ArgumentRefusal>;

// Reads arguments of one invocation. Members that no argument asks for are ignored; when the
// payload is not an object every lookup finds nothing.
class Arguments {
public:
    Arguments(std::string_view command, const shell::Payload& payload)
        : command_(command), payload_(payload) {}

    // A JSON string, the empty string included.
    ArgumentResult<std::string> text(std::string_view key) const;
    // A JSON string; missing or null is absent.
    ArgumentResult<std::optional<std::string>> optional_text(std::string_view key) const;
    // A JSON array of strings; missing or null is absent.
    ArgumentResult<std::optional<std::vector<std::string>>> optional_text_list(
        std::string_view key) const;
    // true or false.
    ArgumentResult<bool> boolean(std::string_view key) const;
    // A JSON integer from -2147483648 to 2147483647.
    ArgumentResult<std::int32_t> int32(std::string_view key) const;

private:
    // The member under `key`, nullptr when missing; a refusal for a bytes payload.
    ArgumentResult<const shell::Json*> find(std::string_view key) const;
    ArgumentRefusal refuse(std::string_view key, const std::string& detail) const;
    ArgumentRefusal missing(std::string_view key) const;
    ArgumentRefusal invalid_type(std::string_view key, const shell::Json& value,
                                 std::string_view expected) const;

    std::string_view command_;
    const shell::Payload& payload_;
};

// One argument of a command's parameter list: its key and kind.
struct TextArg {
    using value_type = std::string;
    std::string_view key;
    ArgumentResult<value_type> read(const Arguments& a) const { return a.text(key); }
};
struct OptionalTextArg {
    using value_type = std::optional<std::string>;
    std::string_view key;
    ArgumentResult<value_type> read(const Arguments& a) const { return a.optional_text(key); }
};
struct OptionalTextListArg {
    using value_type = std::optional<std::vector<std::string>>;
    std::string_view key;
    ArgumentResult<value_type> read(const Arguments& a) const { return a.optional_text_list(key); }
};
struct BoolArg {
    using value_type = bool;
    std::string_view key;
    ArgumentResult<value_type> read(const Arguments& a) const { return a.boolean(key); }
};
struct Int32Arg {
    using value_type = std::int32_t;
    std::string_view key;
    ArgumentResult<value_type> read(const Arguments& a) const { return a.int32(key); }
};

// Extracts the arguments in the order given; the first refusal ends the extraction and no later
// argument is looked at.
template <class... Params>
ArgumentResult<std::tuple<typename Params::value_type...>> extract_arguments(
    const Arguments& arguments, const Params&... params) {
    std::tuple<std::optional<typename Params::value_type>...> slots;
    std::optional<ArgumentRefusal> refusal;
    auto read_one = [&]<std::size_t I>(std::integral_constant<std::size_t, I>, const auto& param) {
        auto result = param.read(arguments);
        if (!result) {
            refusal = std::move(result).error();
            return false;
        }
        std::get<I>(slots).emplace(std::move(result).value());
        return true;
    };
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)(read_one(std::integral_constant<std::size_t, I>{}, params) && ...);
    }(std::index_sequence_for<Params...>{});
    if (refusal) return unexpected(std::move(*refusal));
    return std::apply(
        [](auto&... slot) { return std::tuple<typename Params::value_type...>(std::move(*slot)...); },
        slots);
}

}  // namespace lq::app
