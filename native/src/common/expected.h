// A value or an error, passed across every boundary instead of exceptions.
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace lq {

template <class E>
struct Unexpected {
    E error;
};

// Decays the argument's type, so unexpected("text") carries a const char*, which the converting
// constructors below turn into E.
template <class E>
Unexpected<std::decay_t<E>> unexpected(E&& error) {
    return {std::forward<E>(error)};
}

template <class T, class E>
class [[nodiscard]] Expected {
public:
    using value_type = T;
    using error_type = E;

    // Implicit from a T, so a function returning Expected can return a plain value; alternative 0
    // holds the value, 1 the error.
    Expected(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    // Builds E from the carried error, so an Unexpected<const char*> fills an Expected whose error
    // is a std::string.
    template <class G>
    Expected(Unexpected<G> failure) : data_(std::in_place_index<1>, E(std::move(failure.error))) {}

    bool has_value() const noexcept { return data_.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }

    // std::get throws std::bad_variant_access when the other alternative is held, so check
    // has_value first.
    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    // The rvalue overloads move the value out, as in std::move(result).value().
    T&& value() && { return std::get<0>(std::move(data_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E& error() & { return std::get<1>(data_); }
    const E& error() const& { return std::get<1>(data_); }
    E&& error() && { return std::get<1>(std::move(data_)); }

private:
    std::variant<T, E> data_;
};

template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    using value_type = void;
    using error_type = E;

    // A default-constructed Expected<void> is a success, and its error() then returns a
    // default-constructed E.
    Expected() = default;
    template <class G>
    Expected(Unexpected<G> failure) : error_(E(std::move(failure.error))), failed_(true) {}

    bool has_value() const noexcept { return !failed_; }
    explicit operator bool() const noexcept { return has_value(); }

    E& error() & { return error_; }
    const E& error() const& { return error_; }
    E&& error() && { return std::move(error_); }

private:
    E error_{};
    bool failed_ = false;
};

}  // namespace lq
