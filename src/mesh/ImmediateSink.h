// ImmediateSink: the receiver of immediate-mode vertex calls, so mesh code can
// feed a renderer vertex by vertex without depending on GL; the scene plugs
// in the GL implementation.
#pragma once

#include "base/MathUtil.h"
#include "base/Vec.h"

namespace tarnwick {

enum class ImmediatePrimitive { Points, LineStrip, Triangles, Quads };

// Mirrors glBegin/glNormal/glColor/glTexCoord/glVertex/glEnd: attributes set
// before a vertex call apply to that vertex.
class ImmediateSink {
public:
    virtual ~ImmediateSink() = default;
    virtual void begin(ImmediatePrimitive primitive) = 0;
    virtual void normal(Vec3 normal) = 0;
    // The four bytes red, green, blue, alpha, as a vertex stores them.
    virtual void color(Color color) = 0;
    virtual void color(Vec4 color) = 0;
    virtual void texCoord(Vec2 texCoord) = 0;
    virtual void vertex(Vec3 position) = 0;
    virtual void end() = 0;
};

// One vertex as normal, colour, texture coordinate, position, in that order.
// The byte form sends a vertex's stored colour exactly as the vertex-array
// path reads it; the float form serves colours computed per instance.
void emitVertexByteColor(ImmediateSink& sink, const Vec3& position, const Vec3& normal, const Color& color,
                         const Vec2& texCoord);
void emitVertexFloatColor(ImmediateSink& sink, const Vec3& position, const Vec3& normal, const Vec4& color,
                          const Vec2& texCoord);

}  // namespace tarnwick
