/*
 * Reads a project stream into the project in fixed steps: an optional loader section in the
 * constructor, then read() for the tree, links, graph check, timeline and settings, then
 * precalculate() for one execution of each root. The StreamReader holds the one error state; each
 * step returns or skips once failed() is true, so the first failure is the one reported. Operators
 * get table indices 1..lastIndex_ in record order, and recordOffsets_ keeps each record's start
 * for errors.
 */
#include "project/ProjectReader.h"

#include "bitmap/BitmapOperator.h"
#include "core/GraphCheck.h"
#include "scene/CompositionNodes.h"
#include "scene/Instancer.h"
#include "core/Project.h"
#include "project/ClipReceivers.h"
#include "project/OperatorFactory.h"

namespace tarnwick {

ProjectReader::ProjectReader(std::span<const uint8_t> stream, const Settings& settings, Project& project,
                             LoadingScreen* screen)
    : project_(project), stream_(stream, &project), settings_(settings), screen_(screen),
      recordOffsets_(OperatorTable::CAPACITY, 0) {
    // Without the magic number the 4 bytes just read belong to the main section, so the cursor
    // goes back to 0 and no loader is kept.
    if (stream_.remaining() < 4 || stream_.readInt32() != LOADER_MAGIC) {
        stream_.seek(0);
        return;
    }
    int32_t receiversBefore = project.timeReceivers.size();
    // loading_ is still false, so progress() is 0 for frames drawn while the loader is read, and
    // loaderRoot_ is still null.
    readTree(nullptr, 1);
    readExtraLinks();
    resolveAllLinks();
    checkGraph();
    if (failed()) return;
    loaderRoot_ = roots_.empty() ? nullptr : roots_[0];
    // The loader graph runs on loading progress, not on show time.
    while (project.timeReceivers.size() > receiversBefore) {
        loaderTimeReceivers_.append(project.timeReceivers[receiversBefore]);
        project.timeReceivers.removeAt(receiversBefore);
    }
    // The main section numbers its operators from 1 again; the loader's operators stay adopted by
    // the project.
    roots_.clear();
    lastIndex_ = 0;
    table_.clear();
}

Expected<void, Error> ProjectReader::read() {
    if (failed()) return unexpected(stream_.error());
    drawLoadingFrame();
    length_ = stream_.readInt32();
    loading_ = true;
    done_ = false;
    precalculating_ = false;
    readTree(nullptr, 1);
    // Refusals met while the tree loaded are reported before links are read, naming the operator
    // that asked.
    if (!failed()) checkBudgets();
    drawLoadingFrame();
    readExtraLinks();
    drawLoadingFrame();
    resolveAllLinks();
    checkGraph();
    drawLoadingFrame();
    readTimeline();
    applySettings();
    rejectTrailingBytes();
    drawLoadingFrame();
    if (failed()) return unexpected(stream_.error());
    return {};
}

Expected<void, Error> ProjectReader::run() {
    if (Expected<void, Error> readOk = read(); !readOk) return readOk;
    return precalculate();
}

Expected<void, Error> ProjectReader::computeImages() {
    project_.setTime(0);
    // A budget check after each image reports a refusal right after the image that met it.
    for (int32_t i = 1; i <= lastIndex_; ++i) {
        if (auto* image = dynamic_cast<BitmapOperator*>(table_.at(i))) image->execute();
        if (!checkBudgets()) return unexpected(stream_.error());
    }
    return {};
}

Expected<void, Error> ProjectReader::precalculate() {
    project_.setTime(0);
    precalcIndex_ = 0;
    precalculating_ = true;
    for (int32_t i = 0; i < roots_.size(); ++i) {
        // Set before the frame, so progress counts the roots already executed, not the one about
        // to run.
        precalcIndex_ = i;
        drawLoadingFrame();
        if (screen_ && screen_->quitRequested()) {
            return unexpected(Error{ErrorKind::QuitRequested, {}, "the user quit while the show loaded"});
        }
        roots_[i]->execute();
        if (!checkBudgets()) return unexpected(stream_.error());
    }
    // From here on a refusal is told by the operator that meets it.
    project_.bitmapBytes.tellRefusals = true;
    project_.sceneCopies.tellRefusals = true;
    project_.meshBytes.tellRefusals = true;
    loading_ = false;
    done_ = true;
    drawLoadingFrame();
    return {};
}

float ProjectReader::progress() const {
    if (done_) return 1.0f;
    if (!loading_) return 0.0f;
    // Reading counts up to 0.3 by offset over length_, precalculation up to 0.7 by roots done:
    // length_ 1000 at offset 500 gives 0.15, and four roots at index 2 add 0.35.
    double p = length_ != 0 ? double(stream_.offset()) * double(0.3f) / length_ : 0.0;
    if (precalculating_ && !roots_.empty()) p += double(precalcIndex_) * double(0.7f) / roots_.size();
    float result = float(p);
    // Capped below 1 so that only done_ yields 1.0.
    return result >= 1.0f ? 0.99999f : result;
}

void ProjectReader::drawLoadingFrame() {
    if (screen_ && !failed()) screen_->drawLoadingFrame(*this);
}

void ProjectReader::readTree(Operator* parent, int32_t depth) {
    // Records are stored depth first: each operator's record is followed by the count and records
    // of its inputs, read by the recursive call below.
    int32_t count = stream_.readCount("operator count", 4);
    // A zero count at depth MAX_DEPTH + 1 is accepted, so operators at depth MAX_DEPTH may end the
    // tree; the error names the last operator read, the parent of the refused records.
    if (count > 0 && depth > MAX_DEPTH) {
        failAtOperator(lastIndex_, recordOffsets_[size_t(lastIndex_)], ErrorKind::BadGraph,
                       "operators nest more than " + std::to_string(MAX_DEPTH) + " levels deep");
        return;
    }
    for (int32_t i = 0; i < count && !failed(); ++i) {
        size_t recordStart = stream_.offset();
        // Indices stay below OperatorTable::CAPACITY, the size of recordOffsets_, so lastIndex_ +
        // 1 always has a slot.
        if (lastIndex_ >= MAX_OPERATORS_PER_SECTION) {
            stream_.failAt(recordStart,
                           "more than " + std::to_string(MAX_OPERATORS_PER_SECTION) + " operators in one section",
                           ErrorKind::TooManyOperators);
            return;
        }
        int32_t typeId = stream_.readInt32();
        if (failed()) return;
        std::unique_ptr<Operator> created = createOperator(typeId);
        if (!created) {
            stream_.failAt(recordStart, "unknown operator type id " + std::to_string(typeId), ErrorKind::UnknownType);
            return;
        }
        // Adopted before load(), so the project owns the operator even if its payload fails.
        Operator* op = project_.adopt(std::move(created));
        // Budgets are attached before the payload is loaded or anything is executed.
        if (auto* bitmapOperator = dynamic_cast<BitmapOperator*>(op)) bitmapOperator->useBudget(&project_.bitmapBytes);
        if (auto* multiply = dynamic_cast<SceneMultiply*>(op)) multiply->useBudget(&project_.sceneCopies);
        if (auto* instancer = dynamic_cast<Instancer*>(op)) instancer->useBudget(&project_.snapshotBytes);
        lastIndex_ += 1;
        table_.set(lastIndex_, op);
        recordOffsets_[size_t(lastIndex_)] = recordStart;

        op->load(stream_);
        if (failed()) {
            // The type exists here since createOperator found it.
            stream_.attributeTo(lastIndex_, findOperatorType(typeId)->name, recordStart);
            return;
        }
        if (parent) {
            parent->appendInput(op);
        } else {
            drawLoadingFrame();
            roots_.append(op);
        }
        readTree(op, depth + 1);
    }
}

bool ProjectReader::checkBudgets() {
    const MemoryBudget& bitmaps = project_.bitmapBytes;
    const MemoryBudget& copies = project_.sceneCopies;
    const MemoryBudget& meshes = project_.meshBytes;
    std::string reason;
    // Only the first budget with a refusal is reported, in the order bitmaps, scene copies,
    // meshes.
    if (bitmaps.firstRefused()) {
        reason = "the show's bitmaps would hold more than " + std::to_string(bitmaps.limit()) +
                 " bytes; this one asks for " + std::to_string(bitmaps.refusedBytes()) + " more";
    } else if (copies.firstRefused()) {
        reason = "the show's scene multipliers would keep more than " + std::to_string(copies.limit()) +
                 " copies; this one asks for " + std::to_string(copies.refusedBytes()) + " more";
    } else if (meshes.firstRefused()) {
        reason = "the show's meshes would hold more than " + std::to_string(meshes.limit()) +
                 " bytes; this one asks for " + std::to_string(meshes.refusedBytes()) + " more";
    } else {
        return true;
    }
    // The refusal is matched to a loaded operator: a bitmap operator holding the refused bitmap,
    // or the operator the copy or mesh budget recorded.
    for (int32_t index = 1; index <= lastIndex_; ++index) {
        Operator* op = table_.at(index);
        auto* bitmapOperator = dynamic_cast<BitmapOperator*>(op);
        if ((bitmapOperator && bitmapOperator->holds(bitmaps.firstRefused())) || op == copies.firstRefused() ||
            op == meshes.firstRefused()) {
            failAtOperator(index, recordOffsets_[size_t(index)], ErrorKind::BadValue, reason);
            return false;
        }
    }
    stream_.failAt(stream_.offset(), reason, ErrorKind::BadValue);
    return false;
}

Operator* ProjectReader::tableEntry(int32_t index, size_t at, const char* role) {
    // Index 0, indices past lastIndex_ and empty entries are all refused.
    Operator* op = index >= 1 && index <= lastIndex_ ? table_.at(index) : nullptr;
    if (!op) {
        stream_.failAt(at,
                       std::string(role) + " index " + std::to_string(index) + " is not between 1 and " +
                           std::to_string(lastIndex_),
                       ErrorKind::BadIndex);
    }
    return op;
}

void ProjectReader::readExtraLinks() {
    // Each record holds three int32 fields, consumer, producer and position; at, at + 4 and at + 8
    // point errors at the field concerned.
    int32_t n = stream_.readCount("extra link count", 12);
    for (int32_t i = 0; i < n && !failed(); ++i) {
        size_t at = stream_.offset();
        int32_t consumerIndex = stream_.readInt32();
        int32_t producerIndex = stream_.readInt32();
        int32_t position = stream_.readInt32();
        Operator* consumer = tableEntry(consumerIndex, at, "extra link consumer");
        Operator* producer = tableEntry(producerIndex, at + 4, "extra link producer");
        if (failed()) return;
        // position may equal the input count, which puts the producer after every existing input.
        if (position < 0 || position > consumer->inputs.size()) {
            failAtOperator(consumerIndex, at + 8, ErrorKind::BadPosition,
                           "extra link position " + std::to_string(position) + " is outside its " +
                               std::to_string(consumer->inputs.size()) + " inputs");
            return;
        }
        consumer->insertInput(producer, position);
    }
}

void ProjectReader::resolveAllLinks() {
    if (failed()) return;
    for (int32_t index = 1; index <= lastIndex_; ++index) {
        // The table records a failed lookup itself; its error supplies the message and link target
        // for the operator whose links failed.
        table_.at(index)->resolveLinks(table_);
        if (table_.failed()) {
            failAtOperator(index, recordOffsets_[size_t(index)], ErrorKind::BadLink, table_.error().message,
                           table_.error().place.linkTarget);
            return;
        }
    }
}

void ProjectReader::checkGraph() {
    if (failed()) return;
    std::vector<Operator*> loaded;
    for (int32_t index = 1; index <= lastIndex_; ++index) loaded.push_back(table_.at(index));
    auto checked = checkInvalidationGraph(loaded, MAX_PATHS_PER_CHANGE, MAX_PATH);
    if (checked) return;
    const GraphProblem* problem = &checked.error();
    // Name the nearest loaded operator: parameters and clocks have no index.
    for (int32_t index = 1; index <= lastIndex_; ++index) {
        if (table_.at(index) == problem->at) {
            failAtOperator(index, recordOffsets_[size_t(index)], ErrorKind::BadGraph, problem->reason);
            return;
        }
    }
    stream_.failAt(stream_.offset(), "in the links of this section: " + problem->reason, ErrorKind::BadGraph);
}

void ProjectReader::readTimeline() {
    while (!failed()) {
        // Tracks follow one another until a clip count of 0; each clip record holds an operator
        // index, then start, end, local offset and time scale.
        int32_t clipCount = stream_.readCount("clip count", 16);
        if (clipCount == 0 || failed()) return;
        auto track = std::make_unique<Track>();
        for (int32_t i = 0; i < clipCount && !failed(); ++i) {
            size_t at = stream_.offset();
            auto clip = std::make_unique<Clip>();
            int32_t index = stream_.readInt32();
            clip->start = stream_.readFixed();
            clip->end = stream_.readFixed();
            clip->localOffset = stream_.readFixed();
            clip->timeScale = stream_.readFixed();
            clip->op = tableEntry(index, at, "clip operator");
            if (failed()) return;
            // The clocks and LocalTime nodes a clip's operator reaches are gathered once here for
            // applyLocalTime; the LocalTime walk is bounded by MAX_CLIP_WALK.
            collectAnimationClocks(*clip->op, clip->animationClocks);
            if (!collectLocalTimes(*clip->op, clip->localTimes, MAX_CLIP_WALK)) {
                failAtOperator(index, at, ErrorKind::BadGraph,
                               "the clip showing it reaches its inputs along too many paths");
                return;
            }
            track->clips.push_back(std::move(clip));
        }
        // A track joins the project only when all its clips loaded; a failed one is dropped with
        // its clips.
        project_.tracks.push_back(std::move(track));
        drawLoadingFrame();
    }
}

void ProjectReader::applySettings() {
    if (failed()) return;
    int32_t n = stream_.readCount("settings count", 4);
    // The i-th receiver record takes the i-th of these values; booleans become 1 or 0.
    const float values[] = {float(settings_.sampling), settings_.aspectRatio, settings_.msLinear ? 1.0f : 0.0f,
                            float(settings_.quality), settings_.vertexTextureSupport ? 1.0f : 0.0f};
    // Receivers beyond the five known values are read and ignored; with
    // fewer, only the values that have a receiver are applied.
    std::vector<std::pair<FloatOperator*, float>> receivers;
    for (int32_t i = 0; i < n && !failed(); ++i) {
        size_t at = stream_.offset();
        int32_t index = stream_.readInt32();
        Operator* op = tableEntry(index, at, "settings receiver");
        if (failed()) return;
        auto* receiver = dynamic_cast<FloatOperator*>(op);
        if (!receiver) {
            failAtOperator(index, at, ErrorKind::BadReceiver, "a settings receiver that is not a float node");
            return;
        }
        if (i < int32_t(std::size(values))) receivers.emplace_back(receiver, values[i]);
    }
    // Values are set only after every receiver record passed its checks, so a bad list sets none
    // of them.
    for (auto [receiver, value] : receivers) receiver->setValue(value);
}

void ProjectReader::rejectTrailingBytes() {
    // Any byte left after the settings fails the load with its count.
    if (failed() || stream_.remaining() == 0) return;
    stream_.fail(std::to_string(stream_.remaining()) + " unexpected bytes after the settings section",
                 ErrorKind::TrailingBytes);
}

void ProjectReader::failAtOperator(int32_t index, size_t at, ErrorKind kind, std::string message, int32_t linkTarget) {
    Error error;
    error.kind = kind;
    error.place.offset = at;
    error.place.operatorIndex = index;
    if (const OperatorType* type = findOperatorType(table_.at(index)->typeId())) error.place.operatorClass = type->name;
    // offset is where the fault lies, recordOffset where the operator's record began.
    error.place.recordOffset = recordOffsets_[size_t(index)];
    error.place.linkTarget = linkTarget;
    error.message = std::move(message);
    stream_.fail(std::move(error));
}

}  // namespace tarnwick
