/*
 * Carries out one set edit: it parses the command line against SET_COMMAND, picks the one form the
 * options ask for, opens the show named by SHOW as an EditModel, applies the edit and saves.
 * formOf looks only at which options are present, so every usage mistake is reported before any
 * file is opened. edit turns TARGET, --clip, --key and the rest into addresses and calls one
 * EditModel edit, after keyAt for the key forms. save is reached only after that edit succeeds.
 */
#include "app/cli/SetCommand.h"

#include "app/cli/CommandTables.h"
#include "authoring/EditModel.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace tarnwick {

namespace {

// Builds a BadUsage error without an ErrorPlace, unlike refuse in formOf, which places its errors
// at an option.
Unexpected<Error> badUsage(std::string message) { return unexpectedError(ErrorKind::BadUsage, std::move(message)); }

// Which of the command's forms the options ask for, each checked for
// options that belong to another form.
enum class SetForm { Parameter, Key, DeleteKey, CurveKinds, Clip };

// The checks run in a fixed order: --clip first, then --delete-key, then --key, then the curve
// kinds, and a bare parameter last. Each branch first refuses options of other forms, then demands
// what it needs. For example, --key 2 --interpolation linear fails at --interpolation, and --tcb
// without --key fails as "a parameter; give --key TIME". --component passes with both key forms
// and the curve kinds.
Expected<SetForm, Error> formOf(const ParsedOptions& options) {
    // Returns the first of names present, in list order, or an empty string, which callers read as
    // none given.
    auto given = [&](std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (options.has(name)) return std::string(name);
        }
        return std::string();
    };
    // Turns the first stray option into a BadUsage error placed at it, e.g. "--tcb does not go
    // with --delete-key"; nullopt when none is present.
    auto refuse = [&](std::initializer_list<const char*> names, const std::string& form) -> std::optional<Error> {
        std::string stray = given(names);
        if (stray.empty()) return std::nullopt;
        return Error{ErrorKind::BadUsage, ErrorPlace::atOption(stray), stray + " does not go with " + form};
    };
    const auto KEY_OPTIONS = {"--key", "--move-to", "--tcb", "--delete-key", "--component"};
    const auto KIND_OPTIONS = {"--interpolation", "--before", "--after"};
    if (options.has("--clip")) {
        if (options.has("TARGET")) return badUsage("--clip edits a clip; it takes no NAME.PARAMETER");
        if (auto stray = refuse(KEY_OPTIONS, "--clip")) return unexpected(std::move(*stray));
        if (auto stray = refuse(KIND_OPTIONS, "--clip")) return unexpected(std::move(*stray));
        if (!options.has("--start") && !options.has("--end")) return badUsage("--clip needs --start, --end or both");
        return SetForm::Clip;
    }
    if (auto stray = refuse({"--track", "--start", "--end"}, "a parameter; give --clip NAME")) {
        return unexpected(std::move(*stray));
    }
    if (!options.has("TARGET")) return badUsage("give NAME.PARAMETER, or --clip NAME");
    if (options.has("--delete-key")) {
        if (auto stray = refuse({"--key", "--move-to", "--tcb"}, "--delete-key")) return unexpected(std::move(*stray));
        if (auto stray = refuse(KIND_OPTIONS, "--delete-key")) return unexpected(std::move(*stray));
        if (options.has("VALUE")) return badUsage("--delete-key takes no VALUE");
        return SetForm::DeleteKey;
    }
    if (options.has("--key")) {
        if (auto stray = refuse(KIND_OPTIONS, "--key")) return unexpected(std::move(*stray));
        // --key alone would change nothing, so a VALUE, a new time or a TCB must come with it.
        if (!options.has("VALUE") && !options.has("--move-to") && !options.has("--tcb")) {
            return badUsage("--key needs the key's VALUE, --move-to or --tcb");
        }
        return SetForm::Key;
    }
    if (auto stray = refuse({"--move-to", "--tcb"}, "a parameter; give --key TIME")) {
        return unexpected(std::move(*stray));
    }
    if (!given(KIND_OPTIONS).empty()) {
        if (options.has("VALUE")) return badUsage("the curve's kinds take no VALUE");
        return SetForm::CurveKinds;
    }
    if (auto stray = refuse({"--component"}, "a parameter's VALUE; it chooses the curve of --key")) {
        return unexpected(std::move(*stray));
    }
    if (!options.has("VALUE")) return badUsage("give the parameter's VALUE");
    return SetForm::Parameter;
}

// Lets an absent option reach EditModel as nullopt rather than as text.
std::optional<std::string> optional(const ParsedOptions& options, const char* name) {
    return options.has(name) ? std::optional(options.text(name)) : std::nullopt;
}

// "0.5,0,-1": tension, continuity and bias; the compiler judges each.
Expected<std::array<std::string, 3>, Error> parseTcb(const std::string& text) {
    // Only the comma count is checked: "0.5,0,-1" gives first=3, second=5 and the parts "0.5", "0"
    // and "-1", while ",," passes as three empty strings.
    if (std::count(text.begin(), text.end(), ',') != 2) {
        return unexpectedError(ErrorKind::BadOptionValue, "--tcb takes three numbers, T,C,B; not '" + text + "'",
                               ErrorPlace::atOption("--tcb"));
    }
    size_t first = text.find(',');
    size_t second = text.find(',', first + 1);
    return std::array<std::string, 3>{text.substr(0, first), text.substr(first + 1, second - first - 1),
                                      text.substr(second + 1)};
}

// The clip that shows the operator: the only one, or the only one on the
// track given.
Expected<ClipAddress, Error> clipShowing(const EditModel& model, const std::string& name,
                                         std::optional<int64_t> track) {
    // Matches on the text of each clip's operator reference, over every track or only the one
    // given; a track number outside the show matches nothing.
    std::vector<ClipAddress> found;
    const std::vector<TrackRecord>& tracks = model.show().tracks;
    for (size_t t = 0; t < tracks.size(); ++t) {
        if (track && int64_t(t) != *track) continue;
        for (size_t c = 0; c < tracks[t].clips.size(); ++c) {
            if (referenceText(tracks[t].clips[c].op) == name) found.push_back({int32_t(t), int32_t(c)});
        }
    }
    std::string where = track ? " on track " + std::to_string(*track) : "";
    if (found.empty()) {
        return unexpectedError(ErrorKind::BadName, "no clip shows '" + name + "'" + where,
                               ErrorPlace::inFile(model.files()[0].name));
    }
    // Ambiguity is refused, not resolved. The list names each match's track, so a track repeats
    // when it holds two matches, and --track is suggested only when it was not given.
    if (found.size() > 1) {
        std::string list;
        for (const ClipAddress& clip : found) list += (list.empty() ? "" : ", ") + std::to_string(clip.track);
        return unexpectedError(ErrorKind::BadName,
                               "'" + name + "' is shown by " + std::to_string(found.size()) + " clips" + where +
                                   " (on tracks " + list + ")" + (track ? "" : "; choose one with --track N"),
                               ErrorPlace::inFile(model.files()[0].name));
    }
    return found[0];
}

Expected<EditResult, Error> edit(EditModel& model, const ParsedOptions& options, SetForm form) {
    if (form == SetForm::Clip) {
        std::optional<int64_t> track = options.has("--track") ? std::optional(options.integer("--track")) : std::nullopt;
        auto clip = clipShowing(model, options.text("--clip"), track);
        if (!clip) return unexpected(std::move(clip.error()));
        return model.setClipTimes(*clip, optional(options, "--start"), optional(options, "--end"));
    }
    // TARGET is split at its last dot, so "@3.scale" gives operator "@3" and parameter "scale",
    // and the parameter never holds a dot.
    const std::string& target = options.text("TARGET");
    size_t dot = target.rfind('.');
    std::optional<OperatorAddress> op =
        dot == std::string::npos ? std::nullopt : parseOperatorAddress(std::string_view(target).substr(0, dot));
    // Refused when there is no dot, the part before it is no operator address, or nothing follows
    // the dot, as in "glow.".
    if (!op || dot + 1 == target.size()) {
        return unexpectedError(ErrorKind::BadOptionValue,
                               "'" + target + "' is not NAME.PARAMETER (NAME an operator's name or @N)",
                               ErrorPlace::atOption("TARGET"));
    }
    std::string parameter = target.substr(dot + 1);
    if (form == SetForm::Parameter) return model.setParameter(*op, parameter, options.text("VALUE"));
    // Without --component the curve is number 0.
    CurveAddress curve{*op, parameter, options.has("--component") ? int32_t(options.integer("--component")) : 0};
    if (form == SetForm::CurveKinds) {
        return model.setCurveModes(curve, {optional(options, "--interpolation"), optional(options, "--before"),
                                           optional(options, "--after")});
    }
    // Both key forms name the key by its time text; keyAt's error is held for the choice below
    // rather than returned at once.
    const std::string& time = options.text(form == SetForm::DeleteKey ? "--delete-key" : "--key");
    auto key = model.keyAt(curve, time);
    if (form == SetForm::DeleteKey) {
        if (!key) return unexpected(std::move(key.error()));
        return model.deleteKey(curve, *key);
    }
    KeyText change{options.has("--move-to") ? optional(options, "--move-to") : std::nullopt,
                   optional(options, "VALUE"), std::nullopt};
    if (options.has("--tcb")) {
        auto tcb = parseTcb(options.text("--tcb"));
        if (!tcb) return unexpected(std::move(tcb.error()));
        change.tcb = *tcb;
    }
    if (key) return model.setKey(curve, *key, change);
    // No key there yet: a new one, unless the key was to move.
    if (key.error().kind != ErrorKind::BadValue || options.has("--move-to")) return unexpected(std::move(key.error()));
    // The new key goes at the time given to --key.
    change.time = time;
    return model.addKey(curve, change);
}

}  // namespace

// Usage problems from parsing and formOf are reported before EditModel::open is called.
int setCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    auto parsed = parseOptions(SET_COMMAND, args);
    if (!parsed) return usageError(SET_COMMAND, parsed.error(), err);
    if (parsed->help()) {
        out << commandHelp(SET_COMMAND);
        return 0;
    }
    auto form = formOf(*parsed);
    if (!form) return usageError(SET_COMMAND, form.error(), err);
    auto model = EditModel::open(parsed->text("SHOW"));
    if (!model) {
        err << "tarnwick: " << describe(model.error()) << "\n";
        return 1;
    }
    auto edited = edit(*model, *parsed, *form);
    if (!edited) {
        // A BadOptionValue from edit, such as a malformed TARGET or --tcb, is a command-line fault
        // and goes through usageError like a parse failure; other refusals are edit failures.
        if (edited.error().kind == ErrorKind::BadOptionValue) return usageError(SET_COMMAND, edited.error(), err);
        err << "tarnwick: " << describe(edited.error()) << "\n";
        return 1;
    }
    auto saved = model->save();
    if (!saved) {
        err << "tarnwick: " << describe(saved.error()) << "\n";
        return 1;
    }
    // Reported after a successful save, as warnings; the exit code stays 0.
    for (const std::string& kept : saved->keptBeside) {
        err << "tarnwick: " << kept << ": the file changed on disk while it was edited; that version is kept here\n";
    }
    return 0;
}

}  // namespace tarnwick
