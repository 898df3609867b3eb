// SetupDialogState: the setup dialog's lists, selections and switches, and the
// rules that build the Resolution list, apart from the window that shows them.
#pragma once

#include "base/DynArray.h"
#include "core/Project.h"
#include "platform/window/SetupDialog.h"
#include "project/Settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

// The text of a Resolution list entry, such as "1024x768".
std::string resolutionText(Resolution resolution);

class SetupDialogState final : public SetupDialogController {
public:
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
    bool running() const override { return running_; }
    bool cancelled() const override { return cancelled_; }

    // Copies the chosen values into settings. A selection outside its list
    // (nothing selected, or an old position a rebuilt list no longer has)
    // takes the first entry; an empty list leaves its field as it was.
    void copyChoices(Settings& settings) const;

private:
    void buildResolutionList();

    bool running_ = false;
    bool cancelled_ = false;
    bool fullScreen_ = true;
    bool msLinear_ = true;
    std::vector<DisplayMode> displayModes_;

    DynArray<Resolution> resolutions_;
    DynArray<int32_t> samplingValues_;
    DynArray<int32_t> qualityValues_;
    DynArray<float> aspectValues_;

    int32_t resolutionSelection_ = 0;
    int32_t samplingSelection_ = 0;
    int32_t qualitySelection_ = 0;
    int32_t aspectSelection_ = 0;
    // Where the preferred size was last found; survives rebuilds, so when a
    // rebuilt list lacks that size the old position stays selected.
    int32_t currentResolutionSelection_ = -1;
};

}  // namespace tarnwick
