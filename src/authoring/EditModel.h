// EditModel: an open show source that takes edits and writes them back into
// its own text. Each edit replaces only the tokens it concerns, so comments,
// layout, includes, names and the order of everything else stay as written;
// an edit inside an included file changes that file. Every edit is checked
// by compiling the edited source in memory, and a refused one changes
// nothing. Edits undo and redo back to the original bytes; save writes each
// changed file on its own.
#pragma once

#include "authoring/LiveChange.h"
#include "authoring/ShowModel.h"
#include "base/Error.h"
#include "base/Expected.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// An operator of the source: by name, or by table index as the source counts
// @N (from 1, parents before children, across the included files in order).
// In the main section unless loader is set.
struct OperatorAddress {
    std::string name;
    int32_t index = 0;
    bool loader = false;
};

// "NAME", "@N", "loader.NAME" or "loader.@N"; nothing for anything else.
std::optional<OperatorAddress> parseOperatorAddress(std::string_view text);

// One curve of an animated parameter: component 0 of a scalar, 0 to N-1 of
// the curves of a vector or colour. A float node's own value is the
// parameter "value".
struct CurveAddress {
    OperatorAddress op;
    std::string parameter;
    int32_t component = 0;
};

// A clip by its track and its place in the track, counted from 0 in source
// order (ShowModel::tracks).
struct ClipAddress {
    int32_t track = 0;
    int32_t clip = 0;
};

// A curve key in the source's own syntax: a time in seconds or in bars and
// beats ("1.5", "bar 4 beat 2"), a number, and tension, continuity and bias.
// Left-out parts stay as they are; a new key needs its time and value, and
// its tcb is left out (all zero) unless given.
struct KeyText {
    std::optional<std::string> time;
    std::optional<std::string> value;
    std::optional<std::array<std::string, 3>> tcb;
};

// A curve's kinds by name or number ("linear", "tcb", "step"; "hold",
// "cycle", "cycleOffset", "oscillate"); left-out ones stay.
struct CurveModes {
    std::optional<std::string> interpolation;
    std::optional<std::string> before;
    std::optional<std::string> after;
};

// What a loaded project needs to show an edit.
struct EditResult {
    // True when only a constant parameter changed: live holds the change to
    // apply to the project loaded from the stream before the edit. False
    // when the structure changed (a curve, a link, a clip, stored data, a
    // parameter that was animated or linked): load stream() again.
    bool live = false;
    LiveChange change;
};

// One file of the show: the main file first, then each included file in
// the order of ShowModel::includedFiles.
struct EditedFile {
    std::filesystem::path path;
    // As errors name it.
    std::string name;
    std::string text;
    // The text differs from the bytes last read from or written to disk.
    bool changed = false;
};

// What save or a look at the disk did, file by file, by name.
struct DiskReport {
    std::vector<std::string> written;
    // Changed on disk and not in the model: read again. Undo and redo then
    // start afresh.
    std::vector<std::string> reloaded;
    // Changed on disk and in the model: on save the model's text is written
    // and the disk's version is kept beside it as NAME.theirs (in
    // keptBeside); before a save they are only named here.
    std::vector<std::string> conflicts;
    std::vector<std::string> keptBeside;
};

class EditModel {
public:
    // Reads and compiles the show at mainFile with every file it includes;
    // a source that does not compile is refused with the compiler's error.
    static Expected<EditModel, Error> open(const std::filesystem::path& mainFile);

    EditModel(EditModel&&) noexcept;
    EditModel& operator=(EditModel&&) noexcept;
    ~EditModel();

    // The source as it stands, parsed (positions included, curves keyed as
    // written) and compiled.
    const ShowModel& show() const;
    std::span<const uint8_t> stream() const;
    std::span<const EditedFile> files() const;

    // Where the project loaded from stream() holds the operator.
    std::optional<int32_t> projectIndexOf(const OperatorAddress& op) const;

    // value in the text format's syntax: a number, a vector, a colour, a
    // curve, link NAME or keep. A parameter the source leaves out is written
    // in after the operator's last parameter, or first in its block, in the
    // block's own layout.
    Expected<EditResult, Error> setParameter(const OperatorAddress& op, std::string_view parameter,
                                             std::string_view value);
    // Keys by their index in the curve as written (CurveRecord::keys of
    // show()). A key's new time must keep the keys in increasing time.
    Expected<EditResult, Error> addKey(const CurveAddress& curve, const KeyText& key);
    Expected<EditResult, Error> setKey(const CurveAddress& curve, int32_t key, const KeyText& change);
    Expected<EditResult, Error> deleteKey(const CurveAddress& curve, int32_t key);
    // The index of the curve's key at a time written as the source writes
    // times, compared in the compiler's fixed units.
    Expected<int32_t, Error> keyAt(const CurveAddress& curve, std::string_view time) const;
    Expected<EditResult, Error> setCurveModes(const CurveAddress& curve, const CurveModes& modes);
    // Times in seconds or bars and beats; a left-out end stays. Moving a
    // clip is giving both.
    Expected<EditResult, Error> setClipTimes(const ClipAddress& clip, std::optional<std::string> start,
                                             std::optional<std::string> end);

    bool canUndo() const;
    bool canRedo() const;
    // Refused when there is nothing to undo or redo.
    Expected<EditResult, Error> undo();
    Expected<EditResult, Error> redo();

    // Writes every changed file, each through a temporary file beside it
    // renamed over it. A file that also changed on disk since it was read
    // keeps the disk's version as NAME.theirs.
    Expected<DiskReport, Error> save();
    // Reads the files again: what changed only on disk is reloaded (when the
    // reloaded show does not compile, nothing changes and its error is
    // returned); what changed on both sides is named as a conflict.
    Expected<DiskReport, Error> checkDisk();

private:
    struct State;
    explicit EditModel(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace tarnwick
