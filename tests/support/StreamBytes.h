// StreamBytes: builds project-stream bytes in tests, one primitive at a time.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwick::test {

class StreamBytes {
public:
    StreamBytes& int32(int32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    StreamBytes& u32(uint32_t v) { return int32(int32_t(v)); }
    StreamBytes& byte(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // value in units of 1/1024, as three little-endian bytes.
    StreamBytes& fixed(double value) {
        int32_t raw = int32_t(std::lround(value * 1024.0));
        for (int i = 0; i < 3; ++i) bytes.push_back(uint8_t(uint32_t(raw) >> (8 * i)));
        return *this;
    }
    StreamBytes& raw(std::initializer_list<uint8_t> values) {
        bytes.insert(bytes.end(), values);
        return *this;
    }
    StreamBytes& string(std::string_view text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        return *this;
    }

    // Parameter records: tag 0 with a constant, tag 2 with a link index.
    StreamBytes& constFloat(double v) { return byte(0).fixed(v); }
    StreamBytes& constInt(int32_t v) { return byte(0).int32(v); }
    StreamBytes& link(int32_t index) { return byte(2).int32(index); }

    // A curve record: interpolator, before and after mappers, then keys of
    // (time, value) with zero tension, continuity and bias.
    StreamBytes& curve(int32_t interpolator, int32_t before, int32_t after,
                       std::initializer_list<std::pair<double, double>> keys) {
        int32(interpolator).int32(before).int32(after).int32(int32_t(keys.size()));
        for (auto [time, value] : keys) fixed(time).fixed(value).fixed(0).fixed(0).fixed(0);
        return *this;
    }

    std::span<const uint8_t> span() const { return bytes; }

    std::vector<uint8_t> bytes;
};

}  // namespace tarnwick::test
