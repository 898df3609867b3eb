// Expected: a value or the error that prevented it, the one way in which
// code that can fail on outside input (a stream, a source, a file, a command
// line, a device) reports failure.
#pragma once

#include "base/Assert.h"
#include <optional>
#include <utility>
#include <variant>

namespace tarnwick {

// The subset of C++23's std::expected that this code base uses, with the
// same names, so that moving to the standard type is a rename. E is always a
// data type (a kind, a place, a message), never text for another layer to
// parse. std::optional stays for answers that may be absent without a reason
// (a lookup, a number that does not parse where the caller names the error).
template <typename E>
struct Unexpected {
    E error;
};

template <typename E>
Unexpected<std::decay_t<E>> unexpected(E&& error) {
    return {std::forward<E>(error)};
}

template <typename T, typename E>
class [[nodiscard]] Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <typename G>
    Expected(Unexpected<G> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & {
        TARNWICK_ASSERT(has_value(), "value of an Expected that holds an error");
        return std::get<0>(state_);
    }
    const T& value() const& {
        TARNWICK_ASSERT(has_value(), "value of an Expected that holds an error");
        return std::get<0>(state_);
    }
    T&& value() && {
        TARNWICK_ASSERT(has_value(), "value of an Expected that holds an error");
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const {
        TARNWICK_ASSERT(!has_value(), "error of an Expected that holds a value");
        return std::get<1>(state_);
    }
    E& error() {
        TARNWICK_ASSERT(!has_value(), "error of an Expected that holds a value");
        return std::get<1>(state_);
    }

private:
    std::variant<T, E> state_;
};

// Success without a value, or the error.
template <typename E>
class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    template <typename G>
    Expected(Unexpected<G> failure) : error_(std::move(failure.error)) {}

    bool has_value() const { return !error_; }
    explicit operator bool() const { return has_value(); }

    const E& error() const {
        TARNWICK_ASSERT(error_, "error of an Expected that succeeded");
        return *error_;
    }

private:
    std::optional<E> error_;
};

}  // namespace tarnwick
