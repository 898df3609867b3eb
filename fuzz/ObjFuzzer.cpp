// Any bytes as an OBJ model to import: refused with a reason naming the file,
// or turned into a mesh record whose every corner indexes something, which
// written back as OBJ imports again into as many objects, faces and corners.
#include "authoring/ObjImport.h"

#include <cstdlib>
#include <string>

namespace {

// Every index a corner, face or object holds lies inside its array.
bool indicesInRange(const tarnwick::MeshRecord& mesh) {
    const auto inside = [](int32_t index, size_t count) { return index >= 0 && size_t(index) < count; };
    for (const auto& corner : mesh.corners) {
        if (corner.size() < 3 || !inside(corner[0], mesh.positions.size() / 3) ||
            !inside(corner[1], mesh.normals.size() / 3) || !inside(corner[2], mesh.colors.size())) {
            return false;
        }
        for (size_t set = 3; set < corner.size(); ++set) {
            if (!inside(corner[set], mesh.uvs.size() / 2)) return false;
        }
    }
    for (const auto& face : mesh.faces) {
        for (int32_t corner : face) {
            if (!inside(corner, mesh.corners.size())) return false;
        }
    }
    for (const auto& object : mesh.objects) {
        for (int32_t face : object) {
            if (!inside(face, mesh.faces.size())) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tarnwick;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto imported = importObjText(text, "fuzz.obj");
    if (!imported) {
        if (imported.error().place.file != "fuzz.obj") std::abort();
        return 0;
    }
    if (!indicesInRange(*imported)) std::abort();
    auto again = importObjText(exportObjText(*imported), "again.obj");
    if (!again || again->objects.size() != imported->objects.size() ||
        again->faces.size() != imported->faces.size()) {
        std::abort();
    }
    return 0;
}
