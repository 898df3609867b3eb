// DynArray: the growable contiguous array behind every list of the program
// (operator inputs and dependants, keys, tracks, vertices).
#pragma once

#include "base/Assert.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tarnwick {

// Elements are copied as raw bytes, like the original storage, so only
// trivially copyable types (pointers, plain records) are allowed. The growth
// rule is part of the observable behaviour: the capacity is counted in bytes,
// starts at 32 elements and doubles while the free space is not larger than
// what is being inserted, so a new array takes 31 elements before it grows.
template <typename T>
class DynArray {
    static_assert(std::is_trivially_copyable_v<T>, "DynArray stores raw bytes");

public:
    static constexpr int32_t ELEMENT_SIZE = static_cast<int32_t>(sizeof(T));

    DynArray() : count_(0), capacity_(32 * ELEMENT_SIZE), data_(allocate(capacity_)) {}

    // An empty source still gets the default storage: a zero capacity could
    // never double into room for the first element.
    DynArray(int32_t n, const T* source)
        : count_(n), capacity_(n > 0 ? 2 * n * ELEMENT_SIZE : 32 * ELEMENT_SIZE),
          data_(allocate(capacity_)) {
        copyElements(data_.get(), source, n);
    }

    DynArray(const DynArray& other)
        : count_(other.count_), capacity_(other.capacity_), data_(allocate(other.capacity_)) {
        copyElements(data_.get(), other.data(), count_);
    }

    DynArray& operator=(const DynArray& other) {
        if (this == &other) return *this;
        auto storage = allocate(other.capacity_);
        copyElements(storage.get(), other.data(), other.count_);
        data_ = std::move(storage);
        count_ = other.count_;
        capacity_ = other.capacity_;
        return *this;
    }

    // Moving hands the storage over; the source is left empty, without
    // storage, and grows from the default capacity when it is used again.
    DynArray(DynArray&& other) noexcept
        : count_(other.count_), capacity_(other.capacity_), data_(std::move(other.data_)) {
        other.count_ = 0;
        other.capacity_ = 0;
    }

    DynArray& operator=(DynArray&& other) noexcept {
        if (this == &other) return *this;
        data_ = std::move(other.data_);
        count_ = other.count_;
        capacity_ = other.capacity_;
        other.count_ = 0;
        other.capacity_ = 0;
        return *this;
    }

    void insert(const T* source, int32_t n, int32_t position) {
        TARNWICK_ASSERT(n >= 0 && position >= 0 && position <= count_, "insertion outside the array");
        int64_t grown = capacity_ > 0 ? capacity_ : 32 * ELEMENT_SIZE;
        while (int64_t(count_) * ELEMENT_SIZE >= grown - int64_t(n) * ELEMENT_SIZE) grown *= 2;
        if (grown != capacity_) {
            auto storage = allocate(checkedCapacity(grown));
            copyElements(storage.get(), data(), count_);
            data_ = std::move(storage);
            capacity_ = static_cast<int32_t>(grown);
        }
        T* base = data();
        if (position < count_) {
            std::memmove(static_cast<void*>(base + position + n), base + position,
                         size_t(count_ - position) * sizeof(T));
        }
        copyElements(base + position, source, n);
        count_ += n;
    }

    void insert(const T& value, int32_t position) {
        // Copy first: value may live inside this array and move on growth.
        T copy = value;
        insert(&copy, 1, position);
    }
    void append(const T& value) { insert(value, count_); }
    void append(const T* source, int32_t n) { insert(source, n, count_); }

    void removeAt(int32_t i) {
        TARNWICK_ASSERT(i >= 0 && i < count_, "index out of range");
        T* base = data();
        if (i < count_ - 1) {
            std::memmove(static_cast<void*>(base + i), base + i + 1, size_t(count_ - i - 1) * sizeof(T));
        }
        --count_;
    }

    void clear() { count_ = 0; }

    int32_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Storage size in bytes, as the growth rule counts it.
    int32_t capacity() const { return capacity_; }

    T* get(int32_t i) { return data() + i; }
    const T* get(int32_t i) const { return data() + i; }
    T& operator[](int32_t i) {
        TARNWICK_ASSERT(i >= 0 && i < count_, "index out of range");
        return data()[i];
    }
    const T& operator[](int32_t i) const {
        TARNWICK_ASSERT(i >= 0 && i < count_, "index out of range");
        return data()[i];
    }

    T* data() { return reinterpret_cast<T*>(data_.get()); }
    const T* data() const { return reinterpret_cast<const T*>(data_.get()); }
    T* begin() { return data(); }
    T* end() { return data() + count_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + count_; }

private:
    struct Release {
        void operator()(std::byte* p) const { ::operator delete(p, std::align_val_t(alignof(T))); }
    };
    using Storage = std::unique_ptr<std::byte[], Release>;

    static Storage allocate(int32_t bytes) {
        return Storage(static_cast<std::byte*>(::operator new(size_t(bytes), std::align_val_t(alignof(T)))));
    }
    static int32_t checkedCapacity(int64_t bytes) {
        if (bytes > INT32_MAX) throw std::bad_alloc();
        return static_cast<int32_t>(bytes);
    }
    static void copyElements(void* to, const T* from, int32_t n) {
        if (n > 0) std::memcpy(to, from, size_t(n) * sizeof(T));
    }

    int32_t count_;
    int32_t capacity_;
    Storage data_;
};

}  // namespace tarnwick
