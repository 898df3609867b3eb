// ObjImport: an external mesh record filled from a Wavefront OBJ file, so a
// show author can bring in a model made in a modelling program.
#pragma once

#include "authoring/ShowModel.h"
#include "base/Error.h"
#include "base/Expected.h"

#include <filesystem>
#include <string>

namespace tarnwick {

// Positions, normals, texture coordinates and, when every vertex line
// carries them, vertex colours; each object or group of the file with faces
// becomes one object of the record, in file order. Faces of more than four
// corners are split into a fan of triangles. What the file leaves out is
// filled so that every corner indexes something: a face without normals gets
// its flat normal, a model without colours one white colour, and corners of
// an object without a texture coordinate one at (0, 0) when others of that
// object have one. Materials are not read. The error's place is the file.
Expected<MeshRecord, Error> importObjFile(const std::filesystem::path& file);

// The same for the text of an OBJ file already read; errors name fileName.
Expected<MeshRecord, Error> importObjText(const std::string& text, const std::string& fileName);

// Writes a record as OBJ text: one vertex per corner (with its colour), one
// normal and one texture coordinate per corner when the record has them, and
// one object per record object. Texture coordinates beyond a corner's first
// set, and indices outside their arrays, cannot be expressed and are left
// out.
std::string exportObjText(const MeshRecord& mesh);

}  // namespace tarnwick
