/*
 * Reads a mesh record from a stream section by section: positions, normals, colours, texture
 * coordinates, corners, faces and objects. Each index is checked against a section read before it.
 * load then turns each object into a Mesh. Only if every object converts does it create one
 * SimpleMesh and one MeshToScene node per object; it owns both and uses the nodes as its inputs.
 * draw executes when dirty and draws those nodes in order.
 */
#include "scene/ExternalScene.h"

#include "core/StreamReader.h"
#include "platform/gl/GlContext.h"

#include <bit>
#include <optional>
#include <string>

namespace tarnwick {

namespace {

// One corner of a face: indices into the record's positions, normals and colours.
struct Corner {
    int32_t position = 0;
    int32_t normal = 0;
    int32_t color = 0;
    // Texture-coordinate indices, one per set, in the record's order.
    std::vector<int32_t> uvs;
};

struct Face {
    int32_t cornerCount = 0;
    // Only the first cornerCount entries are read; a triangle leaves the last one at 0.
    int32_t corners[4] = {0, 0, 0, 0};
};

struct ExternalRecord {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<Vec2> uvs;
    std::vector<Corner> corners;
    std::vector<Face> faces;
    // Each object is a list of indices into faces.
    std::vector<std::vector<int32_t>> objects;
};

// The four bytes are taken as the float's bit pattern, so NaN and infinity pass through.
float readFloat(StreamReader& stream) { return std::bit_cast<float>(stream.readUInt32()); }

// An index into an array of `size` entries, failing the stream at its own
// byte when it lies outside.
int32_t readIndex(StreamReader& stream, size_t size, const char* what) {
    // Kept so the error points at the index's first byte, not past it.
    size_t at = stream.offset();
    int32_t index = stream.readInt32();
    // A failed read is left to the stream's own error. Only a good read outside 0 to size-1 fails
    // here, and with size 0 every index does.
    if (!stream.failed() && (index < 0 || size_t(index) >= size)) {
        stream.failAt(at, std::string(what) + " index " + std::to_string(index) + " is outside the " +
                              std::to_string(size) + " " + what + (size == 1 ? "" : "s") + " of the mesh");
        // Returns 0 after failing; the loops and load stop on the failed stream before it is used.
        return 0;
    }
    return index;
}

ExternalRecord readRecord(StreamReader& stream) {
    ExternalRecord record;
    int32_t n = stream.readCount("position count", 12);
    // Every loop also stops at the first failure, so a failed stream ends the entries early.
    for (int32_t i = 0; i < n && !stream.failed(); ++i) {
        float x = readFloat(stream), y = readFloat(stream), z = readFloat(stream);
        record.positions.push_back({x, y, z});
    }
    n = stream.readCount("normal count", 12);
    for (int32_t i = 0; i < n && !stream.failed(); ++i) {
        float x = readFloat(stream), y = readFloat(stream), z = readFloat(stream);
        record.normals.push_back({x, y, z});
    }
    n = stream.readCount("colour count", 4);
    for (int32_t i = 0; i < n && !stream.failed(); ++i) {
        std::span<const uint8_t> c = stream.readBytes(4, "colour");
        // The span is used only after the read succeeded.
        if (!stream.failed()) record.colors.push_back({c[0], c[1], c[2], c[3]});
    }
    n = stream.readCount("texture coordinate count", 8);
    for (int32_t i = 0; i < n && !stream.failed(); ++i) {
        float u = readFloat(stream), v = readFloat(stream);
        record.uvs.push_back({u, v});
    }
    n = stream.readCount("corner count", 16);
    for (int32_t i = 0; i < n && !stream.failed(); ++i) {
        Corner corner;
        // Corners are read after the arrays they index, so their indices are checked against
        // complete arrays.
        corner.position = readIndex(stream, record.positions.size(), "position");
        corner.normal = readIndex(stream, record.normals.size(), "normal");
        corner.color = readIndex(stream, record.colors.size(), "colour");
        int32_t sets = stream.readCount("texture coordinate set count", 4);
        for (int32_t k = 0; k < sets && !stream.failed(); ++k)
            corner.uvs.push_back(readIndex(stream, record.uvs.size(), "texture coordinate"));
        record.corners.push_back(std::move(corner));
    }
    n = stream.readCount("face count", 16);
    for (int32_t i = 0; i < n && !stream.failed(); ++i) {
        Face face;
        size_t at = stream.offset();
        face.cornerCount = stream.readInt32();
        // A count other than 3 or 4 fails at the count's byte with BadCount and ends the face
        // loop, since corners holds four at most.
        if (!stream.failed() && face.cornerCount != 3 && face.cornerCount != 4) {
            stream.failAt(at, "a face has " + std::to_string(face.cornerCount) + " corners; faces have 3 or 4",
                          ErrorKind::BadCount);
            break;
        }
        for (int32_t k = 0; k < face.cornerCount && !stream.failed(); ++k)
            face.corners[k] = readIndex(stream, record.corners.size(), "corner");
        record.faces.push_back(face);
    }
    // Faces come before objects, so the objects' face indices are checked too.
    n = stream.readCount("object count", 4);
    for (int32_t i = 0; i < n && !stream.failed(); ++i) {
        std::vector<int32_t> object;
        int32_t faces = stream.readCount("face index count", 4);
        for (int32_t k = 0; k < faces && !stream.failed(); ++k)
            object.push_back(readIndex(stream, record.faces.size(), "face"));
        record.objects.push_back(std::move(object));
    }
    return record;
}

// The vertex of one corner: the defaults of a mesh vertex, overwritten from
// the arrays; set l of the corner's texture coordinates fills uv l.
Vertex cornerVertex(const ExternalRecord& record, const Corner& corner) {
    // Indices are in range here only because load never builds from a failed stream.
    Vertex vertex;
    vertex.position = record.positions[size_t(corner.position)];
    vertex.normal = record.normals[size_t(corner.normal)];
    vertex.color = record.colors[size_t(corner.color)];
    if (corner.uvs.size() > 0) vertex.uv0 = record.uvs[size_t(corner.uvs[0])];
    if (corner.uvs.size() > 1) vertex.uv1 = record.uvs[size_t(corner.uvs[1])];
    return vertex;
}

// The mesh of one object, or nothing when its corners disagree on the
// number of texture-coordinate sets or carry more than two.
std::optional<Mesh> objectMesh(const ExternalRecord& record, const std::vector<int32_t>& object) {
    Mesh mesh;
    // -1 until the first corner is seen; every corner of every face in the object must then carry
    // that many sets. For example, corners with 1, 1 and 2 sets reject the object.
    int32_t sets = -1;
    for (int32_t faceIndex : object) {
        const Face& face = record.faces[size_t(faceIndex)];
        Vertex* vertices = nullptr;
        if (face.cornerCount == 3) {
            mesh.triangles.emplace_back();
            vertices = mesh.triangles.back().vertices;
        } else {
            mesh.quads.emplace_back();
            vertices = mesh.quads.back().vertices;
        }
        for (int32_t k = 0; k < face.cornerCount; ++k) {
            const Corner& corner = record.corners[size_t(face.corners[k])];
            auto cornerSets = int32_t(corner.uvs.size());
            if (sets < 0) sets = cornerSets;
            if (cornerSets != sets || cornerSets > 2) return std::nullopt;
            vertices[k] = cornerVertex(record, corner);
        }
    }
    // An object with no faces keeps the mesh's default set count.
    if (!mesh.triangles.empty() || !mesh.quads.empty()) mesh.uvSetCount = sets;
    return mesh;
}

}  // namespace

ExternalScene::~ExternalScene() { discardObjects(); }

// inputs is cleared first, then the nodes, before the meshes they take as input.
void ExternalScene::discardObjects() {
    inputs.clear();
    nodes_.clear();
    meshes_.clear();
}

void ExternalScene::load(StreamReader& stream) {
    ExternalRecord record = readRecord(stream);
    // The old objects are dropped after the read and before the failure check, so a failed or
    // rejected load leaves the scene with no objects.
    discardObjects();
    if (stream.failed()) return;
    // All meshes are built before any node exists, so one rejected object leaves no partial set of
    // nodes.
    std::vector<Mesh> built;
    for (const std::vector<int32_t>& object : record.objects) {
        std::optional<Mesh> mesh = objectMesh(record, object);
        if (!mesh) return;
        built.push_back(std::move(*mesh));
    }
    for (Mesh& mesh : built) {
        auto simple = std::make_unique<SimpleMesh>();
        simple->mesh = std::move(mesh);
        auto node = std::make_unique<MeshToScene>();
        node->appendInput(simple.get());
        node->dependants.append(this);
        // inputs holds raw pointers; the nodes and meshes are owned by nodes_ and meshes_.
        inputs.append(node.get());
        meshes_.push_back(std::move(simple));
        nodes_.push_back(std::move(node));
    }
}

void ExternalScene::compute() {
    refreshInputs();
}

void ExternalScene::draw(ScenePass& pass) {
    if (inputs.empty()) return;
    // Executes first when dirty, so compute refreshes the nodes before they are drawn.
    if (isDirty()) execute();
    for (Operator* input : inputs) drawChild(input, pass);
}

}  // namespace tarnwick
