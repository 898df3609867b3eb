/*
 * Reads the driver's renderer, version, GLSL version and extension strings into a GlDriverReport
 * and decides whether fixed-function calls are available. It checks that report against the show's
 * minimums (OpenGL 2.1, a compatibility profile, GLSL 1.20 and GL_EXT_framebuffer_object) and
 * returns readable lines for whatever falls short. describeMissing joins those lines into one
 * message, and isSoftwareRasteriser spots renderers known to draw on the CPU.
 */
#include "platform/gl/GlRequirements.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace tarnwick {

namespace {

struct Version {
    int major = 0;
    int minor = 0;
    // Compares the major number first, so 3.0 counts as at least 2.1.
    bool atLeast(int wantedMajor, int wantedMinor) const {
        return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
    }
};

// The leading "major.minor" of a version string; 0.0 when there is none.
// GLSL's minor number has two digits ("1.20", "4.50"), GL's one.
Version leadingVersion(const std::string& text, bool twoDigitMinor) {
    Version version;
    int minor = 0;
    // Both numbers must parse. "OpenGL ES" or an empty string gives 0.0, which fails every atLeast
    // check.
    if (std::sscanf(text.c_str(), "%d.%d", &version.major, &minor) != 2) return {};
    // A one-digit GLSL minor is scaled up, so "4.5" reads as 4.50. "1.20" parses as 20 and stays
    // 20.
    version.minor = twoDigitMinor && minor < 10 ? minor * 10 : minor;
    return version;
}

// Lets an empty string read as "nothing" in a message, as in "GLSL 1.20 (it offers nothing)".
std::string asText(const std::string& reported) { return reported.empty() ? "nothing" : reported; }

const char* text(const GlFunctions& gl, GLenum name) {
    const auto* value = reinterpret_cast<const char*>(gl.GetString(name));
    // A null string becomes "" so the std::string fields can take it.
    return value ? value : "";
}

}  // namespace

GlDriverReport reportDriver(const GlFunctions& gl) {
    GlDriverReport report;
    report.renderer = text(gl, GL_RENDERER);
    report.version = text(gl, GL_VERSION);
    report.shadingLanguageVersion = text(gl, GL_SHADING_LANGUAGE_VERSION);
    report.extensions = text(gl, GL_EXTENSIONS);
    Version version = leadingVersion(report.version, false);
    // GL_CONTEXT_PROFILE_MASK is only asked for from 3.2 on. At 3.1 the GL_ARB_compatibility
    // extension decides instead, and below 3.1 the field keeps the value the report was made with.
    if (version.atLeast(3, 2)) {
        GLint profile = 0;
        gl.GetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        report.fixedFunction = (profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
    } else if (version.atLeast(3, 1)) {
        report.fixedFunction = extensionListContains(report.extensions, "GL_ARB_compatibility");
    }
    return report;
}

std::vector<std::string> missingRequirements(const GlDriverReport& report) {
    std::vector<std::string> missing;
    // Example: "2.0 Mesa" parses as 2.0, which is below 2.1, so the OpenGL line is added.
    if (!leadingVersion(report.version, false).atLeast(2, 1)) {
        missing.push_back("OpenGL 2.1 (it offers " + asText(report.version) + ")");
    }
    if (!report.fixedFunction) missing.push_back("a compatibility profile (it offers a core profile only)");
    if (!leadingVersion(report.shadingLanguageVersion, true).atLeast(1, 20)) {
        missing.push_back("GLSL 1.20 (it offers " + asText(report.shadingLanguageVersion) + ")");
    }
    // The extension is matched as a whole word.
    if (!extensionListContains(report.extensions, "GL_EXT_framebuffer_object")) {
        missing.push_back("GL_EXT_framebuffer_object");
    }
    return missing;
}

bool isSoftwareRasteriser(std::string_view renderer) {
    std::string name(renderer);
    // Lower-cases a copy for matching. Passing unsigned char to tolower keeps bytes above 127
    // valid as arguments.
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    constexpr std::string_view SOFTWARE[] = {"llvmpipe", "softpipe",    "lavapipe",           "swrast",
                                             "software rasterizer", "swiftshader", "basic render driver"};
    // Matches substrings, so "llvmpipe (LLVM 15.0, 256 bits)" counts as software.
    return std::ranges::any_of(SOFTWARE, [&](std::string_view word) { return name.find(word) != std::string::npos; });
}

std::string describeMissing(const GlDriverReport& report, const std::vector<std::string>& missing) {
    std::string message = "the OpenGL driver (" + asText(report.renderer) + ") lacks what the show needs: ";
    // Joins with ", ", for example two entries give "...needs: A, B". With no entries the message
    // ends at the colon.
    for (size_t i = 0; i < missing.size(); ++i) message += (i > 0 ? ", " : "") + missing[i];
    return message;
}

}  // namespace tarnwick
