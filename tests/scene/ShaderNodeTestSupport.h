// What the scene node tests share: a flat quad leaf, a straight test spline,
// a frame drawn through both passes and read back as covered pixels, and a
// counter of texture uploads wrapped around the real entry points.
#pragma once

#include "base/Vec.h"
#include "platform/gl/GlContext.h"
#include "scene/SceneOperator.h"
#include "spline/SplineOperator.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

namespace tarnwick::test {

// Draws, in the drawing pass only, one white quad facing +z with corners
// (left, bottom) to (right, top) at z = 0.
class QuadLeaf final : public SceneOperator {
public:
    TARNWICK_OPERATOR(-101, QuadLeaf)

    QuadLeaf(float left, float bottom, float right, float top) : l_(left), b_(bottom), r_(right), t_(top) {}

    void compute() override {}
    void draw(ScenePass& pass) override {
        if (pass.pass == 0) return;
        glColor4f(1, 1, 1, 1);
        glNormal3f(0, 0, 1);
        glBegin(GL_QUADS);
        glVertex3f(l_, b_, 0);
        glVertex3f(r_, b_, 0);
        glVertex3f(r_, t_, 0);
        glVertex3f(l_, t_, 0);
        glEnd();
    }

private:
    float l_, b_, r_, t_;
};

// P(t) = (0, t, 0).
class StraightSpline final : public SplineOperator {
public:
    TARNWICK_OPERATOR(-102, StraightSpline)
    Vec3 evaluate(float t) override { return {0, t, 0}; }
};

// Which pixels of a width x height frame hold anything but black.
struct Coverage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<bool> covered;  // bottom row first

    bool at(int32_t x, int32_t y) const { return covered[size_t(y) * size_t(width) + size_t(x)]; }
    int32_t count() const {
        int32_t n = 0;
        for (bool c : covered) n += c;
        return n;
    }
    // First and last covered column and row; -1 when nothing is covered.
    struct Span {
        int32_t first = -1, last = -1;
        bool operator==(const Span&) const = default;
    };
    Span columns() const { return span(true); }
    Span rows() const { return span(false); }

private:
    Span span(bool alongX) const {
        Span s;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                if (!at(x, y)) continue;
                int32_t v = alongX ? x : y;
                if (s.first < 0 || v < s.first) s.first = v;
                if (v > s.last) s.last = v;
            }
        return s;
    }
};

inline Coverage readCoverage(int32_t width, int32_t height) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Coverage coverage{width, height, std::vector<bool>(size_t(width) * size_t(height))};
    for (size_t i = 0; i < coverage.covered.size(); ++i)
        coverage.covered[i] = rgba[4 * i] > 0 || rgba[4 * i + 1] > 0 || rgba[4 * i + 2] > 0;
    return coverage;
}

// Clears to black, walks the scene's lighting then drawing pass under the
// current matrices and reads the frame back.
inline Coverage drawScene(SceneOperator& root, int32_t width, int32_t height) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (root.isDirty()) root.execute();
    ScenePass pass;
    root.draw(pass);
    pass.pass = 1;
    root.draw(pass);
    return readCoverage(width, height);
}

inline void loadOrtho(double left, double right, double bottom, double top) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, right, bottom, top, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Counts glTexImage2D and gluBuild2DMipmaps calls through the current
// context's table while it lives; the calls still reach the driver.
class UploadCounter {
public:
    UploadCounter() : gl_(GlContext::current().gl) {
        saved_ = gl_;
        realTexImage() = gl_.TexImage2D;
        realMipmaps() = gl_.Build2DMipmaps;
        count() = 0;
        gl_.TexImage2D = [](GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                            GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
            ++count();
            realTexImage()(target, level, internalFormat, width, height, border, format, type, pixels);
        };
        gl_.Build2DMipmaps = [](GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                                GLenum type, const void* data) {
            ++count();
            return realMipmaps()(target, internalFormat, width, height, format, type, data);
        };
    }
    ~UploadCounter() { gl_ = saved_; }
    UploadCounter(const UploadCounter&) = delete;
    UploadCounter& operator=(const UploadCounter&) = delete;

    int32_t uploads() const { return count(); }

private:
    using TexImage = decltype(GlFunctions::TexImage2D);
    using Mipmaps = decltype(GlFunctions::Build2DMipmaps);
    static TexImage& realTexImage() {
        static TexImage f = nullptr;
        return f;
    }
    static Mipmaps& realMipmaps() {
        static Mipmaps f = nullptr;
        return f;
    }
    static int32_t& count() {
        static int32_t n = 0;
        return n;
    }

    GlFunctions& gl_;
    GlFunctions saved_;
};

}  // namespace tarnwick::test
