// ShowModel: a project stream as a tree of records, the form in the middle of
// both directions: source text parses into it and prints from it, stream
// bytes decode into it and are written from it.
#pragma once

#include "project/OperatorFactory.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnwick {

// The operator types a show may use: the factory's, or in tests a set of
// their own, since everything here works from the payload schemas alone.
using TypeCatalogue = std::span<const OperatorType>;

inline const OperatorType* findType(TypeCatalogue types, std::string_view className) {
    for (const OperatorType& type : types) {
        if (type.name == className) return &type;
    }
    return nullptr;
}

inline const OperatorType* findType(TypeCatalogue types, int32_t id) {
    for (const OperatorType& type : types) {
        if (type.id == id) return &type;
    }
    return nullptr;
}

// Where a record came from in the source; line 0 for decoded records.
struct SourcePos {
    int32_t line = 0;
    int32_t column = 0;
    // 0 for the source itself, N for the Nth file it included (see
    // ShowModel::includedFiles).
    int32_t file = 0;
};

// An operator of the same section, by its source name or, when the name is
// empty, by its raw table index (which may lie outside the table).
struct Reference {
    std::string name;
    int32_t index = 0;
    SourcePos pos;
};

// As the source writes it: the name, or @index.
inline std::string referenceText(const Reference& reference) {
    return reference.name.empty() ? "@" + std::to_string(reference.index) : reference.name;
}

// Values in fixed-point units (1/1024), exactly as the stream holds them.
struct KeyRecord {
    int32_t time = 0;
    int32_t value = 0;
    int32_t tension = 0;
    int32_t continuity = 0;
    int32_t bias = 0;
};

struct CurveRecord {
    int32_t interpolator = 0;
    int32_t before = 0;
    int32_t after = 0;
    std::vector<KeyRecord> keys;
    SourcePos pos;
    // Each key's time in seconds as the source means it, before rounding to
    // fixed units: the written decimal, or the exact time of its bars and
    // beats. Empty for decoded curves.
    std::vector<double> exactTimes;
    // Some key time was written in bars or beats.
    bool inBeats = false;
};

inline constexpr uint8_t CONSTANT_TAG = 0;
inline constexpr uint8_t ANIMATED_TAG = 1;
inline constexpr uint8_t LINKED_TAG = 2;
// The tag an omitted parameter compiles to: any tag above 2 makes the loader
// keep the constructor's default, and a single byte needs no value.
inline constexpr uint8_t KEEP_TAG = 3;

struct ParameterValue {
    uint8_t tag = KEEP_TAG;
    // Tag 0: the components in stream units (fixed-point units, int32, or
    // the four colour bytes).
    std::vector<int32_t> constant;
    // Tag 1: one curve per component.
    std::vector<CurveRecord> curves;
    // Tag 2.
    Reference link;
};

struct PngImage {
    std::vector<uint8_t> bytes;
};

// The indexed polygon record of an external mesh; floats are kept as their
// bit patterns so that every value survives a round trip.
struct MeshRecord {
    std::vector<uint32_t> positions;  // 3 per position
    std::vector<uint32_t> normals;    // 3 per normal
    std::vector<uint32_t> colors;     // red in the low byte
    std::vector<uint32_t> uvs;        // 2 per texture coordinate
    // Each corner: position, normal and colour index, then its texture
    // coordinate indices; each face: corner indices; each object: faces.
    std::vector<std::vector<int32_t>> corners;
    std::vector<std::vector<int32_t>> faces;
    std::vector<std::vector<int32_t>> objects;
};

// One payload field; which alternative it holds follows from its FieldType.
using FieldContent = std::variant<ParameterValue, int32_t, std::string, PngImage, MeshRecord>;

struct FieldValue {
    FieldContent content;
    SourcePos pos;
    // Written in the source; a parameter left out takes its text default
    // (TextDefaults.h). False for decoded records.
    bool given = false;
};

struct OperatorNode {
    const OperatorType* type = nullptr;
    std::string name;
    SourcePos pos;
    // One per payload field of the type, in stream order.
    std::vector<FieldValue> fields;
    std::vector<OperatorNode> children;
};

struct ExtraLinkRecord {
    Reference consumer;
    Reference producer;
    int32_t position = 0;
    SourcePos positionPos;
};

struct SectionModel {
    std::vector<OperatorNode> roots;
    std::vector<ExtraLinkRecord> links;
    SourcePos pos;
};

struct ClipRecord {
    Reference op;
    // Fixed-point units.
    int32_t start = 0;
    int32_t end = 0;
    int32_t localOffset = 0;
    int32_t timeScale = 1024;
    SourcePos pos;
};

struct TrackRecord {
    std::vector<ClipRecord> clips;
    SourcePos pos;
};

struct ShowModel {
    std::optional<SectionModel> loader;
    // The main section's length field when it is not the stream length.
    std::optional<int32_t> length;
    SourcePos lengthPos;
    SectionModel main;
    std::vector<TrackRecord> tracks;
    std::vector<Reference> settings;
    SourcePos settingsPos;
    // The files the source included, as errors name them, in the order they
    // were first read; SourcePos::file N is includedFiles[N - 1].
    std::vector<std::string> includedFiles;
};

// The file a position lies in, as errors name it: mainFile (the source
// itself) or the included file it was read from.
inline const std::string& sourceFileOf(const ShowModel& show, SourcePos pos, const std::string& mainFile) {
    bool included = pos.file > 0 && size_t(pos.file) <= show.includedFiles.size();
    return included ? show.includedFiles[size_t(pos.file) - 1] : mainFile;
}

// "line N" when pos lies in the file of the position from, else "FILE:N".
inline std::string sourceLineText(const ShowModel& show, SourcePos pos, SourcePos from, const std::string& mainFile) {
    if (pos.file == from.file) return "line " + std::to_string(pos.line);
    return sourceFileOf(show, pos, mainFile) + ":" + std::to_string(pos.line);
}

}  // namespace tarnwick
