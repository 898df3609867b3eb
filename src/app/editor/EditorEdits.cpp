// What the editor's edits do: each goes through the session into the
// source's text, and a refused one leaves the live project as the source
// has it, its reason on the status line.
#include "app/editor/Editor.h"

#include "core/Project.h"
#include "platform/window/EditorWindow.h"

#include <cmath>

namespace tarnwick {

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

std::string Editor::timeText(double seconds) const {
    if (std::optional<double> tempo = session_.tempo()) {
        const int64_t beats = nearestBeat(seconds, *tempo);
        // Times on the beat are written in bars and beats, as an author would.
        if (std::abs(double(beats) * secondsPerBeat(*tempo) - seconds) < 1e-4) return beatTimeText(beats);
    }
    return secondsText(seconds);
}

void Editor::report(const Expected<void, Error>& outcome, const std::string& done) {
    status_ = outcome ? done : "refused: " + describe(outcome.error());
}

void Editor::commitClipTimes(int32_t track, int32_t clip, ClipSpan original, ClipSpan moved) {
    Expected<void, Error> outcome = session_.setClipTimes(track, clip, timeText(moved.start), timeText(moved.end));
    if (!outcome) {
        Clip& live = *session_.project().tracks[size_t(track)]->clips[size_t(clip)];
        live.start = float(original.start);
        live.end = float(original.end);
    }
    report(outcome, "clip " + timeText(moved.start) + " to " + timeText(moved.end));
}

void Editor::commitParameter(int32_t projectIndex, const std::string& parameter, const std::string& text) {
    Expected<void, Error> outcome = session_.setParameter(projectIndex, parameter, text);
    // A refused value leaves the live operator as the source has it.
    if (!outcome) (void)session_.reload();
    report(outcome, parameter + " = " + text);
}

void Editor::runCommands() {
    for (EditorCommand command : window_.takeCommands()) {
        switch (command) {
        case EditorCommand::Save: {
            auto saved = session_.save();
            if (!saved) {
                status_ = "not saved: " + describe(saved.error());
            } else {
                status_ = saved->written.empty() ? "nothing to save" : "saved " + joined(saved->written);
                if (!saved->keptBeside.empty()) status_ += "; the versions on disk kept as " + joined(saved->keptBeside);
            }
            break;
        }
        case EditorCommand::Undo: report(session_.undo(), "undone"); break;
        case EditorCommand::Redo: report(session_.redo(), "redone"); break;
        }
    }
}

void Editor::followDisk() {
    auto report = session_.checkDisk();
    if (!report) {
        status_ = "the files changed on disk do not compile: " + describe(report.error());
        return;
    }
    if (!report->reloaded.empty()) status_ = "reloaded " + joined(report->reloaded) + ", changed on disk";
    if (!report->conflicts.empty()) {
        status_ = "changed here and on disk: " + joined(report->conflicts) +
                  "; saving writes this version and keeps the disk's beside it";
    }
}

}  // namespace tarnwick
