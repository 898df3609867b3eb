/*
 * Holds the setup dialog's lists, selections and switches as plain data and answers the view a
 * window draws from them. open fills the fixed lists and builds the Resolution list from the
 * display modes; select, press and command then change selections, focus and switches. Every
 * change of the chosen resolution runs followResolution, which moves the AspectRatio selection to
 * that size's ratio. Selections are stored as given, even outside their lists, and only the
 * reading helpers fall back to the first entry when values are taken.
 */
#include "app/player/SetupDialogState.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <numeric>

namespace tarnwick {

namespace {

// A list entry's value with its text; listView takes the texts by position, so a list's values and
// texts must keep the same order.
template <typename T>
struct Choice {
    T value;
    const char* text;
};

// The quality values equal their positions, 0 to 4, and the list starts on position 2, "Medium".
constexpr Choice<int32_t> QUALITY_CHOICES[] = {{0, "Poor"}, {1, "Low"}, {2, "Medium"}, {3, "High"}, {4, "Ultra"}};
constexpr int32_t INITIAL_QUALITY = 2;
// One list for every way of smoothing edges, so no two controls can ask for
// both; it stands where the multisampling list stood, and its entries fit
// that narrow column.
constexpr Choice<AntiAliasing> ANTI_ALIASING_CHOICES[] = {{AntiAliasing::Off, "No"},
                                                          {AntiAliasing::PostProcess, "Post"},
                                                          {AntiAliasing::Multisample2x, "2x"},
                                                          {AntiAliasing::Multisample4x, "4x"}};
// value is across / down, which a size matches exactly when its sides stand
// in that ratio.
struct AspectRatioChoice {
    // across and down give the exact ratio that aspectOfSize tests by cross-multiplying; value is
    // only what copyChoices puts into the settings.
    int32_t across, down;
    float value;
    const char* text;
};
constexpr AspectRatioChoice ASPECT_CHOICES[] = {
    {4, 3, 1.3333334f, "4:3"}, {5, 4, 1.25f, "5:4"}, {16, 9, 1.7777778f, "16:9"}, {16, 10, 1.6f, "16:10"}};

// The windowed list is fixed and ignores the display modes; INITIAL_RESOLUTION is preferred on a
// first build and whenever nothing inside the old list is selected.
constexpr Resolution WINDOWED_RESOLUTIONS[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
constexpr Resolution INITIAL_RESOLUTION = {1024, 768};
// The show's window always switches the display to 32 bits per pixel.
constexpr int32_t FULL_SCREEN_BITS_PER_PIXEL = 32;

bool sameSize(Resolution a, Resolution b) { return a.width == b.width && a.height == b.height; }

// False for -1, the list box's "none", and for positions that a shorter rebuilt list no longer
// has.
template <typename T>
bool inside(const DynArray<T>& values, int32_t position) {
    return position >= 0 && position < values.size();
}

// Fills values from choices and answers the initial selection.
template <typename T, size_t N>
int32_t fillList(DynArray<T>& values, const Choice<T> (&choices)[N], int32_t initial) {
    // Refills from scratch, so a second open does not double the list; the initial selection is
    // returned unchecked.
    values.clear();
    for (const Choice<T>& choice : choices) values.append(choice.value);
    return initial;
}

template <typename T, size_t N>
SetupListView listView(const DynArray<T>& values, const Choice<T> (&choices)[N], int32_t selection) {
    // One text per value, taken from choices by position, so values must have been filled from
    // these same choices; before open both are empty and so is the view's list.
    SetupListView view;
    for (int32_t i = 0; i < values.size(); ++i) view.texts.emplace_back(choices[i].text);
    view.selection = selection;
    return view;
}

// The entry a selection stands for when the choices are taken; null for an
// empty list.
template <typename T>
const T* chosen(const DynArray<T>& values, int32_t selection) {
    if (values.size() == 0) return nullptr;
    // An out-of-range selection reads as the first entry, so a selection of -1 takes entry 0.
    return &values[inside(values, selection) ? selection : 0];
}

// The view's lists are indexed by SetupList's numeric value.
SetupListView& listOf(SetupDialogView& view, SetupList list) { return view.lists[size_t(list)]; }

// Controls numbered below SETUP_LIST_COUNT are lists; press casts such a control straight to a
// SetupList, so a list control and its list share a number.
bool isList(SetupControl control) { return int32_t(control) < SETUP_LIST_COUNT; }

}  // namespace

// Fixed ratios are tested by cross-multiplying in 64 bits, so neither an int32 overflow nor float
// rounding decides a match: 1280 x 1024 gives 1280 * 4 = 1024 * 5 = 5120, so "5:4".
std::optional<AspectChoice> aspectOfSize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    for (const AspectRatioChoice& choice : ASPECT_CHOICES) {
        if (int64_t(width) * choice.down == int64_t(height) * choice.across) return AspectChoice{choice.value, choice.text};
    }
    // Reached only when no fixed entry is equal; both sides are positive here, so the divisor is
    // at least 1.
    const int32_t divisor = std::gcd(width, height);
    return AspectChoice{float(double(width) / double(height)),
                        std::to_string(width / divisor) + ":" + std::to_string(height / divisor)};
}

std::string resolutionText(Resolution resolution) {
    return std::to_string(resolution.width) + "x" + std::to_string(resolution.height);
}

void SetupDialogState::open(const std::vector<DisplayMode>& displayModes) {
    displayModes_ = displayModes;
    fullScreen_ = true;
    msLinear_ = true;
    qualitySelection_ = fillList(qualityValues_, QUALITY_CHOICES, INITIAL_QUALITY);
    fillList(antiAliasingValues_, ANTI_ALIASING_CHOICES, 0);
    // The Sampling selection is the position of initialAntiAliasing_; when the list lacks it, find
    // answers the end, the selection becomes 4, outside the list, and copyChoices takes entry 0.
    antiAliasingSelection_ = int32_t(
        std::find(antiAliasingValues_.begin(), antiAliasingValues_.end(), initialAntiAliasing_) -
        antiAliasingValues_.begin());
    aspects_.clear();
    aspectSelection_ = 0;
    for (const AspectRatioChoice& choice : ASPECT_CHOICES) aspects_.push_back({choice.value, choice.text});
    // Forgetting the followed size makes the build below select an aspect even when the size
    // matches the one followed before this open.
    followedSize_.reset();
    focus_ = SetupControl::Resolution;
    buildResolutionList();
    running_ = true;
}

void SetupDialogState::buildResolutionList() {
    // The size selected before the rebuild. Nothing inside the old list is
    // selected on the first build, and after a rebuild that lacked the
    // preferred size; reading that old position would leave the list.
    Resolution preferred =
        inside(resolutions_, resolutionSelection_) ? resolutions_[resolutionSelection_] : INITIAL_RESOLUTION;

    resolutions_.clear();
    if (fullScreen_) {
        for (const DisplayMode& mode : displayModes_) {
            // Only 32-bit modes are listed, in the order of the display modes; no modes, or none
            // at 32 bits, leaves the full-screen list empty.
            if (mode.bitsPerPixel != FULL_SCREEN_BITS_PER_PIXEL) continue;
            Resolution size{mode.width, mode.height};
            // Modes differ in refresh rate too; the list shows each size once.
            bool listed = std::any_of(resolutions_.begin(), resolutions_.end(),
                                      [&](Resolution entry) { return sameSize(entry, size); });
            if (!listed) resolutions_.append(size);
        }
    } else {
        for (Resolution size : WINDOWED_RESOLUTIONS) resolutions_.append(size);
    }

    // Each size is listed once, so at most one entry matches. When none does,
    // currentResolutionSelection_ keeps the position found on an earlier build (-1 before any): if
    // 1024x768 was found at 2 and a size the new list lacks was chosen since, position 2 of the
    // new list is selected, or nothing inside it when the list is shorter.
    for (int32_t i = 0; i < resolutions_.size(); ++i) {
        if (sameSize(resolutions_[i], preferred)) currentResolutionSelection_ = i;
    }
    resolutionSelection_ = currentResolutionSelection_;
    // Runs after every rebuild, but changes the aspect only when the size now chosen differs from
    // the one last followed.
    followResolution();
}

void SetupDialogState::followResolution() {
    // An unchanged size returns early, keeping any aspect picked by hand since it was last
    // followed.
    const Resolution* size = chosen(resolutions_, resolutionSelection_);
    if (!size || (followedSize_ && sameSize(*followedSize_, *size))) return;
    followedSize_ = *size;
    std::optional<AspectChoice> aspect = aspectOfSize(size->width, size->height);
    if (!aspect) return;
    // Drops the extra entry a previous non-fixed size added, so at most one such entry is listed;
    // a fixed ratio is then found by its text.
    aspects_.resize(std::size(ASPECT_CHOICES));
    for (size_t i = 0; i < aspects_.size(); ++i) {
        if (aspects_[i].text == aspect->text) {
            aspectSelection_ = int32_t(i);
            return;
        }
    }
    // 1360 x 768, for example, matches no fixed ratio: their divisor is 16, so "85:48" is appended
    // and selected as position 4.
    aspects_.push_back(*aspect);
    aspectSelection_ = int32_t(aspects_.size()) - 1;
}

SetupDialogView SetupDialogState::view() const {
    SetupDialogView view;
    SetupListView& resolutionList = listOf(view, SetupList::Resolution);
    // Selections go out as stored, including -1 and positions past the end.
    for (Resolution size : resolutions_) resolutionList.texts.push_back(resolutionText(size));
    resolutionList.selection = resolutionSelection_;
    SetupListView& aspectList = listOf(view, SetupList::AspectRatio);
    for (const AspectChoice& aspect : aspects_) aspectList.texts.push_back(aspect.text);
    aspectList.selection = aspectSelection_;
    listOf(view, SetupList::Quality) = listView(qualityValues_, QUALITY_CHOICES, qualitySelection_);
    listOf(view, SetupList::Sampling) =
        listView(antiAliasingValues_, ANTI_ALIASING_CHOICES, antiAliasingSelection_);
    view.fullScreen = fullScreen_;
    view.msLinear = msLinear_;
    view.focus = focus_;
    return view;
}

void SetupDialogState::select(SetupList list, int32_t position) {
    switch (list) {
    case SetupList::Resolution:
        // Only a Resolution change re-runs followResolution; an aspect picked afterwards stands
        // until the resolution changes.
        resolutionSelection_ = position;
        followResolution();
        break;
    case SetupList::AspectRatio: aspectSelection_ = position; break;
    case SetupList::Quality: qualitySelection_ = position; break;
    case SetupList::Sampling: antiAliasingSelection_ = position; break;
    }
}

void SetupDialogState::press(SetupKey key) {
    const auto moveFocus = [this](int32_t step) {
        // Adding the control count before the modulo keeps a step back from the first control
        // non-negative: with N controls, (0 - 1 + N) % N = N - 1, the last.
        focus_ = SetupControl((int32_t(focus_) + step + SETUP_CONTROL_COUNT) % SETUP_CONTROL_COUNT);
    };
    switch (key) {
    case SetupKey::Return: command(SetupCommand::Start); break;
    case SetupKey::Escape: command(SetupCommand::Exit); break;
    case SetupKey::Tab:
    case SetupKey::Right: moveFocus(1); break;
    case SetupKey::BackTab:
    case SetupKey::Left: moveFocus(-1); break;
    case SetupKey::Up:
    case SetupKey::Down:
        // Up and Down on a check box do nothing.
        if (isList(focus_)) moveSelection(SetupList(focus_), key == SetupKey::Down ? 1 : -1);
        break;
    case SetupKey::Space:
        if (focus_ == SetupControl::FullScreen) command(SetupCommand::ToggleFullScreen);
        if (focus_ == SetupControl::MsLinear) command(SetupCommand::ToggleMsLinear);
        break;
    }
}

void SetupDialogState::moveSelection(SetupList list, int32_t step) {
    // Count and selection come from the same view the window draws, so the step matches what is on
    // screen; each key builds every list's texts once.
    const SetupListView shown = view().lists[size_t(list)];
    const int32_t count = int32_t(shown.texts.size());
    if (count == 0) return;
    int32_t position = shown.selection;
    if (position < 0 || position >= count) {
        position = step > 0 ? 0 : count - 1;
    } else {
        // Inside the list the step clamps at the ends instead of wrapping: with 5 entries, Down
        // from 4 stays at 4.
        position = std::clamp(position + step, 0, count - 1);
    }
    select(list, position);
}

void SetupDialogState::command(SetupCommand command) {
    switch (command) {
    case SetupCommand::Start:
        cancelled_ = false;
        running_ = false;
        break;
    case SetupCommand::Exit:
        cancelled_ = true;
        running_ = false;
        break;
    case SetupCommand::Close:
        // Leaves cancelled_ as it stands, false unless Exit set it.
        running_ = false;
        break;
    case SetupCommand::ToggleFullScreen:
        fullScreen_ = !fullScreen_;
        // The rebuild selects the previous size again when the new list has it.
        buildResolutionList();
        break;
    case SetupCommand::ToggleMsLinear:
        msLinear_ = !msLinear_;
        break;
    }
}

void SetupDialogState::copyChoices(Settings& settings) const {
    if (const AntiAliasing* choice = chosen(antiAliasingValues_, antiAliasingSelection_)) {
        applyAntiAliasing(*choice, settings);
    }
    if (const Resolution* size = chosen(resolutions_, resolutionSelection_)) {
        settings.width = size->width;
        settings.height = size->height;
    }
    if (const int32_t* quality = chosen(qualityValues_, qualitySelection_)) settings.quality = *quality;
    // aspects_ is a std::vector, not a DynArray, so chosen does not apply and its fallback to
    // entry 0 is written out here.
    if (!aspects_.empty()) {
        const bool inList = aspectSelection_ >= 0 && aspectSelection_ < int32_t(aspects_.size());
        settings.aspectRatio = aspects_[inList ? size_t(aspectSelection_) : 0].value;
    }
    // The switches have no list behind them and are copied as they stand.
    settings.fullScreen = fullScreen_;
    settings.msLinear = msLinear_;
}

}  // namespace tarnwick
