#pragma once

#include <type_traits>
#include <utility>
#include <variant>

// What an operation that can fail returns: its value, or what went wrong (an errno, a
// message, a problem with its details). Shaped like the standard library's expected, which
// this toolchain's C++20 lacks, so that moving to it is a rename: TWExpected<T, E> holds a T
// or, made from TWUnexpected<E>, an E.
template <typename E> struct TWUnexpected { E error; };
template <typename E> TWUnexpected<std::decay_t<E>> unexpectedOf(E&& error) {
    return {std::forward<E>(error)};
}

template <typename T, typename E> class [[nodiscard]] TWExpected {
public:
    TWExpected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    TWExpected(TWUnexpected<E> failure)
        : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // Only when has_value().
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only when !has_value().
    const E& error() const { return std::get<1>(state_); }

private:
    std::variant<T, E> state_;
};

// For an operation that returns nothing but can fail.
template <typename E> class [[nodiscard]] TWExpected<void, E> {
public:
    TWExpected() = default;
    TWExpected(TWUnexpected<E> failure) : error_(std::move(failure.error)), failed_(true) {}

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return has_value(); }
    const E& error() const { return error_; }

private:
    E error_{};
    bool failed_ = false;
};
