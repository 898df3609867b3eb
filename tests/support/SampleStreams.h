// Small valid project streams that exercise every section of the format; the
// reader tests load them and the text-format tests round-trip them.
#pragma once

#include "support/StreamBytes.h"

#include <string>
#include <vector>

namespace tarnwick::test {

// Type ids of the core operators used below.
enum SampleTypeId : int32_t {
    FLOAT = 4,
    FLOAT2_ADAPTER = 5,
    FLOAT3_ADAPTER = 6,
    LOCAL_TIME = 9,
    SWITCH_FLOAT = 11,
    MULTIPLY = 47,
    NOISE = 48,
    SINUS = 50,
};

struct SampleStream {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Writes the main section's length field, which counts the whole stream,
// into the placeholder at lengthOffset.
inline std::vector<uint8_t> withLength(StreamBytes stream, size_t lengthOffset) {
    uint32_t length = uint32_t(stream.bytes.size());
    for (int i = 0; i < 4; ++i) stream.bytes[lengthOffset + size_t(i)] = uint8_t(length >> (8 * i));
    return stream.bytes;
}

inline std::vector<SampleStream> sampleStreams() {
    std::vector<SampleStream> samples;

    // Length, no operators, no links, no tracks, no settings.
    samples.push_back({"empty", withLength(StreamBytes().int32(0).int32(0).int32(0).int32(0).int32(0), 0)});

    // A quality switch over five sizes, its index linked to the quality
    // receiver #7; #8 receives the other four settings.
    {
        StreamBytes s;
        s.int32(0).int32(3);
        s.int32(SWITCH_FLOAT).link(7).int32(5);
        s.int32(FLOAT).constFloat(256).int32(0);
        for (int i = 0; i < 4; ++i) s.int32(FLOAT).constFloat(512).int32(0);
        s.int32(FLOAT).constFloat(0).int32(0);
        s.int32(FLOAT).constFloat(2).int32(0);
        s.int32(0);                                                   // extra links
        s.int32(0);                                                   // timeline
        s.int32(5).int32(8).int32(8).int32(8).int32(7).int32(8);      // settings
        samples.push_back({"quality switch and settings", withLength(s, 0)});
    }

    // A Sinus with an animated amplitude, a linked offset and a LocalTime
    // input, shown by two clips on two tracks.
    {
        StreamBytes s;
        s.int32(0).int32(2);
        s.int32(SINUS);
        s.byte(1).curve(1, 0, 2, {{0, 0}, {1, 1}, {2, 0}});           // amplitude: TCB, cycle with offset after
        s.constFloat(3.14159);                                        // frequency
        s.link(4);                                                    // offset
        s.int32(1).int32(LOCAL_TIME).int32(0);
        s.int32(FLOAT).constFloat(-0.5).int32(1);
        s.int32(FLOAT).byte(1).curve(0, 1, 3, {{0, 1}, {4, -1}}).int32(0);
        s.int32(0);
        s.int32(1).int32(1).fixed(0).fixed(10).fixed(0).fixed(1);
        s.int32(2).int32(4).fixed(2).fixed(4).fixed(1.5).fixed(0.25).int32(1).fixed(5).fixed(6).fixed(0).fixed(1);
        s.int32(0);
        s.int32(0);
        samples.push_back({"animated sinus on the timeline", withLength(s, 0)});
    }

    // A Multiply with two children and an extra link that inserts a third
    // factor before them; a Noise whose range links to a Float2Adapter.
    {
        StreamBytes s;
        s.int32(0).int32(4);
        s.int32(MULTIPLY).int32(2);
        s.int32(FLOAT).constFloat(2).int32(0);
        s.int32(FLOAT).constFloat(3).int32(0);
        s.int32(FLOAT).constFloat(4).int32(0);
        s.int32(FLOAT2_ADAPTER).int32(2);
        s.int32(FLOAT).constFloat(-1).int32(0);
        s.int32(FLOAT).constFloat(1).int32(0);
        s.int32(NOISE).link(5).constInt(7).int32(1);
        s.int32(LOCAL_TIME).int32(0);
        s.int32(2).int32(1).int32(4).int32(0).int32(8).int32(1).int32(1);
        s.int32(0);
        s.int32(0);
        samples.push_back({"extra links and an adapter", withLength(s, 0)});
    }

    // A loader section with its own graph and extra link, then a main
    // section with one float.
    {
        StreamBytes s;
        s.int32(465144);
        s.int32(2).int32(MULTIPLY).int32(1).int32(LOCAL_TIME).int32(0);
        s.int32(FLOAT).constFloat(0.5).int32(0);
        s.int32(1).int32(1).int32(3).int32(1);
        size_t lengthAt = s.bytes.size();
        s.int32(0).int32(1).int32(FLOAT).constFloat(1).int32(0);
        s.int32(0).int32(0).int32(0);
        samples.push_back({"loader section", withLength(s, lengthAt)});
    }

    // Valid oddities: a tag byte outside 0..2, an unknown interpolator kind,
    // a key with tension, continuity and bias, a length field that is not
    // the stream length, a three-component link to a Float3Adapter.
    {
        StreamBytes s;
        s.int32(12345).int32(3);
        s.int32(SINUS).byte(7).byte(1);
        s.int32(5).int32(0).int32(0).int32(1).fixed(0).fixed(1).fixed(0.5).fixed(-0.25).fixed(1);
        s.byte(0).fixed(-8192);
        s.int32(0);
        s.int32(FLOAT3_ADAPTER).int32(0);
        s.int32(FLOAT).byte(1).curve(2, 3, 1, {{1, 1}}).int32(0);
        s.int32(0).int32(0).int32(0);
        samples.push_back({"valid oddities", s.bytes});
    }
    return samples;
}

}  // namespace tarnwick::test
