// Described records (see common/records/fields.h) written by the one writer in the compact form:
// an object with the fields in their described order under their names, optional values absent
// as null, lists as arrays, numbers in decimal and flags as true or false. Each record's
// punctuation and keys are put together at compile time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "common/records/fields.h"
#include "json/writer.h"

namespace lq::json {

namespace detail {

// A short text put together at compile time.
struct FixedText {
    char bytes[64]{};
    std::size_t size = 0;
    constexpr void append(std::string_view text) {
        for (char c : text) bytes[size++] = c;
    }
    constexpr std::string_view view() const { return {bytes, size}; }
};

// What comes before the value of field I: the object's opening brace or a comma, and the key.
template <class R, std::size_t I>
inline constexpr FixedText kFieldOpening = [] {
    constexpr std::string_view name = std::get<I>(records::Described<R>::fields).name;
    static_assert(name.size() <= 60, "a field's name fits its opening");
    FixedText text;
    text.append(I == 0 ? "{\"" : ",\"");
    text.append(name);
    text.append("\":");
    return text;
}();

template <class V>
inline constexpr bool is_vector = false;
template <class V, class A>
inline constexpr bool is_vector<std::vector<V, A>> = true;

}  // namespace detail

template <class Out, records::described R>
void write_record(Writer<Out>& out, const R& record);

// One value of a field: a text, a number, a flag, an optional one of these, a list, a record.
template <class Out, class V>
void write_field_value(Writer<Out>& out, const V& value) {
    if constexpr (std::is_same_v<V, bool>) {
        out.boolean(value);
    } else if constexpr (std::is_integral_v<V>) {
        out.integer(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        out.string(std::string_view(value));
    } else if constexpr (records::is_optional_v<V>) {
        if (value) {
            write_field_value(out, *value);
        } else {
            out.null();
        }
    } else if constexpr (detail::is_vector<V>) {
        out.raw("[");
        bool first = true;
        for (const auto& element : value) {
            if (!first) out.raw(",");
            first = false;
            write_field_value(out, element);
        }
        out.raw("]");
    } else {
        write_record(out, value);
    }
}

template <class Out, records::described R>
void write_record(Writer<Out>& out, const R& record) {
    records::for_each_field<R>([&](const auto& field, auto index) {
        out.raw(detail::kFieldOpening<R, decltype(index)::value>.view());
        write_field_value(out, field.of(record));
    });
    out.raw("}");
}

// About how many bytes a value takes in the compact form (the escapes of its texts not counted),
// so that a buffer is allocated once.
template <class V>
std::size_t written_size_hint(const V& value);

template <records::described R>
std::size_t record_size_hint(const R& record) {
    std::size_t size = 1;
    records::for_each_field<R>([&](const auto& field, auto index) {
        size += detail::kFieldOpening<R, decltype(index)::value>.size + written_size_hint(field.of(record));
    });
    return size;
}

template <class V>
std::size_t written_size_hint(const V& value) {
    if constexpr (std::is_same_v<V, bool>) {
        return 5;
    } else if constexpr (std::is_integral_v<V>) {
        return 20;
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        return std::string_view(value).size() + 2;
    } else if constexpr (records::is_optional_v<V>) {
        return value ? written_size_hint(*value) : 4;
    } else if constexpr (detail::is_vector<V>) {
        std::size_t size = 2;
        for (const auto& element : value) size += written_size_hint(element) + 1;
        return size;
    } else {
        return record_size_hint(value);
    }
}

}  // namespace lq::json
