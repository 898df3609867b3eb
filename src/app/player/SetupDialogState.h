// SetupDialogState: the setup dialog's lists, selections and switches, and the
// rules that build the Resolution list, apart from the window that shows them.
#pragma once

#include "app/player/AntiAliasing.h"
#include "base/DynArray.h"
#include "core/Project.h"
#include "platform/window/SetupDialog.h"
#include "project/Settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// The text of a Resolution list entry, such as "1024x768".
std::string resolutionText(Resolution resolution);

// The aspect ratio of a picture of a size, as the AspectRatio list names it:
// width and height divided by their greatest common divisor; the list's own
// entry when one is equal ("16:10" for 1280 x 800, 1.6), otherwise the
// reduced ratio ("683:384" for 1366 x 768, 1366 / 768). Nothing for a size
// that is not positive.
struct AspectChoice {
    float value;
    std::string text;
};
std::optional<AspectChoice> aspectOfSize(int32_t width, int32_t height);

class SetupDialogState final : public SetupDialogController {
public:
    // The anti-aliasing list (the Sampling list: "No", "Post", "2x", "4x")
    // starts on initialAntiAliasing, the driver's default.
    explicit SetupDialogState(AntiAliasing initialAntiAliasing = defaultAntiAliasing(false))
        : initialAntiAliasing_(initialAntiAliasing) {}

    // Ticks both check boxes, fills the fixed lists with their initial
    // selections and builds the Resolution list. The modes are kept for the
    // rebuilds that follow.
    void open(const std::vector<DisplayMode>& displayModes) override;
    SetupDialogView view() const override;
    // Stores the position as given, like a list box reports it (-1 for none).
    void select(SetupList list, int32_t position) override;
    // Toggling FullScreen rebuilds the Resolution list. Closing counts as
    // "start": only "exit" cancels.
    void command(SetupCommand command) override;
    // Return starts and Escape exits; Tab, Shift+Tab, Left and Right move the
    // focus through the controls (round, in SetupControl's order); Up and
    // Down move the focused list's selection (from nothing selected, Down
    // takes the first entry and Up the last), and Space toggles the focused
    // check box.
    void press(SetupKey key) override;
    bool running() const override { return running_; }
    bool cancelled() const override { return cancelled_; }

    // Copies the chosen values into settings. A selection outside its list
    // (nothing selected, or an old position a rebuilt list no longer has)
    // takes the first entry; an empty list leaves its field as it was.
    void copyChoices(Settings& settings) const;

private:
    void buildResolutionList();
    // Selects the aspect of the resolution the choices take, adding it to the
    // list when it is none of the fixed ones. Every change of the resolution
    // calls it; choosing an aspect afterwards overrides it.
    void followResolution();
    void moveSelection(SetupList list, int32_t step);

    AntiAliasing initialAntiAliasing_;
    bool running_ = false;
    bool cancelled_ = false;
    bool fullScreen_ = true;
    bool msLinear_ = true;
    std::vector<DisplayMode> displayModes_;

    DynArray<Resolution> resolutions_;
    DynArray<AntiAliasing> antiAliasingValues_;
    DynArray<int32_t> qualityValues_;
    // The fixed aspects, and the chosen resolution's when it is none of them.
    std::vector<AspectChoice> aspects_;
    SetupControl focus_ = SetupControl::Resolution;

    int32_t resolutionSelection_ = 0;
    int32_t antiAliasingSelection_ = 0;
    int32_t qualitySelection_ = 0;
    int32_t aspectSelection_ = 0;
    // Where the preferred size was last found; survives rebuilds, so when a
    // rebuilt list lacks that size the old position stays selected.
    int32_t currentResolutionSelection_ = -1;
    // The size the aspect last followed.
    std::optional<Resolution> followedSize_;
};

}  // namespace tarnwick
