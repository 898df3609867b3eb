#include "app/editor/Pick.h"

#include "core/Project.h"
#include "project/ClipSchedule.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"
#include "render/RenderTarget.h"
#include "render/RenderTexture.h"
#include "scene/CompositionNodes.h"
#include "scene/ExternalScene.h"
#include "scene/Instancer.h"
#include "scene/MeshToScene.h"
#include "scene/SceneApplyPhysics.h"
#include "scene/SceneDustParticles.h"

#include <array>
#include <cstdlib>
#include <unordered_set>

namespace tarnwick {

namespace {

void testGroup(std::vector<size_t>& group, const std::function<int32_t(std::span<const size_t>)>& changeWithout,
               std::vector<Contribution>& found) {
    if (group.empty()) return;
    const int32_t change = changeWithout(group);
    if (change == 0) return;
    if (group.size() == 1) {
        found.push_back({group[0], change});
        return;
    }
    std::vector<size_t> second(group.begin() + std::ptrdiff_t(group.size() / 2), group.end());
    group.resize(group.size() / 2);
    testGroup(group, changeWithout, found);
    testGroup(second, changeWithout, found);
}

using Rgba = std::array<uint8_t, 4>;

int32_t difference(const Rgba& a, const Rgba& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// Operators that draw geometry of their own: the leaves a pick looks for.
// An instancer (and the physics that moves it) draws copies of its meshes,
// so it is a leaf as a whole: its meshes are read, not drawn as children.
bool drawsGeometry(const Operator* op) {
    return dynamic_cast<const MeshToScene*>(op) || dynamic_cast<const Instancer*>(op) ||
           dynamic_cast<const SceneApplyPhysics*>(op) || dynamic_cast<const SceneDustParticles*>(op) ||
           dynamic_cast<const ExternalScene*>(op);
}

bool instances(const Operator* op) {
    return dynamic_cast<const Instancer*>(op) || dynamic_cast<const SceneApplyPhysics*>(op);
}

struct ActiveClip {
    int32_t track = 0;
    int32_t clip = 0;
    Clip* record = nullptr;
};

// A geometry leaf and the clip it was found under.
struct Leaf {
    Operator* op = nullptr;
    size_t clip = 0;
};

// Reads the pixel of a frame drawn anew. The textures of the render targets
// among the clips are cleared first: a target keeps what it held, so
// without that a hidden clip's last drawing would still show through it.
class PixelProbe {
public:
    PixelProbe(Project& project, float t, int32_t x, int32_t y, int32_t height)
        : project_(project), t_(t), x_(x), y_(height - 1 - y) {
        for (const auto& track : project.tracks) {
            for (const auto& clip : track->clips) {
                if (auto* target = dynamic_cast<RenderTarget*>(clip->op)) targets_.push_back(target);
            }
        }
    }

    Rgba read() const {
        const GlFunctions& gl = currentGl();
        GLint viewport[4] = {};
        gl.GetIntegerv(GL_VIEWPORT, viewport);
        gl.ClearColor(0, 0, 0, 0);
        for (RenderTarget* target : targets_) {
            if (RenderTexture* texture = target->renderTexture()) {
                texture->bind();
                gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                texture->resolve();
            }
        }
        gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        drawShowFrame(project_, t_);
        Rgba pixel{};
        gl.ReadPixels(x_, y_, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

private:
    Project& project_;
    float t_;
    int32_t x_;
    int32_t y_;
    std::vector<RenderTarget*> targets_;
};

// Hides a leaf from every scene node that draws it, in its place a group
// with nothing in it, so a node that picks its inputs by place still finds
// the others where they were. The nodes are invalidated on the way in and
// out, so a cache among their readers records again.
class HiddenLeaves {
public:
    HiddenLeaves(std::span<const Leaf> leaves, std::span<const size_t> parts) {
        for (size_t part : parts) {
            Operator* leaf = leaves[part].op;
            for (Operator* reader : leaf->dependants) {
                if (!dynamic_cast<SceneOperator*>(reader) || instances(reader)) continue;
                for (int32_t i = 0; i < reader->inputs.size(); ++i) {
                    if (reader->inputs[i] != leaf) continue;
                    reader->inputs[i] = &empty_;
                    swapped_.push_back({reader, i, leaf});
                }
            }
        }
        for (const Swap& swap : swapped_) swap.reader->invalidate();
    }
    ~HiddenLeaves() {
        for (const Swap& swap : swapped_) swap.reader->inputs[swap.input] = swap.leaf;
        for (const Swap& swap : swapped_) swap.reader->invalidate();
    }
    HiddenLeaves(const HiddenLeaves&) = delete;
    HiddenLeaves& operator=(const HiddenLeaves&) = delete;

private:
    struct Swap {
        Operator* reader;
        int32_t input;
        Operator* leaf;
    };
    SceneAdd empty_;
    std::vector<Swap> swapped_;
};

// Takes the operators of some clips off the timeline for as long as it
// lives: the frame code skips a clip without one.
class HiddenClips {
public:
    HiddenClips(std::span<const ActiveClip> clips, std::span<const size_t> parts) {
        for (size_t part : parts) {
            Clip& clip = *clips[part].record;
            hidden_.push_back({&clip, clip.op});
            clip.op = nullptr;
        }
    }
    ~HiddenClips() {
        for (const auto& [clip, op] : hidden_) clip->op = op;
    }
    HiddenClips(const HiddenClips&) = delete;
    HiddenClips& operator=(const HiddenClips&) = delete;

private:
    std::vector<std::pair<Clip*, Operator*>> hidden_;
};

// Every operator a clip's operator reads, through inputs of every kind,
// stopping at other clips' operators (they are clips of their own) and at
// geometry leaves. Calls found for each leaf; says whether it reached
// another clip's operator.
bool walkClip(Operator* root, const std::unordered_set<const Operator*>& clipOperators,
              const std::function<void(Operator*)>& found) {
    std::unordered_set<const Operator*> visited{root};
    std::vector<Operator*> pending{root};
    bool readsAnotherClip = false;
    while (!pending.empty()) {
        Operator* op = pending.back();
        pending.pop_back();
        for (Operator* input : op->inputs) {
            if (!input || !visited.insert(input).second) continue;
            if (clipOperators.count(input)) {
                readsAnotherClip = true;
            } else if (drawsGeometry(input)) {
                found(input);
            } else {
                pending.push_back(input);
            }
        }
    }
    return readsAnotherClip;
}

}  // namespace

std::vector<Contribution> contributions(size_t count,
                                        const std::function<int32_t(std::span<const size_t>)>& changeWithout) {
    std::vector<size_t> all(count);
    for (size_t i = 0; i < count; ++i) all[i] = i;
    std::vector<Contribution> found;
    testGroup(all, changeWithout, found);
    return found;
}

PickedOperator pickOperator(Project& project, float t, int32_t x, int32_t y, int32_t height) {
    const PixelProbe probe(project, t, x, y, height);
    const Rgba shown = probe.read();

    std::unordered_set<const Operator*> clipOperators;
    for (const auto& track : project.tracks) {
        for (const auto& clip : track->clips) clipOperators.insert(clip->op);
    }
    const std::vector<Clip*> active = activeClips(project.tracks, t);
    // Clips that draw something of their own, and those that only show or
    // direct what others drew.
    std::vector<ActiveClip> drawing, showing;
    std::vector<std::vector<Operator*>> leavesOf;
    for (size_t k = 0; k < project.tracks.size(); ++k) {
        const auto& clips = project.tracks[k]->clips;
        for (size_t c = 0; c < clips.size(); ++c) {
            Clip* record = clips[c].get();
            if (!record->op || std::find(active.begin(), active.end(), record) == active.end()) continue;
            std::vector<Operator*> leaves;
            const bool readsAnotherClip =
                walkClip(record->op, clipOperators, [&](Operator* leaf) { leaves.push_back(leaf); });
            const ActiveClip entry{int32_t(k), int32_t(c), record};
            if (readsAnotherClip || dynamic_cast<RenderTarget*>(record->op)) {
                showing.push_back(entry);
            } else {
                drawing.push_back(entry);
                leavesOf.push_back(std::move(leaves));
            }
        }
    }
    const auto withoutClips = [&](std::span<const ActiveClip> clips) {
        return [&probe, &shown, clips](std::span<const size_t> parts) {
            HiddenClips hidden(clips, parts);
            return difference(shown, probe.read());
        };
    };

    // The part that changes the pixel most drew it; a later one wins a tie,
    // as it drew last.
    PickedOperator picked;
    int32_t best = 0;
    const auto consider = [&](const ActiveClip& clip, Operator* op, int32_t change) {
        if (change < best) return;
        best = change;
        picked = {clip.track, clip.clip, op};
    };

    const std::vector<Contribution> drawers = contributions(drawing.size(), withoutClips(drawing));
    std::vector<Leaf> leaves;
    std::unordered_set<const Operator*> listed;
    for (const Contribution& drawer : drawers) {
        for (Operator* leaf : leavesOf[drawer.part]) {
            if (listed.insert(leaf).second) leaves.push_back({leaf, drawer.part});
        }
    }
    const std::vector<Contribution> covering = contributions(leaves.size(), [&](std::span<const size_t> parts) {
        HiddenLeaves hidden(leaves, parts);
        return difference(shown, probe.read());
    });
    std::vector<bool> hasCoveringLeaf(drawing.size(), false);
    for (const Contribution& leaf : covering) {
        const size_t clip = leaves[leaf.part].clip;
        hasCoveringLeaf[clip] = true;
        Operator* op = leaves[leaf.part].op;
        // The physics moves the instancer's bodies; the instancer is what
        // says what they are.
        if (auto* physics = dynamic_cast<SceneApplyPhysics*>(op)) {
            if (auto* instancer = physics->inputAs<Instancer>(0)) op = instancer;
        }
        consider(drawing[clip], op, leaf.change);
    }
    for (const Contribution& drawer : drawers) {
        if (!hasCoveringLeaf[drawer.part]) consider(drawing[drawer.part], drawing[drawer.part].record->op, drawer.change);
    }
    if (picked.op) return picked;
    for (const Contribution& shower : contributions(showing.size(), withoutClips(showing))) {
        consider(showing[shower.part], showing[shower.part].record->op, shower.change);
    }
    return picked;
}

}  // namespace tarnwick
