#include "platform/fonts/TextRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

namespace tarnwick {

namespace {

// The font engine state of the process: the FreeType library, the fontconfig
// configuration and every face opened so far. A show draws the same few
// fonts again and again, so matches and faces are kept until exit.
class FontLibrary {
public:
    static FontLibrary& instance() {
        static FontLibrary library;
        return library;
    }

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    FT_Library freetype() const { return freetype_; }

    // FreeType faces and the match cache are not safe for two threads at
    // once, and a show may be loaded on one thread while another plays.
    std::mutex& mutex() { return mutex_; }

    // The installed face that best matches, or null when nothing usable is
    // installed.
    FT_Face match(std::string_view family, bool bold, bool italic) {
        auto key = std::make_tuple(std::string(family), bold, italic);
        auto known = matches_.find(key);
        if (known != matches_.end()) return known->second;
        FT_Face face = findFace(std::get<0>(key), bold, italic);
        matches_.emplace(std::move(key), face);
        return face;
    }

private:
    FontLibrary() {
        if (FT_Init_FreeType(&freetype_) != 0) freetype_ = nullptr;
        config_ = FcInitLoadConfigAndFonts();
    }

    ~FontLibrary() {
        for (auto& [file, face] : faces_) {
            if (face) FT_Done_Face(face);
        }
        if (freetype_) FT_Done_FreeType(freetype_);
        if (config_) FcConfigDestroy(config_);
    }

    FT_Face findFace(const std::string& family, bool bold, bool italic) {
        if (!freetype_ || !config_) return nullptr;
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return nullptr;
        if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(config_, pattern, &result);
        FT_Face face = nullptr;
        FcChar8* file = nullptr;
        if (found && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
            int index = 0;
            FcPatternGetInteger(found, FC_INDEX, 0, &index);
            face = open(reinterpret_cast<const char*>(file), index);
        }
        if (found) FcPatternDestroy(found);
        FcPatternDestroy(pattern);
        return face;
    }

    FT_Face open(const std::string& path, int index) {
        auto key = std::make_pair(path, index);
        auto known = faces_.find(key);
        if (known != faces_.end()) return known->second;
        FT_Face face = nullptr;
        if (FT_New_Face(freetype_, path.c_str(), index, &face) != 0) {
            face = nullptr;
        } else if (!FT_IS_SCALABLE(face)) {
            // Sizes are arbitrary here; a bitmap-only face cannot serve them.
            FT_Done_Face(face);
            face = nullptr;
        } else {
            FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        }
        faces_.emplace(std::move(key), face);
        return face;
    }

    std::mutex mutex_;
    FT_Library freetype_ = nullptr;
    FcConfig* config_ = nullptr;
    std::map<std::tuple<std::string, bool, bool>, FT_Face> matches_;
    std::map<std::pair<std::string, int>, FT_Face> faces_;
};

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Decodes one code point at text[i] and moves i past it. A malformed
// sequence yields the replacement character and skips one byte, so decoding
// always advances.
char32_t nextCodePoint(std::string_view text, size_t& i) {
    auto lead = uint8_t(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    }
    bool valid = length != 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
        auto next = uint8_t(text[i + k]);
        valid = (next & 0xC0) == 0x80;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not text.
    if (!valid || codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++i;
        return REPLACEMENT_CHARACTER;
    }
    i += length;
    return codePoint;
}

int32_t floorPixel(FT_Pos v) { return int32_t(std::clamp<FT_Pos>(v >> 6, INT32_MIN, INT32_MAX)); }
int32_t ceilPixel(FT_Pos v) { return int32_t(std::clamp<FT_Pos>((v + 63) >> 6, INT32_MIN, INT32_MAX)); }
int32_t roundPixel(FT_Pos v) { return int32_t(std::clamp<FT_Pos>((v + 32) >> 6, INT32_MIN, INT32_MAX)); }

// Fills a bar (underline or strikeout) with full coverage; coordinates are
// 26.6 with y pointing down, the thickness at least one pixel.
void fillBar(std::vector<uint8_t>& coverage, const TextCanvas& canvas, FT_Pos left, FT_Pos right, FT_Pos top,
             FT_Pos thickness) {
    int32_t x0 = std::max(roundPixel(left), 0);
    int32_t x1 = std::min(roundPixel(right), canvas.width);
    int32_t y0 = roundPixel(top);
    int32_t y1 = std::min(int64_t(y0) + std::max(roundPixel(thickness), 1), int64_t(canvas.height));
    y0 = std::max(y0, 0);
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) coverage[size_t(y) * size_t(canvas.width) + size_t(x)] = 255;
    }
}

// Renders the glyph outline, already placed in canvas pixels with y pointing
// up from the canvas bottom, into the coverage of the part that is visible.
// Each glyph is rendered on its own and merged by maximum, so neighbours that
// overlap keep each other's coverage.
void renderOutline(FT_Library library, FT_Outline& outline, bool antiAliased, std::vector<uint8_t>& coverage,
                   const TextCanvas& canvas, std::vector<uint8_t>& scratch) {
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    int32_t x0 = std::clamp(floorPixel(box.xMin), 0, canvas.width);
    int32_t x1 = std::clamp(ceilPixel(box.xMax), 0, canvas.width);
    int32_t y0 = std::clamp(floorPixel(box.yMin), 0, canvas.height);
    int32_t y1 = std::clamp(ceilPixel(box.yMax), 0, canvas.height);
    if (x0 >= x1 || y0 >= y1) return;
    FT_Outline_Translate(&outline, -FT_Pos(x0) * 64, -FT_Pos(y0) * 64);

    int32_t width = x1 - x0;
    int32_t rows = y1 - y0;
    int32_t pitch = antiAliased ? width : (width + 7) / 8;
    scratch.assign(size_t(pitch) * size_t(rows), 0);
    FT_Bitmap target{};
    target.rows = unsigned(rows);
    target.width = unsigned(width);
    target.pitch = pitch;
    target.buffer = scratch.data();
    target.num_grays = 256;
    target.pixel_mode = antiAliased ? FT_PIXEL_MODE_GRAY : FT_PIXEL_MODE_MONO;
    if (FT_Outline_Get_Bitmap(library, &outline, &target) != 0) return;

    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* source = scratch.data() + size_t(r) * size_t(pitch);
        // Bitmap row 0 is the top of the rendered box, y1 - 1 in y-up pixels.
        uint8_t* row = coverage.data() + size_t(canvas.height - y1 + r) * size_t(canvas.width) + size_t(x0);
        for (int32_t c = 0; c < width; ++c) {
            uint8_t value = antiAliased ? source[c] : ((source[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0);
            row[c] = std::max(row[c], value);
        }
    }
}

}  // namespace

std::vector<uint8_t> rasterizeText(const TextRequest& request, const TextCanvas& canvas) {
    std::vector<uint8_t> coverage;
    if (canvas.width <= 0 || canvas.height <= 0) return coverage;
    coverage.assign(size_t(canvas.width) * size_t(canvas.height), 0);
    if (request.text.empty() || !(request.pixelSize > 0.0f) || !(request.pixelSize <= MAX_TEXT_PIXEL_SIZE)) {
        return coverage;
    }

    bool bold = (request.style & TEXT_BOLD) != 0;
    bool italic = (request.style & TEXT_ITALIC) != 0;
    FontLibrary& library = FontLibrary::instance();
    std::lock_guard lock(library.mutex());
    FT_Face face = library.match(request.family, bold, italic);
    if (!face) return coverage;
    // At 72 dots per inch one point is one pixel.
    auto size = FT_F26Dot6(std::lround(double(request.pixelSize) * 64.0));
    if (FT_Set_Char_Size(face, 0, size, 72, 72) != 0) return coverage;

    FT_Fixed yScale = face->size->metrics.y_scale;
    FT_Pos ascender = FT_MulFix(face->ascender, yScale);
    FT_Pos lineHeight = FT_MulFix(face->height, yScale);
    // Styles the matched face lacks are simulated on the outlines, as a
    // system font renderer does for a family without a bold or italic face.
    bool emboldened = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    bool slanted = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    FT_Pos boldStrength = FT_MulFix(face->units_per_EM, yScale) / 24;
    // A shear of about 12 degrees.
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};

    FT_Pos underlinePosition = FT_MulFix(face->underline_position, yScale);
    FT_Pos underlineThickness = FT_MulFix(face->underline_thickness, yScale);
    FT_Pos strikeoutTop = FT_MulFix(face->units_per_EM, yScale) * 3 / 10;
    FT_Pos strikeoutThickness = underlineThickness;
    if (auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        strikeoutTop = FT_MulFix(os2->yStrikeoutPosition, yScale);
        strikeoutThickness = FT_MulFix(os2->yStrikeoutSize, yScale);
    }

    FT_Int32 loadFlags = FT_LOAD_NO_BITMAP;
    if (!request.gridFit) {
        loadFlags |= FT_LOAD_NO_HINTING;
    } else {
        loadFlags |= request.antiAliased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    }

    // Pen and baseline in 26.6 canvas coordinates, y pointing down.
    FT_Pos lineStart = FT_Pos(canvas.originX) * 64;
    FT_Pos penX = lineStart;
    FT_Pos baseline = FT_Pos(canvas.originY) * 64 + ascender;
    auto finishLine = [&] {
        if (penX <= lineStart) return;
        if (request.style & TEXT_UNDERLINE) {
            fillBar(coverage, canvas, lineStart, penX, baseline - underlinePosition - underlineThickness / 2,
                    underlineThickness);
        }
        if (request.style & TEXT_STRIKEOUT) {
            fillBar(coverage, canvas, lineStart, penX, baseline - strikeoutTop, strikeoutThickness);
        }
    };

    std::vector<uint8_t> scratch;
    for (size_t i = 0; i < request.text.size();) {
        char32_t codePoint = nextCodePoint(request.text, i);
        if (codePoint == U'\r') continue;
        if (codePoint == U'\n') {
            finishLine();
            penX = lineStart;
            baseline += lineHeight;
            continue;
        }
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, FT_ULong(codePoint)), loadFlags) != 0) continue;
        FT_GlyphSlot glyph = face->glyph;
        FT_Pos advance = glyph->advance.x;
        if (glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline& outline = glyph->outline;
            if (slanted) FT_Outline_Transform(&outline, &shear);
            if (emboldened) {
                FT_Outline_EmboldenXY(&outline, boldStrength, boldStrength);
                advance += boldStrength;
            }
            FT_Outline_Translate(&outline, penX, FT_Pos(canvas.height) * 64 - baseline);
            renderOutline(library.freetype(), outline, request.antiAliased, coverage, canvas, scratch);
        }
        penX += advance;
    }
    finishLine();
    return coverage;
}

std::string matchedFontFamily(std::string_view family, int32_t style) {
    FontLibrary& library = FontLibrary::instance();
    std::lock_guard lock(library.mutex());
    FT_Face face = library.match(family, (style & TEXT_BOLD) != 0, (style & TEXT_ITALIC) != 0);
    return face && face->family_name ? std::string(face->family_name) : std::string();
}

}  // namespace tarnwick
