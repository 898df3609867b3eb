#include "render/RenderContext.h"

#include <cassert>

namespace tarnwick {

namespace {

thread_local RenderContext* currentContext = nullptr;

}  // namespace

RenderContext::RenderContext(GlContext& gl, TextureSize screenSize) : glContext(gl), screenSize(screenSize) {
    makeCurrent();
}

RenderContext::~RenderContext() {
    if (currentContext == this) currentContext = nullptr;
}

RenderContext& RenderContext::current() {
    assert(currentContext && "no render context is current on this thread");
    return *currentContext;
}

bool RenderContext::hasCurrent() { return currentContext != nullptr; }

void RenderContext::makeCurrent() { currentContext = this; }

}  // namespace tarnwick
