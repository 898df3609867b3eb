/*
 * Sends one vertex through a sink in a fixed call order, with either a byte colour or a float
 * colour.
 */
#include "mesh/ImmediateSink.h"

namespace tarnwick {

void emitVertexByteColor(ImmediateSink& sink, const Vec3& position, const Vec3& normal, const Color& color,
                         const Vec2& texCoord) {
    sink.normal(normal);
    sink.color(color);
    sink.texCoord(texCoord);
    // The position call comes last because it takes the normal, colour and texture coordinate set
    // just before it.
    sink.vertex(position);
}

void emitVertexFloatColor(ImmediateSink& sink, const Vec3& position, const Vec3& normal, const Vec4& color,
                          const Vec2& texCoord) {
    sink.normal(normal);
    sink.color(color);
    sink.texCoord(texCoord);
    sink.vertex(position);
}

}  // namespace tarnwick
