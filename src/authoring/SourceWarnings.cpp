/*
 * Finds source that compiles but is likely to show nothing, or something other than it says, and
 * returns each finding as a warning Error at its source position. findWarnings runs a Checker over
 * the loader and main operator trees, then over the timeline's clips, then over how tracks render
 * into a RenderTarget. findClipsPastMusic is a separate pass that needs the music's length. For
 * each operator, node checks the children against the declared input slots, zero-size or
 * too-coarse geometry, physics and instancer nesting, animated curves, and Text fonts and
 * overflow, then recurses into the children. Warnings accumulate in the public warnings vector in
 * the order they are found.
 */
#include "authoring/SourceWarnings.h"

#include "authoring/BeatRepeats.h"
#include "authoring/SourceNumbers.h"
#include "authoring/SourceVocabulary.h"
#include "platform/fonts/TextRasterizer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace tarnwick {

namespace {

// The slot that input number index falls in, or null beyond the last.
const InputSlot* slotFor(std::span<const InputSlot> slots, size_t index) {
    // Slots are consumed in order. With slot counts 1 and 2, index 0 falls in the first slot and
    // index 2 in the second, and index 3 has no slot. A MANY_INPUTS slot takes every remaining
    // index.
    for (const InputSlot& slot : slots) {
        if (slot.count == MANY_INPUTS || index < size_t(slot.count)) return &slot;
        index -= size_t(slot.count);
    }
    return nullptr;
}

// Only called where slotFor found no slot, which cannot happen once a MANY_INPUTS slot is reached,
// so only fixed counts are summed.
std::string inputCount(std::span<const InputSlot> slots) {
    size_t total = 0;
    for (const InputSlot& slot : slots) total += size_t(slot.count);
    if (total == 0) return "no inputs";
    return total == 1 ? "1 input" : std::to_string(total) + " inputs";
}

std::string article(std::string_view noun) {
    // Chooses "an" only for nouns that start with a lower-case vowel letter. The noun must not be
    // empty, since front() is read.
    return std::string(std::string_view("aeiou").find(noun.front()) == std::string_view::npos ? "a " : "an ") +
           std::string(noun);
}

// ASCII lower-casing, so font family names can be compared without regard to case.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

const FieldValue* field(const OperatorNode& node, std::string_view name) {
    // The loop is bounded by both the payload and the fields, so a name past the end of either
    // gives null. When two fields share a name, the first one wins.
    for (size_t i = 0; i < node.type->payload.size() && i < node.fields.size(); ++i) {
        if (node.type->payload[i].name == name) return &node.fields[i];
    }
    return nullptr;
}

// A constant integer parameter's components; an omitted one counts as the
// zero every Text parameter starts at. Nothing for curves and links.
std::optional<std::vector<int32_t>> constantOf(const FieldValue* value, size_t components) {
    const auto* parameter = value ? std::get_if<ParameterValue>(&value->content) : nullptr;
    // Absent fields and raw fields that are not parameters give nothing.
    if (!parameter) return std::nullopt;
    if (parameter->tag == CONSTANT_TAG) return parameter->constant;
    if (parameter->tag == ANIMATED_TAG || parameter->tag == LINKED_TAG) return std::nullopt;
    // Keep and any other tag fall through to zeros of the given count. An omitted position gives
    // (0, 0).
    return std::vector<int32_t>(components, 0);
}

class Checker {
public:
    // Both references must outlive the Checker. The two entry functions keep it local to their
    // call.
    Checker(const ShowModel& show, const std::string& fileName) : show_(show), fileName_(fileName) {}

    void operators(const std::vector<OperatorNode>& roots) {
        for (const OperatorNode& root : roots) node(root);
    }

    // A render clip draws into the target current when its turn comes; in
    // a track before every RenderTarget clip of its time that is the
    // target the previous frame ended with.
    void targets(const ShowModel& show) {
        // Slot 0 stays null and resolve rejects index 0, so operators are numbered from 1 in
        // depth-first pre-order. Only the main section is numbered.
        std::vector<const OperatorNode*> table(1, nullptr);
        std::unordered_map<std::string, const OperatorNode*> names;
        for (const OperatorNode& root : show.main.roots) number(root, table, names);
        auto resolve = [&](const Reference& reference) -> const OperatorNode* {
            // A reference by name is looked up by that name. One that matches nothing resolves to
            // null, and its clip is skipped.
            if (!reference.name.empty()) {
                auto found = names.find(reference.name);
                return found == names.end() ? nullptr : found->second;
            }
            return reference.index > 0 && size_t(reference.index) < table.size() ? table[size_t(reference.index)]
                                                                                  : nullptr;
        };
        auto isTarget = [&](const ClipRecord& clip) {
            const OperatorNode* op = resolve(clip.op);
            return op && op->type->name == "RenderTarget";
        };
        bool anyTarget = false;
        for (const TrackRecord& track : show.tracks) {
            anyTarget = anyTarget || std::any_of(track.clips.begin(), track.clips.end(), isTarget);
        }
        // Shows with no RenderTarget clip in any track are not checked.
        if (!anyTarget) return;
        for (size_t t = 0; t < show.tracks.size(); ++t) {
            for (const ClipRecord& clip : show.tracks[t].clips) {
                const OperatorNode* op = resolve(clip.op);
                // Unresolved references, non-render operators and RenderTarget clips themselves
                // are skipped.
                if (!op || op->type->family != OperatorFamily::Render || op->type->name == "RenderTarget") continue;
                bool targeted = false;
                // Only earlier tracks count, and a RenderTarget clip counts only if its time span
                // overlaps this clip's with strict bounds. A target clip from 0 to 10 does not
                // cover a render clip from 10 to 20, so that clip warns.
                for (size_t before = 0; before < t && !targeted; ++before) {
                    for (const ClipRecord& other : show.tracks[before].clips) {
                        targeted = targeted || (isTarget(other) && other.start < clip.end && clip.start < other.end);
                    }
                }
                if (!targeted) {
                    warn(clip.pos, "this " + std::string(op->type->name) +
                                       " clip comes in a track before any RenderTarget clip of its time, so it "
                                       "draws into whatever target the frame before ended with; put it in a "
                                       "track after a RenderTarget clip");
                }
            }
        }
    }

    static void number(const OperatorNode& op, std::vector<const OperatorNode*>& table,
                       std::unordered_map<std::string, const OperatorNode*>& names) {
        table.push_back(&op);
        // emplace keeps the first operator under a repeated name.
        if (!op.name.empty()) names.emplace(op.name, &op);
        for (const OperatorNode& child : op.children) number(child, table, names);
    }

    void clips(const std::vector<TrackRecord>& tracks) {
        for (const TrackRecord& track : tracks) {
            for (const ClipRecord& clip : track.clips) {
                // A clip from 5 s to 3 s warns. Equal start and end does not.
                if (clip.end < clip.start) {
                    warn(clip.pos, "the clip ends at " + formatFixed(clip.end) + " s, before it starts at " +
                                       formatFixed(clip.start) + " s, so it never shows");
                }
                if (clip.timeScale == 0) warn(clip.pos, "the clip's time scale is 0, which stops its local time");
            }
        }
    }

    void clipsPastMusic(const std::vector<TrackRecord>& tracks, double musicSeconds) {
        for (size_t t = 0; t < tracks.size(); ++t) {
            for (const ClipRecord& clip : tracks[t].clips) {
                // Clip starts are in 1/1024 s, so 46080 is 45 s. With 45 s of music, a clip
                // starting at 46080 warns and one starting at 46079 does not.
                if (double(clip.start) / 1024.0 < musicSeconds) continue;
                // Track numbers in the message count from 1.
                warn(clip.pos, "the clip of " + referenceText(clip.op) + " on track " + std::to_string(t + 1) +
                                   " starts at " + formatFixed(clip.start) + " s, at or after the end of the music (" +
                                   formatSeconds(musicSeconds) + " s): the player stops before it");
            }
        }
    }

    // Filled by warn in the order the checks run. Both entry functions return it.
    std::vector<Error> warnings;

private:
    // Music length is shown to three decimals, so 45 prints as 45.000.
    static std::string formatSeconds(double seconds) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", seconds);
        return text;
    }

    void warn(SourcePos pos, std::string message) {
        // A decoded stream has no positions: its warnings lie in the file.
        ErrorPlace place = pos.line > 0
                               ? ErrorPlace::inText(sourceFileOf(show_, pos, fileName_), pos.line, pos.column)
                               : ErrorPlace::inFile(fileName_);
        warnings.push_back(Error{ErrorKind::Warning, std::move(place), std::move(message)});
    }

    // Each operator's checks run before its children's, so a parent's warnings come before those
    // of its descendants.
    void node(const OperatorNode& op) {
        inputs(op);
        emptyPicture(op);
        if (op.type->name == "SceneApplyPhysics") appliedPhysics(op);
        // Only the Instancer's first input is searched as its scene.
        if (op.type->name == "Instancer" && !op.children.empty()) instancedScene(op.children[0]);
        for (size_t i = 0; i < op.fields.size(); ++i) {
            if (const auto* parameter = std::get_if<ParameterValue>(&op.fields[i].content)) {
                // The parameter's name comes from the payload entry at the same index.
                if (parameter->tag == ANIMATED_TAG) curves(op, op.type->payload[i].name, *parameter);
            }
        }
        if (op.type->name == "Text") text(op);
        for (const OperatorNode& child : op.children) node(child);
    }

    void inputs(const OperatorNode& op) {
        // Classes that declare no inputs are not checked.
        if (!op.type->inputsDeclared) return;
        const std::string className(op.type->name);
        for (size_t i = 0; i < op.children.size(); ++i) {
            const OperatorNode& child = op.children[i];
            const InputSlot* slot = slotFor(op.type->inputs, i);
            const std::string childName(child.type->name);
            // A child past every slot is reported, and so is a child whose family differs from its
            // slot's. Input numbers in messages count from 1.
            if (!slot) {
                warn(child.pos, className + " reads " + inputCount(op.type->inputs) + "; this " + childName +
                                    " is input " + std::to_string(i + 1) + ", which it ignores");
            } else if (child.type->family != slot->family) {
                warn(child.pos, className + " reads " + article(familyName(slot->family)) + " as input " +
                                    std::to_string(i + 1) + ", not " + article(familyName(child.type->family)) +
                                    " (" + childName + "), which it ignores");
            }
        }
    }

    void curves(const OperatorNode& op, std::string_view name, const ParameterValue& value) {
        for (const CurveRecord& curve : value.curves) {
            // An empty curve warns once and skips the order and grid checks, which need keys.
            if (curve.keys.empty()) {
                warn(curve.pos, std::string(op.type->name) + " " + std::string(name) +
                                    ": the curve has no keys, so it holds 0");
                continue;
            }
            for (size_t k = 1; k < curve.keys.size(); ++k) {
                // Only the first backward pair in a curve is reported. Equal times pass.
                if (curve.keys[k].time < curve.keys[k - 1].time) {
                    warn(curve.pos, std::string(op.type->name) + " " + std::string(name) + ": key " +
                                        std::to_string(k + 1) + " at " + formatFixed(curve.keys[k].time) +
                                        " s comes after a key at " + formatFixed(curve.keys[k - 1].time) +
                                        " s; keys go in increasing time");
                    break;
                }
            }
            // Only curves with key times in seconds are checked here.
            if (!curve.inBeats && repeatsOffTheFixedGrid(curve)) offGrid(op, name, curve);
        }
    }

    // Bars and beats are written out on their grid when compiled (see
    // BeatRepeats.h); a period in seconds is taken as the fixed value it
    // rounds to, and that repeat drifts off the grid the author wrote.
    void offGrid(const OperatorNode& op, std::string_view name, const CurveRecord& curve) {
        // meant is the exact span in seconds and stored is the span in 1/1024 s. Drift per minute
        // is repeats per minute times the error per repeat, in ms. If a 0.3 s repeat is stored as
        // 307, that is 200 × (0.2998046875 − 0.3) × 1000 ≈ −39.06, shown as 39.1 ms.
        double meant = curve.exactTimes.back() - curve.exactTimes.front();
        int32_t stored = curve.keys.back().time - curve.keys.front().time;
        double driftPerMinute = 60.0 / meant * (stored / 1024.0 - meant) * 1000.0;
        char text[160];
        std::snprintf(text, sizeof text,
                      "the curve repeats every %.10g s, stored as %s s, so it drifts %.3g ms a minute", meant,
                      formatFixed(stored).c_str(), std::abs(driftPerMinute));
        warn(curve.pos, std::string(op.type->name) + " " + std::string(name) + ": " + text +
                            " off that grid; write its key times in bars and beats to keep the repeat in time");
    }

    void text(const OperatorNode& op) {
        // Nothing is checked unless fontFamily holds a string. A style that is absent, kept,
        // animated or linked counts as 0.
        const FieldValue* familyField = field(op, "fontFamily");
        const auto* family = familyField ? std::get_if<std::string>(&familyField->content) : nullptr;
        std::optional<std::vector<int32_t>> style = constantOf(field(op, "style"), 1);
        if (!family) return;
        const int32_t styleBits = style ? (*style)[0] : 0;
        std::string matched = matchedFontFamily(*family, styleBits);
        // An empty match means no font at all could be found.
        if (matched.empty()) {
            warn(familyField->pos, "no font is installed to draw the text in");
            return;
        }
        // An empty family is not compared. Otherwise names compare ignoring ASCII case, so serif
        // matches Serif.
        if (!family->empty() && lower(matched) != lower(*family)) {
            warn(familyField->pos, "the font family " + quotedName(*family) + " is not installed; fontconfig picked " +
                                       quotedName(matched) + " instead");
        }
        overflow(op, *family, styleBits);
    }

    // Only where the canvas size is known from the source: a Canvas as the
    // text's first input, and constant position, size and hint.
    void overflow(const OperatorNode& op, const std::string& family, int32_t style) {
        // The canvas size is known only when a Canvas is the first input.
        if (op.children.empty() || op.children[0].type->name != "Canvas") return;
        const OperatorNode& canvas = op.children[0];
        const FieldValue* widthField = field(canvas, "width");
        const FieldValue* heightField = field(canvas, "height");
        const auto* width = widthField ? std::get_if<int32_t>(&widthField->content) : nullptr;
        const auto* height = heightField ? std::get_if<int32_t>(&heightField->content) : nullptr;
        std::optional<std::vector<int32_t>> position = constantOf(field(op, "position"), 2);
        std::optional<std::vector<int32_t>> size = constantOf(field(op, "size"), 1);
        std::optional<std::vector<int32_t>> hint = constantOf(field(op, "hint"), 1);
        const FieldValue* textField = field(op, "text");
        const auto* words = textField ? std::get_if<std::string>(&textField->content) : nullptr;
        // The check is skipped for any missing field, any animated or linked value, a non-positive
        // size, or a canvas over 2048 × 2048 pixels.
        if (!width || !height || !position || !size || !hint || !words || *width <= 0 || *height <= 0 ||
            int64_t(*width) * *height > MAX_CHECKED_PIXELS) {
            return;
        }
        // Laid out as the Text operator lays it out, on a canvas three times
        // as large with the real one in its middle, so ink outside shows.
        TextRequest request;
        request.family = family;
        request.style = style;
        // Size is in 1/256 of the canvas height, taken as points and converted at 96 pixels per 72
        // points. Size 32 on a 256-pixel-high canvas gives 32 pt, about 42.67 px.
        request.pixelSize = float(double(int64_t((*size)[0]) * *height) / 256.0 * 96.0 / 72.0);
        // The rendering hint is one above the stored hint. Stored hints 0 to 4 give 1 (aliased,
        // grid-fitted), 2 (aliased only), 3 (anti-aliased, grid-fitted), 4 (anti-aliased only) and
        // 5 (anti-aliased, grid-fitted).
        const int64_t renderingHint = int64_t((*hint)[0]) + 1;
        request.antiAliased = renderingHint != 1 && renderingHint != 2;
        request.gridFit = renderingHint == 1 || renderingHint == 3 || renderingHint == 5;
        request.text = *words;
        // Position is in 1/256 of the canvas, so x 128 on a 640-wide canvas is pixel 320.
        const int32_t originX = int32_t(int64_t((*position)[0]) * *width / 256);
        const int32_t originY = int32_t(int64_t((*position)[1]) * *height / 256);
        // The origin is shifted by one canvas width and height, which places the real canvas in
        // the middle third of each axis.
        std::vector<uint8_t> ink =
            rasterizeText(request, {3 * *width, 3 * *height, *width + originX, *height + originY});
        // An empty ink buffer skips the check.
        if (ink.empty()) return;
        for (int32_t y = 0; y < 3 * *height; ++y) {
            for (int32_t x = 0; x < 3 * *width; ++x) {
                // The ink is row-major with one byte per pixel of the tripled canvas. The first
                // inked pixel outside the middle third warns once and ends the check.
                if (ink[size_t(y) * size_t(3 * *width) + size_t(x)] == 0) continue;
                if (x >= *width && x < 2 * *width && y >= *height && y < 2 * *height) continue;
                warn(textField->pos, "the text runs off its " + std::to_string(*width) + " x " +
                                         std::to_string(*height) + " canvas");
                return;
            }
        }
    }

    // A constant vector or number written out (or kept at the class's
    // zeros) that leaves nothing to see.
    void emptyPicture(const OperatorNode& op) {
        const std::string_view name = op.type->name;
        if (name == "Camera") {
            // The zoom has two components, and a zero in either warns.
            zeroComponents(op, "zoom", 2, ZeroRule::Any, "divides the view by zero, so it draws nothing");
            zeroComponents(op, "aspect", 1, ZeroRule::Any, "makes a view of no width, so it draws nothing");
            zeroComponents(op, "fov", 1, ZeroRule::Any, "makes a view of no height, so it draws nothing");
        } else if (name == "SceneTransform" || name == "MeshTransform" || name == "EmitTransform" ||
                   name == "PhysicsTransform") {
            zeroComponents(op, "scale", 3, ZeroRule::Any,
                           "flattens what it holds along that axis (to a point along all three)");
        } else if (name == "Cube") {
            // Cube segments have three axes, each needing at least two vertices.
            tooFewVertices(op, 3, 2, "(2, 2, 2) makes a plain cube");
            zeroComponents(op, "size", 3, ZeroRule::AllButOne, "leaves the faces no area, so it draws nothing");
        } else if (name == "Plane") {
            tooFewVertices(op, 2, 2, "(2, 2) makes a plain square");
            zeroComponents(op, "size", 2, ZeroRule::Any, "leaves the faces no area, so it draws nothing");
        } else if (name == "Sphere") {
            tooFewVertices(op, 2, 2, "(32, 16) makes a round sphere");
            zeroComponents(op, "radius", 3, ZeroRule::AllButOne, "leaves the faces no area, so it draws nothing");
        } else if (name == "Cylinder") {
            std::optional<std::vector<int32_t>> segments = constantOf(field(op, "segments"), 2);
            // Only the first component, the circle's vertex count, needs 3. A kept segments value
            // reads as (0, 0) and warns.
            if (segments && (*segments)[0] < 3) {
                // The field exists here, since constantOf found a value for it.
                warn(field(op, "segments")->pos, "Cylinder segments " + vectorText(*segments, false) +
                                                     ": a circle of fewer than 3 vertices has no area, so it "
                                                     "draws nothing; (32, 2) makes a round cylinder");
            }
            zeroComponents(op, "radius", 1, ZeroRule::Any, "leaves the faces no area, so it draws nothing");
        }
    }

    enum class ZeroRule { Any, AllButOne };

    void zeroComponents(const OperatorNode& op, std::string_view name, size_t count, ZeroRule rule,
                        std::string_view effect) {
        const FieldValue* value = field(op, name);
        std::optional<std::vector<int32_t>> constant = constantOf(value, count);
        // Curves and links are not checked. A kept value counts as all zeros and so warns.
        if (!constant) return;
        auto zeros = size_t(std::count(constant->begin(), constant->end(), 0));
        // Any warns on a single zero. AllButOne warns only when at most one axis is non-zero: Cube
        // size (0, 0, 2) warns and (0, 2, 2) does not.
        if (zeros == 0 || (rule == ZeroRule::AllButOne && zeros + 1 < count)) return;
        warn(value->pos, std::string(op.type->name) + " " + std::string(name) + " " + vectorText(*constant, true) +
                             " " + std::string(effect));
    }

    // Segment counts of the grid generators count vertices along an axis,
    // so an axis needs two for a face.
    void tooFewVertices(const OperatorNode& op, size_t count, int32_t least, std::string_view plain) {
        const FieldValue* value = field(op, "segments");
        std::optional<std::vector<int32_t>> segments = constantOf(value, count);
        // Warns when any axis is below least, so Sphere segments of (1, 16) warn.
        if (!segments || std::all_of(segments->begin(), segments->end(), [&](int32_t n) { return n >= least; })) {
            return;
        }
        warn(value->pos, std::string(op.type->name) + " segments " + vectorText(*segments, false) +
                             " count vertices along each axis, and an axis needs " + std::to_string(least) +
                             " for a face, so it has no faces; " + std::string(plain));
    }

    // Fixed values print through formatFixed, and raw counts print as integers.
    static std::string vectorText(const std::vector<int32_t>& values, bool fixed) {
        auto component = [&](int32_t v) { return fixed ? formatFixed(v) : std::to_string(v); };
        if (values.size() == 1) return component(values[0]);
        std::string text = "(";
        for (size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + component(values[i]);
        return text + ")";
    }

    // The simulation moves the bodies of an Instancer that is its first
    // input itself; any other scene there is drawn still.
    void appliedPhysics(const OperatorNode& op) {
        // No first input, or an Instancer as the first input, is not reported.
        if (op.children.empty() || op.children[0].type->name == "Instancer") return;
        const OperatorNode& between = op.children[0];
        // Only a scene-family first input, which may hold the Instancer, warns here.
        if (between.type->family != OperatorFamily::Scene) return;
        warn(between.pos, "SceneApplyPhysics moves the Instancer that is its first input, not a " +
                              std::string(between.type->name) + " holding one, which it ignores; put the " +
                              std::string(between.type->name) + " around the SceneApplyPhysics");
    }

    // The instancer draws the meshes of its scene itself, placed by the
    // scene's transforms only when it holds several (one mesh is placed by
    // the emitter): every other node there has no effect.
    void instancedScene(const OperatorNode& scene) {
        size_t meshes = 0;
        bool multiplied = false;
        countMeshes(scene, meshes, multiplied);
        // Exactly one mesh with no SceneMultiply above it means the emitter places that mesh, so
        // transforms around it are reported too.
        const bool emitted = meshes == 1 && !multiplied;
        ignoredAroundMeshes(scene, emitted);
    }

    static void countMeshes(const OperatorNode& op, size_t& meshes, bool& multiplied) {
        // Counting stops at each MeshToScene, so nothing beneath a mesh is searched. A
        // SceneMultiply counts anywhere above a mesh.
        if (op.type->name == "MeshToScene") ++meshes;
        if (op.type->name == "SceneMultiply") multiplied = true;
        if (op.type->name == "MeshToScene") return;
        for (const OperatorNode& child : op.children) countMeshes(child, meshes, multiplied);
    }

    void ignoredAroundMeshes(const OperatorNode& op, bool emitted) {
        const std::string_view name = op.type->name;
        if (name == "MeshToScene") return;
        const bool placing = name == "SceneTransform" || name == "SceneMultiply";
        // SceneAdd is walked through, and transforms and multiplies are reported only for an
        // emitted single mesh. Every other scene node is reported, and its subtree is not searched
        // further, so one warning covers that subtree.
        if (op.type->family == OperatorFamily::Scene && name != "SceneAdd" && (!placing || emitted)) {
            std::string why = placing ? "the one mesh of an Instancer is placed by its emitter"
                                      : "an Instancer draws only the meshes of its scene";
            warn(op.pos, "this " + std::string(name) + " is ignored: " + why + "; put it around the " +
                             "SceneApplyPhysics (or the Instancer) instead");
            return;
        }
        // Non-scene nodes are walked through as well.
        for (const OperatorNode& child : op.children) ignoredAroundMeshes(child, emitted);
    }

    // Larger canvases are not measured: the check would cost more than it tells.
    static constexpr int64_t MAX_CHECKED_PIXELS = 2048 * 2048;

    const ShowModel& show_;
    const std::string& fileName_;
};

}  // namespace

// Operator checks run on the loader first, then on the main section. The RenderTarget check
// resolves only main-section operators.
std::vector<Error> findWarnings(const ShowModel& show, const std::string& fileName) {
    Checker checker(show, fileName);
    if (show.loader) checker.operators(show.loader->roots);
    checker.operators(show.main.roots);
    checker.clips(show.tracks);
    checker.targets(show);
    return checker.warnings;
}

// Runs on its own, so it can be called once the music's length in seconds is known.
std::vector<Error> findClipsPastMusic(const ShowModel& show, double musicSeconds, const std::string& fileName) {
    Checker checker(show, fileName);
    checker.clipsPastMusic(show.tracks, musicSeconds);
    return checker.warnings;
}

}  // namespace tarnwick
