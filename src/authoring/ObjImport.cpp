/*
 * Turns Wavefront OBJ text into a MeshRecord and back. importObjText refuses text that holds a NUL
 * byte, then parses it with tinyobjloader without triangulating. RecordBuilder copies the
 * attribute arrays as raw float bits and then walks each shape's faces, sharing corners by key,
 * adding flat normals and a (0, 0) texture coordinate where they are needed, and fanning large
 * polygons. One bad index refuses the whole file. exportObjText writes one v, vn and vt line per
 * corner, so each face can name a corner by the same number three times.
 */
#include "authoring/ObjImport.h"

#include "authoring/SourceVocabulary.h"
#include "base/FileBytes.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <sstream>

namespace tarnwick {

namespace {

// The record stores floats as their exact bit patterns in uint32 arrays, so values round-trip with
// no rounding.
uint32_t floatBits(float v) { return std::bit_cast<uint32_t>(v); }
float bitsFloat(uint32_t v) { return std::bit_cast<float>(v); }

// Clamped to 0..1, then rounded: a channel of 0.5 gives 127.5, which lround makes 128.
uint32_t colorByte(float channel) { return uint32_t(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

constexpr uint32_t OPAQUE_WHITE = 0xffffffffu;

// Only trailing newlines, carriage returns and spaces are removed, so an error message ending in
// "\n" reads as one line.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// Builds the record while the file's faces are walked: corners are shared by
// every face that names the same position, normal, colour and texture
// coordinate, in order of first use.
class RecordBuilder {
public:
    // The arrays are copied in file order, so tinyobj's indices stay valid as record indices;
    // normals and texture coordinates added later go after the file's own.
    RecordBuilder(const tinyobj::attrib_t& attrib, MeshRecord& record) : attrib_(attrib), record_(record) {
        for (float v : attrib.vertices) record.positions.push_back(floatBits(v));
        for (float v : attrib.normals) record.normals.push_back(floatBits(v));
        for (float v : attrib.texcoords) record.uvs.push_back(floatBits(v));
        // Colours count as per position only when there are exactly as many colour floats as
        // position floats; a corner's colour index is then its position index.
        perPositionColors_ = !attrib.colors.empty() && attrib.colors.size() == attrib.vertices.size();
        if (perPositionColors_) {
            for (size_t i = 0; i + 2 < attrib.colors.size(); i += 3) {
                // Red goes in the low byte, then green and blue, with alpha fixed at 0xff: (1, 0,
                // 0) packs as 0xff0000ff.
                record.colors.push_back(colorByte(attrib.colors[i]) | colorByte(attrib.colors[i + 1]) << 8 |
                                        colorByte(attrib.colors[i + 2]) << 16 | 0xff000000u);
            }
        } else {
            // A single white entry at index 0, which every corner names when the file has no
            // colours.
            record.colors.push_back(OPAQUE_WHITE);
        }
    }

    // The faces of one object or group; false when one names a vertex the
    // file does not have.
    bool addShape(const tinyobj::mesh_t& mesh, std::vector<int32_t>& faces) {
        // Decided per shape: if any corner of the shape has a texture coordinate, the shape's
        // corners without one get the shared origin coordinate; otherwise its corners have none.
        bool textured = std::any_of(mesh.indices.begin(), mesh.indices.end(),
                                    [](const tinyobj::index_t& index) { return index.texcoord_index >= 0; });
        size_t first = 0;
        for (unsigned char count : mesh.num_face_vertices) {
            std::span<const tinyobj::index_t> polygon(mesh.indices.data() + first, count);
            // The offset advances before any check, so a skipped face does not shift where the
            // next face's indices start.
            first += count;
            if (!validIndices(polygon)) return false;
            // Faces of fewer than three corners are validated but dropped, so a bad index on a
            // line or point still refuses the file.
            if (count < 3) continue;
            // The flat normal is made lazily, at most once per face, and only when some corner
            // lacks a normal.
            int32_t flatNormal = -1;
            std::vector<int32_t> corners;
            for (const tinyobj::index_t& index : polygon) {
                int32_t normal = index.normal_index;
                if (normal < 0) {
                    if (flatNormal < 0) flatNormal = addFlatNormal(polygon);
                    normal = flatNormal;
                }
                int32_t uv = index.texcoord_index;
                if (textured && uv < 0) uv = originUv();
                corners.push_back(corner(index.vertex_index, normal, uv));
            }
            addFaces(corners, faces);
        }
        return true;
    }

private:
    bool validIndices(std::span<const tinyobj::index_t> polygon) const {
        // A negative index means absent and passes. size / each counts whole entries: 10 position
        // floats hold 3 positions, so index 3 is refused.
        auto inside = [](int32_t index, size_t size, size_t each) {
            return index < 0 || size_t(index) < size / each;
        };
        return std::all_of(polygon.begin(), polygon.end(), [&](const tinyobj::index_t& index) {
            return index.vertex_index >= 0 && inside(index.vertex_index, attrib_.vertices.size(), 3) &&
                   inside(index.normal_index, attrib_.normals.size(), 3) &&
                   inside(index.texcoord_index, attrib_.texcoords.size(), 2);
        });
    }

    // Newell's normal of the polygon, which any planar polygon of any corner
    // count defines whatever its winding starts with.
    int32_t addFlatNormal(std::span<const tinyobj::index_t> polygon) {
        float n[3] = {0, 0, 0};
        for (size_t i = 0; i < polygon.size(); ++i) {
            const float* a = &attrib_.vertices[size_t(polygon[i].vertex_index) * 3];
            const float* b = &attrib_.vertices[size_t(polygon[(i + 1) % polygon.size()].vertex_index) * 3];
            n[0] += (a[1] - b[1]) * (a[2] + b[2]);
            n[1] += (a[2] - b[2]) * (a[0] + b[0]);
            n[2] += (a[0] - b[0]) * (a[1] + b[1]);
        }
        // A degenerate polygon has length 0 and gets the normal (0, 0, 0) instead of a division by
        // zero.
        float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c : n) {
            c = length > 0 ? c / length : 0;
            record_.normals.push_back(floatBits(c));
        }
        // The index of the normal just appended; every call appends a new one, even when two faces
        // have the same normal.
        return int32_t(record_.normals.size() / 3 - 1);
    }

    int32_t originUv() {
        // Made lazily on first need and then reused by every later corner of every shape.
        if (originUv_ < 0) {
            record_.uvs.push_back(floatBits(0));
            record_.uvs.push_back(floatBits(0));
            originUv_ = int32_t(record_.uvs.size() / 2 - 1);
        }
        return originUv_;
    }

    int32_t corner(int32_t position, int32_t normal, int32_t uv) {
        // Without per-position colours every corner names the white colour 0. The key therefore
        // still separates corners by position, normal and texture coordinate.
        int32_t color = perPositionColors_ ? position : 0;
        std::array<int32_t, 4> key{position, normal, color, uv};
        // emplace returns the existing index when the key was seen. Two faces naming position 5,
        // normal 2 and no texture coordinate share one corner.
        auto [found, added] = corners_.emplace(key, int32_t(record_.corners.size()));
        if (added) {
            std::vector<int32_t> entry{position, normal, color};
            // A corner has a fourth entry only when it has a texture coordinate, since a uv of -1
            // is kept out of the entry.
            if (uv >= 0) entry.push_back(uv);
            record_.corners.push_back(std::move(entry));
        }
        return found->second;
    }

    // A triangle or quad as it is; a larger polygon as the fan of triangles
    // around its first corner.
    void addFaces(const std::vector<int32_t>& corners, std::vector<int32_t>& faces) {
        auto add = [&](std::vector<int32_t> face) {
            faces.push_back(int32_t(record_.faces.size()));
            record_.faces.push_back(std::move(face));
        };
        if (corners.size() <= 4) {
            add(corners);
            return;
        }
        // Corners a b c d e become the triangles a b c, a c d and a d e.
        for (size_t i = 1; i + 1 < corners.size(); ++i) add({corners[0], corners[i], corners[i + 1]});
    }

    const tinyobj::attrib_t& attrib_;
    MeshRecord& record_;
    bool perPositionColors_ = false;
    int32_t originUv_ = -1;
    std::map<std::array<int32_t, 4>, int32_t> corners_;
};

}  // namespace

Expected<MeshRecord, Error> importObjText(const std::string& text, const std::string& fileName) {
    // OBJ is text; binary data would read as a model of no lines at all.
    if (text.find('\0') != std::string::npos) {
        return unexpected(Error{ErrorKind::BadModel, ErrorPlace::inFile(fileName),
                                "is not text, so no OBJ model (an OBJ model is text of v and f lines)"});
    }
    tinyobj::ObjReaderConfig config;
    // Faces are kept as the file has them: quads stay quads.
    config.triangulate = false;
    // Colours only when every vertex line carries them, not a white fallback.
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    // Materials are not read, so no material text is given.
    if (!reader.ParseFromString(text, "", config)) {
        std::string why = trimmed(reader.Error());
        return unexpected(
            Error{ErrorKind::BadModel, ErrorPlace::inFile(fileName), why.empty() ? "cannot be read" : why});
    }
    MeshRecord record;
    RecordBuilder builder(reader.GetAttrib(), record);
    const std::vector<tinyobj::shape_t>& shapes = reader.GetShapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        std::vector<int32_t> faces;
        if (!builder.addShape(shapes[i].mesh, faces)) {
            std::string object = shapes[i].name.empty() ? "object " + std::to_string(i + 1) + " (unnamed)"
                                                        : "object " + quotedName(shapes[i].name);
            return unexpected(Error{ErrorKind::BadModel, ErrorPlace::inFile(fileName),
                                    "the " + object +
                                        " names a vertex, normal or texture coordinate the file does not have"});
        }
        // A shape whose faces were all dropped adds no object, so object numbers in the record can
        // differ from the shape numbers in errors.
        if (!faces.empty()) record.objects.push_back(std::move(faces));
    }
    // Text that parses but has no face of three or more corners is refused here.
    if (record.objects.empty()) {
        return unexpected(Error{ErrorKind::BadModel, ErrorPlace::inFile(fileName),
                                "holds no faces, so it would draw nothing (an OBJ model is text of v and f lines)"});
    }
    return record;
}

Expected<MeshRecord, Error> importObjFile(const std::filesystem::path& file) {
    auto bytes = readFileBytes(file);
    // A read failure is returned as readFileBytes reported it.
    if (!bytes) return unexpected(std::move(bytes.error()));
    return importObjText(std::string(bytes->begin(), bytes->end()), file.string());
}

std::string exportObjText(const MeshRecord& mesh) {
    std::ostringstream out;
    // Nine significant digits are enough to write any float so that reading it back gives the same
    // value.
    out.precision(9);
    auto has = [](const std::vector<uint32_t>& values, int32_t index, size_t each) {
        return index >= 0 && size_t(index) < values.size() / each;
    };
    // One OBJ vertex, normal and texture coordinate per corner: OBJ ties a
    // colour to its vertex, a record to its corner.
    for (const std::vector<int32_t>& corner : mesh.corners) {
        // A corner whose position index lies outside the array is written at the origin.
        int32_t p = corner[0];
        float x = 0, y = 0, z = 0;
        if (has(mesh.positions, p, 3)) {
            x = bitsFloat(mesh.positions[size_t(p) * 3]);
            y = bitsFloat(mesh.positions[size_t(p) * 3 + 1]);
            z = bitsFloat(mesh.positions[size_t(p) * 3 + 2]);
        }
        out << "v " << x << ' ' << y << ' ' << z;
        if (has(mesh.colors, corner[2], 1)) {
            uint32_t c = mesh.colors[size_t(corner[2])];
            // Red comes from the low byte, and alpha is not written because OBJ vertex colours
            // have three channels.
            out << ' ' << float(c & 0xff) / 255.0f << ' ' << float((c >> 8) & 0xff) / 255.0f << ' '
                << float((c >> 16) & 0xff) / 255.0f;
        }
        out << '\n';
        int32_t n = corner[1];
        if (has(mesh.normals, n, 3)) {
            out << "vn " << bitsFloat(mesh.normals[size_t(n) * 3]) << ' ' << bitsFloat(mesh.normals[size_t(n) * 3 + 1])
                << ' ' << bitsFloat(mesh.normals[size_t(n) * 3 + 2]) << '\n';
        } else {
            // Placeholder lines keep the v, vn and vt lists the same length, one entry per corner,
            // which lets faces use one index for all three.
            out << "vn 0 0 1\n";
        }
        if (corner.size() > 3 && has(mesh.uvs, corner[3], 2)) {
            out << "vt " << bitsFloat(mesh.uvs[size_t(corner[3]) * 2]) << ' '
                << bitsFloat(mesh.uvs[size_t(corner[3]) * 2 + 1]) << '\n';
        } else {
            out << "vt 0 0\n";
        }
    }
    for (size_t o = 0; o < mesh.objects.size(); ++o) {
        out << "o object" << o << '\n';
        for (int32_t f : mesh.objects[o]) {
            if (f < 0 || size_t(f) >= mesh.faces.size()) continue;
            out << 'f';
            for (int32_t c : mesh.faces[size_t(f)]) {
                if (c < 0 || size_t(c) >= mesh.corners.size()) continue;
                // OBJ counts from 1, so corner 0 is written as 1/1/1.
                out << ' ' << c + 1 << '/' << c + 1 << '/' << c + 1;
            }
            out << '\n';
        }
    }
    return out.str();
}

}  // namespace tarnwick
