#include "scene/MeshToScene.h"

#include "mesh/MeshOperator.h"
#include "platform/gl/GlContext.h"

#include <cstddef>

namespace tarnwick {

namespace {

// Points the four client arrays at one list's interleaved vertices, the
// texture coordinates at the chosen set, and draws the list as mode.
void drawVertexList(const GlFunctions& gl, GLenum mode, const Vertex* vertices, size_t count, size_t uvOffset) {
    if (count == 0) return;
    const auto* base = reinterpret_cast<const unsigned char*>(vertices);
    constexpr GLsizei STRIDE = sizeof(Vertex);
    gl.VertexPointer(3, GL_FLOAT, STRIDE, base + offsetof(Vertex, position));
    gl.NormalPointer(GL_FLOAT, STRIDE, base + offsetof(Vertex, normal));
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, STRIDE, base + offsetof(Vertex, color));
    gl.TexCoordPointer(2, GL_FLOAT, STRIDE, base + uvOffset);
    gl.DrawArrays(mode, 0, GLsizei(count));
}

// Keeps the modelview's translation column and bottom row and replaces its
// rotation and scale by the identity, so geometry faces the viewer.
void loadBillboardModelview(const GlFunctions& gl) {
    GLint mode = GL_MODELVIEW;
    gl.GetIntegerv(GL_MATRIX_MODE, &mode);
    GLfloat m[16];
    gl.GetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) m[4 * column + row] = column == row ? 1.0f : 0.0f;
    }
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadMatrixf(m);
    gl.MatrixMode(GLenum(mode));
}

}  // namespace

void MeshToScene::compute() {
    if (inputs.size() == 1 && (inputs[0]->isDirty() || forceEvaluation)) inputs[0]->execute();
}

void MeshToScene::draw(ScenePass& pass) {
    if (inputs.size() != 1 || pass.pass != 1) return;
    // Every frame, so a mesh that changed is regenerated before it is drawn.
    execute();
    auto* source = inputAs<MeshOperator>(0);
    if (!source) return;
    const GlFunctions& gl = currentGl();
    if (billboard.getValue() == 1) loadBillboardModelview(gl);

    const Mesh& mesh = source->mesh;
    size_t uvOffset = pass.uvSet >= 1 ? offsetof(Vertex, uv1) : offsetof(Vertex, uv0);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_NORMAL_ARRAY);
    gl.EnableClientState(GL_COLOR_ARRAY);
    drawVertexList(gl, GL_POINTS, mesh.points.data(), mesh.points.size(), uvOffset);
    for (const LineStrip& strip : mesh.strips) {
        drawVertexList(gl, GL_LINE_STRIP, strip.vertices.data(), strip.vertices.size(), uvOffset);
    }
    // Faces lie back to back, so each face list is one flat vertex array.
    drawVertexList(gl, GL_TRIANGLES, reinterpret_cast<const Vertex*>(mesh.triangles.data()), 3 * mesh.triangles.size(),
                   uvOffset);
    drawVertexList(gl, GL_QUADS, reinterpret_cast<const Vertex*>(mesh.quads.data()), 4 * mesh.quads.size(), uvOffset);
    gl.DisableClientState(GL_COLOR_ARRAY);
    gl.DisableClientState(GL_NORMAL_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace tarnwick
