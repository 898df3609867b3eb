// EditorSession: the show open in the editor: its edit model (the source
// and the edits that go back into its text) and the project loaded from the
// stream it compiles to, on the editor's context. An edit of a constant
// reaches the live project's operator at once; one that changes the
// structure loads the project again.
#pragma once

#include "authoring/EditModel.h"
#include "base/Error.h"
#include "base/Expected.h"
#include "core/Project.h"
#include "project/Settings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

class Operator;

class EditorSession {
public:
    // Loads the project from a source already opened (and so compiled,
    // which needs no window); the window's context and its render context
    // must be current, here and for every edit (a structural one loads the
    // project again).
    static Expected<std::unique_ptr<EditorSession>, Error> open(EditModel model, const Settings& settings);
    ~EditorSession();

    const std::filesystem::path& path() const { return path_; }
    const ShowModel& show() const { return model_.show(); }
    Project& project() { return *project_; }
    std::optional<double> tempo() const { return tempo_; }
    // Some file differs from what was last read or saved.
    bool unsaved() const;
    // Counts the changes made to the live project (previews, edits, loads),
    // so a paused preview is drawn again only after one.
    uint64_t changes() const { return changes_; }

    // The source's operators in project order (see ShowIndex.h), and the
    // live operator at a position of that order. Valid until the next edit.
    const std::vector<const OperatorNode*>& operators() const { return operators_; }
    Operator* liveOperator(int32_t projectIndex) const;
    // How the edit model names the operator at a position of project order.
    OperatorAddress addressOf(int32_t projectIndex) const;

    // Sets the constant of the operator's parameter (or its own value, for
    // field -1 of a float node) in the live project only, in stream units:
    // what a drag shows before the edit is written.
    bool preview(int32_t projectIndex, int32_t parameter, std::vector<int32_t> units);

    // The live project loaded again from the source, dropping previews.
    Expected<void, Error> reload() { return reloadProject(); }

    // The edits, as the edit model takes them; a refused one changes
    // nothing and returns the compiler's error.
    Expected<void, Error> setParameter(int32_t projectIndex, std::string_view parameter, std::string_view value);
    Expected<void, Error> setClipTimes(int32_t track, int32_t clip, std::string start, std::string end);
    Expected<void, Error> setKey(const CurveAddress& curve, int32_t key, const KeyText& change);
    Expected<void, Error> addKey(const CurveAddress& curve, const KeyText& key);
    Expected<void, Error> deleteKey(const CurveAddress& curve, int32_t key);
    Expected<void, Error> setCurveModes(const CurveAddress& curve, const CurveModes& modes);
    Expected<void, Error> undo();
    Expected<void, Error> redo();

    // Writes the changed files; says which and what was kept beside them.
    Expected<DiskReport, Error> save();
    // Files changed on disk by another editor: reloaded where the model had
    // no change of its own (the project with them), named as conflicts
    // otherwise.
    Expected<DiskReport, Error> checkDisk();

private:
    EditorSession(std::filesystem::path path, Settings settings, EditModel model);
    // The live project after an edit: the change applied to it, or loaded
    // again from the new stream.
    Expected<void, Error> follow(Expected<EditResult, Error> result);
    Expected<void, Error> reloadProject();
    void noteSource();

    std::filesystem::path path_;
    Settings settings_;
    EditModel model_;
    std::unique_ptr<Project> project_;
    std::optional<double> tempo_;
    std::vector<const OperatorNode*> operators_;
    uint64_t changes_ = 0;
};

}  // namespace tarnwick
