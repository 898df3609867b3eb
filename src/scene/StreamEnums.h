// How scene nodes hand GL the enumerants a stream stores (blend factors,
// compare functions, fog and texture-generation modes, wrap modes).
#pragma once

#include "platform/gl/GlFunctions.h"

namespace tarnwick {

// GL rejects an invalid enumerant and keeps its error flag raised until
// someone asks; the show never asks, so the flag is taken down right after
// the calls that took stream values. A driver may hold one flag per kind of
// error, hence the loop; the bound guards against a lost context, where
// glGetError keeps answering.
inline void dropRejectedEnumErrors(const GlFunctions& gl) {
    for (int flags = 0; flags < 8 && gl.GetError() != GL_NO_ERROR; ++flags) {
    }
}

}  // namespace tarnwick
