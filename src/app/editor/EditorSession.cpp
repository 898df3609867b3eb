/*
 * Keeps an edit model and a live project loaded from the stream the model compiles to, and sends
 * every edit, undo, redo and disk check through the model first. After an accepted edit, follow
 * reads the operator order and tempo again, then either applies the returned live change to the
 * project or loads the whole project again from the stream. The changes_ counter rises on each
 * preview, accepted edit and load, so drawing can tell when the live project moved. open notes the
 * source before its first load, and reloadProject replaces project_ only once a new load succeeds.
 */
#include "app/editor/EditorSession.h"

#include "app/editor/ShowIndex.h"
#include "app/player/LoadedShow.h"
#include "authoring/LiveChange.h"

namespace tarnwick {

EditorSession::EditorSession(std::filesystem::path path, Settings settings, EditModel model)
    : path_(std::move(path)), settings_(settings), model_(std::move(model)) {}

EditorSession::~EditorSession() = default;

Expected<std::unique_ptr<EditorSession>, Error> EditorSession::open(EditModel model, const Settings& settings) {
    // The session's path is that of the model's first file.
    std::filesystem::path path = model.files()[0].path;
    std::unique_ptr<EditorSession> session(new EditorSession(std::move(path), settings, std::move(model)));
    // The source is noted before the first load so that operators() and tempo() are ready once
    // open returns.
    session->noteSource();
    // A failed first load returns its error, and the half-built session is destroyed with its
    // unique_ptr.
    if (auto loaded = session->reloadProject(); !loaded) return unexpected(std::move(loaded.error()));
    return session;
}

void EditorSession::noteSource() {
    operators_ = operatorsInProjectOrder(model_.show());
    // A model with no files has no tempo, and the editor then writes times as plain seconds.
    tempo_ = model_.files().empty() ? std::nullopt : sourceTempo(model_.files()[0].text);
}

bool EditorSession::unsaved() const {
    for (const EditedFile& file : model_.files()) {
        if (file.changed) return true;
    }
    return false;
}

Expected<void, Error> EditorSession::reloadProject() {
    // The old project goes only once the new one stands.
    auto loaded = loadShowQuietly(model_.stream(), settings_);
    if (!loaded) {
        Error error = std::move(loaded.error());
        // The load read the compiled stream, not a file, so the error is placed in the session's
        // path.
        error.place.file = path_.string();
        return unexpected(std::move(error));
    }
    project_ = std::move(*loaded);
    // A load counts as a change, since it drops any previews the live project held.
    ++changes_;
    return {};
}

Operator* EditorSession::liveOperator(int32_t projectIndex) const {
    std::span<const std::unique_ptr<Operator>> live = project_->operators();
    // Positions outside the live project give null rather than failing.
    if (projectIndex < 0 || size_t(projectIndex) >= live.size()) return nullptr;
    return live[size_t(projectIndex)].get();
}

OperatorAddress EditorSession::addressOf(int32_t projectIndex) const {
    const OperatorNode& node = *operators_[size_t(projectIndex)];
    // A named operator is addressed by its name alone.
    if (!node.name.empty()) return {node.name, 0, false};
    // Unnamed: @N, counted from 1 within its section.
    const int32_t loaderCount = loaderOperatorCount(model_.show());
    // Positions below the loader count are in the loader section, which the flag marks. Example:
    // with 3 loader operators, position 1 becomes @2 in the loader section and position 5 becomes
    // @3 in the other.
    if (projectIndex < loaderCount) return {"", projectIndex + 1, true};
    return {"", projectIndex - loaderCount + 1, false};
}

bool EditorSession::preview(int32_t projectIndex, int32_t parameter, std::vector<int32_t> units) {
    ++changes_;
    return applyLiveChange(*project_, {projectIndex, parameter, std::move(units)});
}

Expected<void, Error> EditorSession::follow(Expected<EditResult, Error> result) {
    // A refused edit returns before anything is touched, so the operator order, tempo and live
    // project stay as they were.
    if (!result) return unexpected(std::move(result.error()));
    // The source has changed, so the cached operator order and tempo are read again before the
    // project is touched.
    noteSource();
    ++changes_;
    // A constant's edit lands on the live operator directly. An edit that is not live, or a change
    // that cannot be applied, loads the whole project from the new stream.
    if (result->live && applyLiveChange(*project_, result->change)) return {};
    return reloadProject();
}

Expected<void, Error> EditorSession::setParameter(int32_t projectIndex, std::string_view parameter,
                                                  std::string_view value) {
    return follow(model_.setParameter(addressOf(projectIndex), parameter, value));
}

Expected<void, Error> EditorSession::setClipTimes(int32_t track, int32_t clip, std::string start, std::string end) {
    return follow(model_.setClipTimes({track, clip}, std::move(start), std::move(end)));
}

Expected<void, Error> EditorSession::setKey(const CurveAddress& curve, int32_t key, const KeyText& change) {
    return follow(model_.setKey(curve, key, change));
}

Expected<void, Error> EditorSession::addKey(const CurveAddress& curve, const KeyText& key) {
    return follow(model_.addKey(curve, key));
}

Expected<void, Error> EditorSession::deleteKey(const CurveAddress& curve, int32_t key) {
    return follow(model_.deleteKey(curve, key));
}

Expected<void, Error> EditorSession::setCurveModes(const CurveAddress& curve, const CurveModes& modes) {
    return follow(model_.setCurveModes(curve, modes));
}

Expected<void, Error> EditorSession::undo() { return follow(model_.undo()); }

Expected<void, Error> EditorSession::redo() { return follow(model_.redo()); }

Expected<DiskReport, Error> EditorSession::save() { return model_.save(); }

Expected<DiskReport, Error> EditorSession::checkDisk() {
    auto report = model_.checkDisk();
    // A failed disk check returns its error and leaves the live project as it was.
    if (!report) return report;
    // Only files the model reloaded move the live project; conflicts alone leave it unchanged.
    if (!report->reloaded.empty()) {
        noteSource();
        if (auto loaded = reloadProject(); !loaded) return unexpected(std::move(loaded.error()));
    }
    return report;
}

}  // namespace tarnwick
