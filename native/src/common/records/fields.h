// A record described once: its fields in order, each a data member and the name it goes by (the
// key of its JSON form and, for a stored record, the column it is read from and written to).
// The file that declares a record describes it beside it:
//   template <>
//   struct records::Described<Row> {
//       static constexpr std::string_view name = "Row";
//       static constexpr std::tuple fields{field<&Row::id>("id"), field<&Row::title>("title")};
//   };
// and the readers and writers of every form (JSON text, result rows, bound parameters) walk the
// description instead of naming the members again.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace lq::records {

template <class M>
struct member_traits;
template <class C, class V>
struct member_traits<V C::*> {
    using record = C;
    using value = V;
};

template <class V>
inline constexpr bool is_optional_v = false;
template <class V>
inline constexpr bool is_optional_v<std::optional<V>> = true;

// One field: the member it is and the name it goes by.
template <auto Member>
struct Field {
    using record = typename member_traits<decltype(Member)>::record;
    using value = typename member_traits<decltype(Member)>::value;
    static constexpr auto member = Member;
    std::string_view name;

    static const value& of(const record& r) { return r.*Member; }
};

template <auto Member>
constexpr Field<Member> field(std::string_view name) {
    return Field<Member>{name};
}

// Specialised for each described record (see above).
template <class R>
struct Described;

template <class R>
concept described = requires {
    Described<R>::name;
    std::tuple_size<std::remove_cvref_t<decltype(Described<R>::fields)>>::value;
};

template <described R>
inline constexpr std::size_t field_count =
    std::tuple_size_v<std::remove_cvref_t<decltype(Described<R>::fields)>>;

// Calls visit(field, index) for every field of R in order, index as a std::integral_constant.
template <described R, class Visit>
constexpr void for_each_field(Visit&& visit) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (visit(std::get<I>(Described<R>::fields), std::integral_constant<std::size_t, I>{}), ...);
    }(std::make_index_sequence<field_count<R>>{});
}

// As for_each_field, stopping at the first field for which visit answers false; answers whether
// every field was visited.
template <described R, class Visit>
constexpr bool for_each_field_while(Visit&& visit) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (visit(std::get<I>(Described<R>::fields), std::integral_constant<std::size_t, I>{}) && ...);
    }(std::make_index_sequence<field_count<R>>{});
}

// The members of `record` (const or not) as a tuple of references, in field order.
template <class R>
    requires described<std::remove_const_t<R>>
constexpr auto members_of(R& record) {
    return std::apply([&](const auto&... f) { return std::tie(record.*(f.member)...); },
                      Described<std::remove_const_t<R>>::fields);
}

// Whether `list` names R's fields in order, as SQL lists columns: names separated by commas
// and spaces, each possibly qualified by a table ("a.id"). For the compile-time check of a
// statement's column list against the record it reads or writes.
template <described R>
constexpr bool lists_fields(std::string_view list) {
    std::size_t at = 0;
    const bool all = for_each_field_while<R>([&](const auto& f, auto) {
        while (at < list.size() && (list[at] == ' ' || list[at] == ',' || list[at] == '\n')) ++at;
        std::size_t end = at;
        while (end < list.size() && list[end] != ',' && list[end] != ' ' && list[end] != '\n') ++end;
        std::string_view column = list.substr(at, end - at);
        if (const auto dot = column.find('.'); dot != std::string_view::npos) column.remove_prefix(dot + 1);
        at = end;
        return column == f.name;
    });
    while (at < list.size() && (list[at] == ' ' || list[at] == '\n')) ++at;
    return all && at == list.size();
}

}  // namespace lq::records
