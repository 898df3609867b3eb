/*
 * Writes a plain-text summary of a decoded show: stream size, length, each section's operators
 * counted by family with its images and meshes listed, then tracks with their clips and the
 * settings receivers. count walks a section's tree into a Tally, describeSection formats one
 * tally, and describeShow puts the sections, tracks and settings together in that order.
 */
#include "authoring/ShowInfo.h"

#include "authoring/SourceNumbers.h"

#include <algorithm>
#include <array>

namespace tarnwick {

namespace {

// In the order the setup dialog hands them out.
constexpr const char* SETTING_NAMES[] = {"multisampling", "aspect ratio", "linear filtering", "quality",
                                         "vertex textures"};

// byFamily holds one slot for each family value from 0 through Render, indexed by that value.
constexpr size_t FAMILY_COUNT = size_t(OperatorFamily::Render) + 1;

struct Tally {
    std::array<int32_t, FAMILY_COUNT> byFamily{};
    int32_t total = 0;
    std::vector<std::string> images;
    std::vector<std::string> models;
};

std::string operatorLabel(const OperatorNode& node) {
    std::string label(node.type->name);
    if (!node.name.empty()) label += " '" + node.name + "'";
    if (node.pos.line > 0) label += " (line " + std::to_string(node.pos.line) + ")";
    return label;
}

// Width and height from the PNG header, when it is one.
std::string pngSize(const std::vector<uint8_t>& png) {
    // Width and height sit big-endian at bytes 16 and 20, after the 8-byte signature and IHDR's
    // length and type, so fewer than 24 bytes cannot hold them.
    if (png.size() < 24) return "not a PNG";
    auto be32 = [&](size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
    };
    return std::to_string(be32(16)) + " x " + std::to_string(be32(20));
}

void count(const OperatorNode& node, Tally& tally) {
    ++tally.byFamily[size_t(node.type->family)];
    ++tally.total;
    for (const FieldValue& field : node.fields) {
        if (const auto* image = std::get_if<PngImage>(&field.content)) {
            tally.images.push_back(operatorLabel(node) + ": " + pngSize(image->bytes) + " pixels, " +
                                   std::to_string(image->bytes.size()) + " bytes");
        } else if (const auto* mesh = std::get_if<MeshRecord>(&field.content)) {
            // Positions are stored as three words each, so the word count divided by 3 gives
            // positions.
            tally.models.push_back(operatorLabel(node) + ": " + std::to_string(mesh->positions.size() / 3) +
                                   " positions, " + std::to_string(mesh->faces.size()) + " faces, " +
                                   std::to_string(mesh->objects.size()) + " objects");
        }
    }
    for (const OperatorNode& child : node.children) count(child, tally);
}

// Fixed-point time units formatted as seconds.
std::string seconds(int32_t units) { return formatFixed(units) + " s"; }

void describeSection(const SectionModel& section, const char* title, std::string& text) {
    Tally tally;
    for (const OperatorNode& root : section.roots) count(root, tally);
    text += std::string(title) + ": " + std::to_string(tally.total) + " operators";
    std::string families;
    for (size_t family = 0; family < FAMILY_COUNT; ++family) {
        if (tally.byFamily[family] == 0) continue;
        families += (families.empty() ? "" : ", ") + std::to_string(tally.byFamily[family]) + " " +
                    std::string(familyName(OperatorFamily(family)));
    }
    // Families appear in enum order and those with no operators are skipped; a section with none
    // gets no parentheses.
    text += families.empty() ? "\n" : " (" + families + ")\n";
    text += "  images: " + std::to_string(tally.images.size()) + "\n";
    for (const std::string& image : tally.images) text += "    " + image + "\n";
    text += "  models: " + std::to_string(tally.models.size()) + "\n";
    for (const std::string& model : tally.models) text += "    " + model + "\n";
}

}  // namespace

// The length reported is the latest clip end, not the stored length; a show with no clips gives 0.
int32_t lastClipEnd(const ShowModel& show) {
    int32_t end = 0;
    for (const TrackRecord& track : show.tracks) {
        for (const ClipRecord& clip : track.clips) end = std::max(end, clip.end);
    }
    return end;
}

std::string describeShow(const ShowModel& show, size_t streamBytes) {
    std::string text = "stream: " + std::to_string(streamBytes) + " bytes\n";
    text += "length: " + seconds(lastClipEnd(show)) + " (the end of the last clip)\n";
    describeSection(show.main, "main section", text);
    if (show.loader) describeSection(*show.loader, "loader section", text);
    text += "tracks: " + std::to_string(show.tracks.size()) + "\n";
    for (size_t t = 0; t < show.tracks.size(); ++t) {
        text += "  track " + std::to_string(t + 1) + ":\n";
        for (const ClipRecord& clip : show.tracks[t].clips) {
            text += "    " + referenceText(clip.op) + " from " + seconds(clip.start) + " to " + seconds(clip.end);
            if (clip.localOffset != 0) text += ", offset " + seconds(clip.localOffset);
            // Offset and scale are printed only when they differ from 0 and 1024, so a plain clip
            // stays one short line.
            if (clip.timeScale != 1024) text += ", scale " + formatFixed(clip.timeScale);
            text += "\n";
        }
    }
    text += "settings receivers: " + std::to_string(show.settings.size()) + "\n";
    for (size_t i = 0; i < show.settings.size(); ++i) {
        // Receivers past the five known setting names are listed as ignored.
        text += "  " + std::string(i < std::size(SETTING_NAMES) ? SETTING_NAMES[i] : "(ignored)") + ": " +
                referenceText(show.settings[i]) + "\n";
    }
    return text;
}

}  // namespace tarnwick
