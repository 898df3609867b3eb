#include "app/player/SetupDialogState.h"

#include <algorithm>
#include <cstddef>

namespace tarnwick {

namespace {

template <typename T>
struct Choice {
    T value;
    const char* text;
};

constexpr Choice<int32_t> QUALITY_CHOICES[] = {{0, "Poor"}, {1, "Low"}, {2, "Medium"}, {3, "High"}, {4, "Ultra"}};
constexpr int32_t INITIAL_QUALITY = 2;
constexpr Choice<int32_t> SAMPLING_CHOICES[] = {{0, "No"}, {2, "2x"}, {4, "4x"}};
constexpr int32_t INITIAL_SAMPLING = 1;
constexpr Choice<float> ASPECT_CHOICES[] = {{1.3333334f, "4:3"}, {1.25f, "5:4"}, {1.7777778f, "16:9"}, {1.6f, "16:10"}};
constexpr int32_t INITIAL_ASPECT = 0;

constexpr Resolution WINDOWED_RESOLUTIONS[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
constexpr Resolution INITIAL_RESOLUTION = {1024, 768};
// The show's window always switches the display to 32 bits per pixel.
constexpr int32_t FULL_SCREEN_BITS_PER_PIXEL = 32;

bool sameSize(Resolution a, Resolution b) { return a.width == b.width && a.height == b.height; }

template <typename T>
bool inside(const DynArray<T>& values, int32_t position) {
    return position >= 0 && position < values.size();
}

// Fills values from choices and answers the initial selection.
template <typename T, size_t N>
int32_t fillList(DynArray<T>& values, const Choice<T> (&choices)[N], int32_t initial) {
    values.clear();
    for (const Choice<T>& choice : choices) values.append(choice.value);
    return initial;
}

template <typename T, size_t N>
SetupListView listView(const DynArray<T>& values, const Choice<T> (&choices)[N], int32_t selection) {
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
    return &values[inside(values, selection) ? selection : 0];
}

SetupListView& listOf(SetupDialogView& view, SetupList list) { return view.lists[size_t(list)]; }

}  // namespace

std::string resolutionText(Resolution resolution) {
    return std::to_string(resolution.width) + "x" + std::to_string(resolution.height);
}

void SetupDialogState::open(const std::vector<DisplayMode>& displayModes) {
    displayModes_ = displayModes;
    fullScreen_ = true;
    msLinear_ = true;
    qualitySelection_ = fillList(qualityValues_, QUALITY_CHOICES, INITIAL_QUALITY);
    samplingSelection_ = fillList(samplingValues_, SAMPLING_CHOICES, INITIAL_SAMPLING);
    aspectSelection_ = fillList(aspectValues_, ASPECT_CHOICES, INITIAL_ASPECT);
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

    for (int32_t i = 0; i < resolutions_.size(); ++i) {
        if (sameSize(resolutions_[i], preferred)) currentResolutionSelection_ = i;
    }
    resolutionSelection_ = currentResolutionSelection_;
}

SetupDialogView SetupDialogState::view() const {
    SetupDialogView view;
    SetupListView& resolutionList = listOf(view, SetupList::Resolution);
    for (Resolution size : resolutions_) resolutionList.texts.push_back(resolutionText(size));
    resolutionList.selection = resolutionSelection_;
    listOf(view, SetupList::AspectRatio) = listView(aspectValues_, ASPECT_CHOICES, aspectSelection_);
    listOf(view, SetupList::Quality) = listView(qualityValues_, QUALITY_CHOICES, qualitySelection_);
    listOf(view, SetupList::Sampling) = listView(samplingValues_, SAMPLING_CHOICES, samplingSelection_);
    view.fullScreen = fullScreen_;
    view.msLinear = msLinear_;
    return view;
}

void SetupDialogState::select(SetupList list, int32_t position) {
    switch (list) {
    case SetupList::Resolution: resolutionSelection_ = position; break;
    case SetupList::AspectRatio: aspectSelection_ = position; break;
    case SetupList::Quality: qualitySelection_ = position; break;
    case SetupList::Sampling: samplingSelection_ = position; break;
    }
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
        running_ = false;
        break;
    case SetupCommand::ToggleFullScreen:
        fullScreen_ = !fullScreen_;
        buildResolutionList();
        break;
    case SetupCommand::ToggleMsLinear:
        msLinear_ = !msLinear_;
        break;
    }
}

void SetupDialogState::copyChoices(Settings& settings) const {
    if (const int32_t* sampling = chosen(samplingValues_, samplingSelection_)) settings.sampling = *sampling;
    if (const Resolution* size = chosen(resolutions_, resolutionSelection_)) {
        settings.width = size->width;
        settings.height = size->height;
    }
    if (const int32_t* quality = chosen(qualityValues_, qualitySelection_)) settings.quality = *quality;
    if (const float* aspect = chosen(aspectValues_, aspectSelection_)) settings.aspectRatio = *aspect;
    settings.fullScreen = fullScreen_;
    settings.msLinear = msLinear_;
}

}  // namespace tarnwick
