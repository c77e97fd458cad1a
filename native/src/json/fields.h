// Field readers by C++ type, so that a record is described by its member pointers and keys alone:
//   constexpr FieldShape fields[] = {field<&Row::id>("id"), ...};
// A record described once (common/records/fields.h) has its shape derived from its description;
// any other record's shape is record_shape<R>(), which the file that reads R specialises.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/records/fields.h"
#include "json/decoder.h"

namespace lq::json {

template <class R>
const RecordShape& record_shape();

template <records::described R>
const RecordShape& described_shape();

// Declared first so that each reader finds every other one, whatever the nesting of types.
inline Status read_into(Decoder& decoder, std::string& out);
inline Status read_into(Decoder& decoder, std::int64_t& out);
template <class R>
Status read_into(Decoder& decoder, R& record);
template <class T>
Status read_into(Decoder& decoder, std::vector<T>& list);
template <class T>
Status read_into(Decoder& decoder, std::optional<T>& out);

inline Status read_into(Decoder& decoder, std::string& out) { return decoder.read_text(out); }
inline Status read_into(Decoder& decoder, std::int64_t& out) { return decoder.read_i64(out); }

template <class R>
Status read_into(Decoder& decoder, R& record) {
    if constexpr (records::described<R>) {
        return decoder.read_record(described_shape<R>(), &record);
    } else {
        return decoder.read_record(record_shape<R>(), &record);
    }
}

template <class T>
Status read_into(Decoder& decoder, std::vector<T>& list) {
    return decoder.read_sequence(&list, [](Decoder& d, void* target) -> Status {
        auto& elements = *static_cast<std::vector<T>*>(target);
        return read_into(d, elements.emplace_back());
    });
}

// Null is no value; anything else must be a value of the inner kind.
template <class T>
Status read_into(Decoder& decoder, std::optional<T>& out) {
    auto is_null = decoder.take_null();
    if (!is_null) return fail(std::move(is_null).error());
    if (*is_null) {
        out.reset();
        return {};
    }
    return read_into(decoder, out.emplace());
}

using records::member_traits;

using records::is_optional_v;

template <auto Member>
Status read_member(Decoder& decoder, void* record) {
    using traits = member_traits<decltype(Member)>;
    return read_into(decoder, static_cast<typename traits::record*>(record)->*Member);
}

template <auto Member>
void clear_member(void* record) {
    using traits = member_traits<decltype(Member)>;
    (static_cast<typename traits::record*>(record)->*Member).reset();
}

// A field: optional in the object form exactly when the member is a std::optional.
template <auto Member>
constexpr FieldShape field(std::string_view key) {
    using traits = member_traits<decltype(Member)>;
    if constexpr (is_optional_v<typename traits::value>) {
        return FieldShape{key, true, &read_member<Member>, &clear_member<Member>};
    } else {
        return FieldShape{key, false, &read_member<Member>, nullptr};
    }
}

template <std::size_t N>
constexpr RecordShape record(std::string_view name, const FieldShape (&fields)[N]) {
    static_assert(N > 0 && N <= 64, "the object form tracks seen fields in one 64-bit mask");
    return RecordShape{name, std::span<const FieldShape>(fields, N)};
}

// The shape of a described record: its fields under their names, in their described order.
template <records::described R>
const RecordShape& described_shape() {
    static constexpr auto fields = std::apply(
        [](const auto&... f) {
            return std::array<FieldShape, sizeof...(f)>{field<std::remove_cvref_t<decltype(f)>::member>(f.name)...};
        },
        records::Described<R>::fields);
    static_assert(fields.size() > 0 && fields.size() <= 64, "the object form tracks seen fields in one 64-bit mask");
    static constexpr RecordShape shape{records::Described<R>::name, std::span<const FieldShape>(fields)};
    return shape;
}

// The whole text as one value of type T, then only white space.
template <class T>
Expected<T, Error> decode_document(std::string_view text, std::size_t nesting_limit) {
    Decoder decoder(text, nesting_limit);
    T value{};
    if (auto read = read_into(decoder, value); !read) return fail(std::move(read).error());
    if (auto end = decoder.finish(); !end) return fail(std::move(end).error());
    return value;
}

}  // namespace lq::json
