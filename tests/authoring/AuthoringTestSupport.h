// Helpers of the text-format tests: compiling and dumping with readable
// failures, loading a stream for inspection, and streams built from payload
// schemas so that every registered operator type is covered.
#pragma once

#include "authoring/Compiler.h"
#include "authoring/Dumper.h"
#include "core/FloatAdapters.h"
#include "core/Project.h"
#include "project/OperatorFactory.h"
#include "project/ProjectReader.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace tarnwick::test {

inline std::vector<uint8_t> readBinaryFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The tests run in their source folder, where images/ holds the fixtures.
inline std::vector<uint8_t> fixturePng(const char* name) { return readBinaryFile(std::string("images/") + name); }

inline std::string dumpOrFail(std::span<const uint8_t> stream) {
    auto dumped = dumpShowStream(stream);
    if (!dumped) {
        ADD_FAILURE() << describe(dumped.error());
        return {};
    }
    return dumped->source;
}

inline std::vector<uint8_t> compileOrFail(const std::string& source) {
    auto compiled = compileShowSource(source, "test.tws", ".");
    if (!compiled) {
        ADD_FAILURE() << describe(compiled.error()) << "\nin:\n" << source;
        return {};
    }
    return *compiled;
}

// A stream loaded as the player loads it (without precalculation), into a
// project of its own.
class LoadedStream {
public:
    explicit LoadedStream(std::span<const uint8_t> bytes) : reader(bytes, settings, project), result(reader.read()) {
        ok = result.has_value();
    }

    const Error& error() const { return result.error(); }

    // Declared before the reader, which refers to them.
    const Settings settings;
    Project project;
    ProjectReader reader;
    Expected<void, Error> result;
    bool ok = false;
};

inline std::vector<uint8_t> withLengthField(StreamBytes stream, size_t at = 0) {
    uint32_t length = uint32_t(stream.bytes.size());
    for (int i = 0; i < 4; ++i) stream.bytes[at + size_t(i)] = uint8_t(length >> (8 * i));
    return stream.bytes;
}

// How a generated stream fills the tagged fields of the operator under test.
enum class TagChoice { Constant, Animated, Linked, Keep };

inline const char* tagChoiceName(TagChoice choice) {
    switch (choice) {
    case TagChoice::Constant:
        return "constant";
    case TagChoice::Animated:
        return "animated";
    case TagChoice::Linked:
        return "linked";
    case TagChoice::Keep:
        return "keep";
    }
    return "";
}

inline int32_t componentCount(FieldType type) {
    switch (type) {
    case FieldType::Color:
    case FieldType::Vector4Float:
        return 4;
    case FieldType::Vector2Int:
    case FieldType::Vector2Float:
        return 2;
    case FieldType::Vector3Int:
    case FieldType::Vector3Float:
        return 3;
    default:
        return 1;
    }
}

// A small external mesh: one textured triangle in one object.
inline void writeMeshRecord(StreamBytes& s) {
    auto f = [&](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        s.u32(bits);
    };
    s.int32(3);
    for (float v : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, -0.1f}) f(v);
    s.int32(1);
    for (float v : {0.0f, 0.0f, 1.0f}) f(v);
    s.int32(1).u32(0x80ff4020);
    s.int32(1);
    f(0.5f);
    f(0.25f);
    s.int32(3);
    for (int32_t corner = 0; corner < 3; ++corner) s.int32(corner).int32(0).int32(0).int32(1).int32(0);
    s.int32(1).int32(3).int32(0).int32(1).int32(2);
    s.int32(1).int32(1).int32(0);
}

// Table indices of the link targets that lead every generated stream.
enum GeneratedTarget : int32_t { FLOAT_TARGET = 1, ADAPTER2_TARGET = 2, ADAPTER3_TARGET = 3, ADAPTER4_TARGET = 4 };

inline void writeGeneratedField(StreamBytes& s, const PayloadField& field, TagChoice choice, int32_t seed) {
    switch (field.type) {
    case FieldType::RawInt32:
        s.int32(16);
        return;
    case FieldType::RawString:
        s.string(seed % 2 ? "Sans" : "Hello \"world\"\n\xe9");
        return;
    case FieldType::RawPng: {
        std::vector<uint8_t> png = fixturePng(seed % 2 ? "rgba.png" : "rgb.png");
        s.bytes.insert(s.bytes.end(), png.begin(), png.end());
        return;
    }
    case FieldType::RawMesh:
        writeMeshRecord(s);
        return;
    default:
        break;
    }
    int32_t count = componentCount(field.type);
    bool isInt =
        field.type == FieldType::Int || field.type == FieldType::Vector2Int || field.type == FieldType::Vector3Int;
    switch (choice) {
    case TagChoice::Constant:
        s.byte(0);
        if (field.type == FieldType::Color) {
            s.u32(0x80ff2010u + uint32_t(seed));
        } else {
            for (int32_t i = 0; i < count; ++i) {
                if (isInt) {
                    s.int32(-3 + seed * 1000 + i);
                } else {
                    s.fixed(1.5 + seed - 0.0009765625 * i);
                }
            }
        }
        return;
    case TagChoice::Animated:
        s.byte(1);
        for (int32_t i = 0; i < count; ++i) {
            s.int32((seed + i) % 3).int32((seed + i) % 4).int32((seed + 2 * i + 1) % 4).int32(3);
            s.fixed(0).fixed(i).fixed(0).fixed(0).fixed(0);
            s.fixed(1.25).fixed(-7.5).fixed(0.5).fixed(-0.25).fixed(1);
            s.fixed(4).fixed(200 + seed).fixed(0).fixed(0).fixed(0);
        }
        return;
    case TagChoice::Linked: {
        static constexpr int32_t BY_COUNT[] = {0, FLOAT_TARGET, ADAPTER2_TARGET, ADAPTER3_TARGET, ADAPTER4_TARGET};
        s.link(BY_COUNT[count]);
        return;
    }
    case TagChoice::Keep:
        s.byte(uint8_t(seed % 2 ? 3 : 200 + seed % 50));
        return;
    }
}

// A stream whose fifth operator is one record of the given type, every
// field filled as chosen, shown by one clip; the four operators before it
// are the link targets.
inline std::vector<uint8_t> generatedStream(const OperatorType& type, TagChoice choice) {
    StreamBytes s;
    s.int32(0).int32(5);
    s.int32(FloatOperator::TYPE_ID).constFloat(1).int32(0);
    s.int32(Float2Adapter::TYPE_ID).int32(0);
    s.int32(Float3Adapter::TYPE_ID).int32(0);
    s.int32(Float4Adapter::TYPE_ID).int32(0);
    s.int32(type.id);
    int32_t seed = 0;
    for (const PayloadField& field : type.payload) writeGeneratedField(s, field, choice, seed++);
    s.int32(0);
    s.int32(0);
    s.int32(1).int32(5).fixed(0).fixed(1).fixed(0).fixed(1);
    s.int32(0);
    s.int32(0);
    return withLengthField(s);
}

}  // namespace tarnwick::test
