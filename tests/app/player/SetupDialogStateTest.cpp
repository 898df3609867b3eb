/*
 * Checks SetupDialogState, the state behind the setup dialog, with no window or GUI toolkit
 * involved. open() takes the display's modes and fills the lists; select(), command() and press()
 * change selections, focus and the two check boxes; view() shows lists, focus and check boxes as a
 * dialog would draw them; copyChoices() writes the choices into Settings. The resolution list is
 * built from the display's 32-bit modes in full screen and from a fixed list when windowed, and is
 * rebuilt on each toggle, carrying the chosen size over when it can. The aspect list follows the
 * chosen size until an aspect is picked, and a copy made before open() leaves Settings as they
 * were.
 */
#include "app/player/SetupDialogState.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

namespace tarnwick {
namespace {

using Texts = std::vector<std::string>;

// The lists are indexed by the SetupList value itself.
const SetupListView& listOf(const SetupDialogView& view, SetupList list) { return view.lists[size_t(list)]; }

SetupListView resolutionList(const SetupDialogState& state) {
    return listOf(state.view(), SetupList::Resolution);
}

// Starts from a default-constructed Settings, so only what copyChoices writes differs.
Settings chosenSettings(const SetupDialogState& state) {
    Settings settings;
    state.copyChoices(settings);
    return settings;
}

// A display as displays usually report themselves: several depths and
// refresh rates per size.
const std::vector<DisplayMode> TYPICAL_DISPLAY = {
    {1920, 1080, 32}, {1920, 1080, 32}, {1280, 1024, 32}, {1280, 720, 32},
    {1024, 768, 16},  {1024, 768, 32},  {800, 600, 32},   {640, 480, 16},
};

// On the typical display the lists start on Medium, 2x and 4:3.
TEST(SetupDialogState, OpenFillsTheFixedListsWithTheirInitialSelections) {
    SetupDialogState state;
    state.open(TYPICAL_DISPLAY);
    SetupDialogView view = state.view();

    struct Case {
        const char* name;
        SetupList list;
        Texts texts;
        int32_t selection;
    };
    // The selections are positions in TEXTS: 2 is "Medium", 2 is "2x" and 0 is "4:3".
    const Case cases[] = {
        {"quality", SetupList::Quality, {"Poor", "Low", "Medium", "High", "Ultra"}, 2},
        {"anti-aliasing, on 2x by default", SetupList::Sampling, {"No", "Post", "2x", "4x"}, 2},
        {"aspect ratio", SetupList::AspectRatio, {"4:3", "5:4", "16:9", "16:10"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listOf(view, c.list).texts, c.texts);
        EXPECT_EQ(listOf(view, c.list).selection, c.selection);
    }
    EXPECT_TRUE(view.fullScreen);
    EXPECT_TRUE(view.msLinear);
    // open() leaves the dialog running until Start, Exit or Close.
    EXPECT_TRUE(state.running());
}

TEST(SetupDialogState, UntouchedDialogGivesTheDefaults) {
    SetupDialogState state;
    state.open(TYPICAL_DISPLAY);
    state.command(SetupCommand::Start);
    Settings settings;
    // Set by hand so that copyChoices() can be seen leaving it alone.
    settings.vertexTextureSupport = false;
    state.copyChoices(settings);

    EXPECT_EQ(settings.sampling, 2);
    EXPECT_FALSE(settings.postAntiAliasing);
    EXPECT_EQ(settings.quality, 2);
    // 4:3 comes from the default 1024x768 size, as aspectOfSize gives.
    EXPECT_EQ(settings.aspectRatio, 4.0f / 3.0f);
    EXPECT_EQ(settings.width, 1024);
    EXPECT_EQ(settings.height, 768);
    EXPECT_TRUE(settings.fullScreen);
    EXPECT_TRUE(settings.msLinear);
    // Not the dialog's to set: it is known only once the GL context exists.
    EXPECT_FALSE(settings.vertexTextureSupport);
}

// Each case makes one selection on a fresh dialog; the other fields must keep their defaults of
// 2x, Medium, 4:3 and 1024x768.
TEST(SetupDialogState, SelectedEntriesGiveTheirValues) {
    struct Case {
        const char* name;
        SetupList list;
        int32_t position;
        int32_t sampling;
        bool postAntiAliasing;
        int32_t quality;
        float aspectRatio;
        int32_t width, height;
    };
    // Sampling maps "No" to 0 samples, "Post" to 0 samples plus the post-process pass, "2x" to 2
    // and "4x" to 4; Resolution position 2 is 1280x720 in the typical display's list.
    const Case cases[] = {
        {"quality poor", SetupList::Quality, 0, 2, false, 0, 4.0f / 3.0f, 1024, 768},
        {"quality ultra", SetupList::Quality, 4, 2, false, 4, 4.0f / 3.0f, 1024, 768},
        {"anti-aliasing off", SetupList::Sampling, 0, 0, false, 2, 4.0f / 3.0f, 1024, 768},
        {"post-process anti-aliasing: single-sampled", SetupList::Sampling, 1, 0, true, 2, 4.0f / 3.0f, 1024, 768},
        {"anti-aliasing 2x", SetupList::Sampling, 2, 2, false, 2, 4.0f / 3.0f, 1024, 768},
        {"anti-aliasing 4x", SetupList::Sampling, 3, 4, false, 2, 4.0f / 3.0f, 1024, 768},
        {"aspect 5:4", SetupList::AspectRatio, 1, 2, false, 2, 1.25f, 1024, 768},
        {"aspect 16:9", SetupList::AspectRatio, 2, 2, false, 2, 16.0f / 9.0f, 1024, 768},
        {"aspect 16:10", SetupList::AspectRatio, 3, 2, false, 2, 1.6f, 1024, 768},
        // The aspect follows the resolution.
        {"resolution", SetupList::Resolution, 2, 2, false, 2, 16.0f / 9.0f, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupDialogState state;
        state.open(TYPICAL_DISPLAY);
        state.select(c.list, c.position);
        EXPECT_EQ(listOf(state.view(), c.list).selection, c.position);
        Settings settings = chosenSettings(state);
        EXPECT_EQ(settings.sampling, c.sampling);
        EXPECT_EQ(settings.postAntiAliasing, c.postAntiAliasing);
        EXPECT_EQ(settings.quality, c.quality);
        EXPECT_EQ(settings.aspectRatio, c.aspectRatio);
        EXPECT_EQ(settings.width, c.width);
        EXPECT_EQ(settings.height, c.height);
    }
}

// Only 32-bit modes are kept, each size once, in the order first met; the selection starts on
// 1024x768, or -1 if it is absent.
TEST(SetupDialogState, FullScreenListHasEach32BitSizeOnceInDisplayOrder) {
    struct Case {
        const char* name;
        std::vector<DisplayMode> modes;
        Texts texts;
        int32_t selection;
    };
    // In the typical display 1024x768 is fourth, position 3, once the repeated 1920x1080 and the
    // 16-bit 640x480 are left out.
    const Case cases[] = {
        {"typical display", TYPICAL_DISPLAY, {"1920x1080", "1280x1024", "1280x720", "1024x768", "800x600"}, 3},
        {"same size at 16 and 32 bits", {{1024, 768, 16}, {1024, 768, 32}}, {"1024x768"}, 0},
        {"same size at two refresh rates", {{800, 600, 32}, {1024, 768, 32}, {800, 600, 32}},
         {"800x600", "1024x768"}, 1},
        {"same width, other height", {{1024, 600, 32}, {1024, 768, 32}}, {"1024x600", "1024x768"}, 1},
        {"other depths left out", {{640, 480, 8}, {800, 600, 24}, {1280, 720, 32}, {1600, 1200, 16}},
         {"1280x720"}, -1},
        {"no 1024x768 selects nothing", {{1920, 1080, 32}, {1280, 720, 32}}, {"1920x1080", "1280x720"}, -1},
        {"no 32-bit mode", {{1024, 768, 16}}, {}, -1},
        {"no modes at all", {}, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupDialogState state;
        state.open(c.modes);
        SetupListView list = resolutionList(state);
        EXPECT_EQ(list.texts, c.texts);
        EXPECT_EQ(list.selection, c.selection);
    }
}

// Windowed, the list is the five fixed sizes, whatever the display reports.
TEST(SetupDialogState, TogglingFullScreenRebuildsTheResolutionList) {
    const Texts windowed = {"640x480", "800x600", "1024x768", "1280x1024", "1600x1200"};
    const Texts typical = {"1920x1080", "1280x1024", "1280x720", "1024x768", "800x600"};

    // Each step: an optional Resolution selection, then a toggle.
    struct Step {
        int32_t select;
        Texts texts;
        int32_t selection;
    };
    // -1 is a real selection, meaning none, so steps that make no selection use -2.
    const int32_t NONE = -2;
    struct Case {
        const char* name;
        std::vector<DisplayMode> modes;
        std::vector<Step> steps;
    };
    // "found again": windowed 800x600 is picked at position 1, and full screen finds it at
    // position 4 of the typical list; "user's pick": 1280x1024 at 1 in full screen is position 3
    // when windowed.
    const Case cases[] = {
        {"initial size stays selected", TYPICAL_DISPLAY, {{NONE, windowed, 2}, {NONE, typical, 3}}},
        {"selected size kept when among the fixed sizes", TYPICAL_DISPLAY, {{1, windowed, 3}}},
        {"selected size found again in full screen", TYPICAL_DISPLAY, {{NONE, windowed, 2}, {1, typical, 4}}},
        // 1280x720 is no fixed size: the position where 1024x768 was found
        // stays, and there the windowed list has 1280x1024.
        {"missing size keeps the old position", TYPICAL_DISPLAY, {{2, windowed, 3}}},
        // Nothing was found on the first build, so 1024x768 is preferred.
        {"display without 1024x768", {{1920, 1080, 32}, {1280, 720, 32}}, {{NONE, windowed, 2}}},
        {"user's pick on a display without 1024x768", {{1920, 1080, 32}, {1280, 1024, 32}}, {{1, windowed, 3}}},
        // 1600x1200 is missing from the display; the old position 2, where
        // 1024x768 stood in the windowed list, lies outside the two entries,
        // so nothing is highlighted.
        {"old position outside the new list", {{1024, 768, 32}, {800, 600, 32}},
         {{NONE, windowed, 2}, {4, {"1024x768", "800x600"}, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupDialogState state;
        state.open(c.modes);
        // The dialog opens in full screen, so the expected flag starts true and flips with each
        // toggle.
        bool fullScreen = true;
        for (const Step& step : c.steps) {
            if (step.select != NONE) state.select(SetupList::Resolution, step.select);
            state.command(SetupCommand::ToggleFullScreen);
            fullScreen = !fullScreen;
            SetupDialogView view = state.view();
            EXPECT_EQ(view.fullScreen, fullScreen);
            EXPECT_EQ(listOf(view, SetupList::Resolution).texts, step.texts);
            EXPECT_EQ(listOf(view, SetupList::Resolution).selection, step.selection);
        }
    }
}

// Start turns a selection of -1 or one past the list's end into a real entry; an empty resolution
// list leaves the default 1024x768.
TEST(SetupDialogState, StartTakesAnEntryInsideEachList) {
    struct Case {
        const char* name;
        std::vector<DisplayMode> modes;
        std::function<void(SetupDialogState&)> actions;
        int32_t width, height, sampling, quality;
    };
    // For sampling and quality the first entries are "No" and "Poor", hence 0 and 0; in the last
    // case position 4 lies outside the two-entry list and 1024x768, its first entry, is taken.
    const Case cases[] = {
        {"nothing selected takes the first entry", {{1920, 1080, 32}, {1280, 720, 32}}, [](SetupDialogState&) {},
         1920, 1080, 2, 2},
        {"empty list keeps the size", {{1024, 600, 16}}, [](SetupDialogState&) {}, 1024, 768, 2, 2},
        {"list box reported no selection", TYPICAL_DISPLAY,
         [](SetupDialogState& s) {
             s.select(SetupList::Resolution, -1);
             s.select(SetupList::Sampling, -1);
             s.select(SetupList::Quality, -1);
         },
         1920, 1080, 0, 0},
        {"positions past the end", TYPICAL_DISPLAY,
         [](SetupDialogState& s) {
             s.select(SetupList::Sampling, 4);
             s.select(SetupList::Quality, 5);
         },
         1024, 768, 0, 0},
        {"old position outside the rebuilt list", {{1024, 768, 32}, {800, 600, 32}},
         [](SetupDialogState& s) {
             s.command(SetupCommand::ToggleFullScreen);
             s.select(SetupList::Resolution, 4);
             s.command(SetupCommand::ToggleFullScreen);
         },
         1024, 768, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupDialogState state;
        state.open(c.modes);
        c.actions(state);
        state.command(SetupCommand::Start);
        Settings settings = chosenSettings(state);
        EXPECT_EQ(settings.width, c.width);
        EXPECT_EQ(settings.height, c.height);
        EXPECT_EQ(settings.sampling, c.sampling);
        EXPECT_EQ(settings.quality, c.quality);
    }
}

// A software rasteriser starts the list on the post-process pass, other
// drivers on 2x; either way the other entries stay to be chosen.
TEST(SetupDialogState, TheAntiAliasingListStartsOnTheDriversDefault) {
    struct Case {
        const char* name;
        bool softwareRasteriser;
        int32_t selection;
        int32_t sampling;
        bool postAntiAliasing;
    };
    const Case cases[] = {
        {"software rasteriser: the post-process pass, single-sampled", true, 1, 0, true},
        {"hardware: 2x multisampling", false, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver's default is passed to the constructor; only the starting selection changes,
        // not the list's four entries.
        SetupDialogState state(defaultAntiAliasing(c.softwareRasteriser));
        state.open(TYPICAL_DISPLAY);
        const SetupListView list = listOf(state.view(), SetupList::Sampling);
        EXPECT_EQ(list.texts, (Texts{"No", "Post", "2x", "4x"}));
        EXPECT_EQ(list.selection, c.selection);
        Settings settings = chosenSettings(state);
        EXPECT_EQ(settings.sampling, c.sampling);
        EXPECT_EQ(settings.postAntiAliasing, c.postAntiAliasing);
    }
}

// With no open(), there are no lists, and copyChoices() writes none of these fields.
TEST(SetupDialogState, ChoicesBeforeTheListsAreFilledLeaveTheSettings) {
    SetupDialogState state;
    Settings settings;
    settings.width = 1;
    settings.height = 2;
    settings.sampling = 3;
    settings.quality = 4;
    settings.aspectRatio = 5.0f;
    state.copyChoices(settings);
    EXPECT_EQ(settings.width, 1);
    EXPECT_EQ(settings.height, 2);
    EXPECT_EQ(settings.sampling, 3);
    EXPECT_EQ(settings.quality, 4);
    EXPECT_EQ(settings.aspectRatio, 5.0f);
}

// Each command flips its box; a second ToggleMsLinear turns it back on.
TEST(SetupDialogState, CheckBoxesToggleTheirSwitches) {
    SetupDialogState state;
    state.open(TYPICAL_DISPLAY);
    state.command(SetupCommand::ToggleMsLinear);
    state.command(SetupCommand::ToggleFullScreen);
    Settings settings = chosenSettings(state);
    EXPECT_FALSE(settings.msLinear);
    EXPECT_FALSE(settings.fullScreen);
    state.command(SetupCommand::ToggleMsLinear);
    EXPECT_TRUE(chosenSettings(state).msLinear);
}

// The text is the size's ratio reduced by the greatest common divisor, except 8:5, which is given
// as the list's 16:10; a width or height of zero or less gives none.
TEST(SetupDialogState, AspectOfSizeIsTheReducedRatioOrTheListsEntry) {
    struct Case {
        int32_t width, height;
        std::optional<AspectChoice> aspect;
    };
    // 1366x768 has a greatest common divisor of 2, giving 683:384; 2560x1080 has 40, giving 64:27.
    const Case cases[] = {
        {1024, 768, AspectChoice{4.0f / 3.0f, "4:3"}},
        {1280, 1024, AspectChoice{1.25f, "5:4"}},
        {1280, 720, AspectChoice{16.0f / 9.0f, "16:9"}},
        // 8:5 reduced, and the list says 16:10.
        {1280, 800, AspectChoice{1.6f, "16:10"}},
        {1366, 768, AspectChoice{1366.0f / 768.0f, "683:384"}},
        {2560, 1080, AspectChoice{2560.0f / 1080.0f, "64:27"}},
        {100, 100, AspectChoice{1.0f, "1:1"}},
        {0, 768, std::nullopt},
        {1024, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::optional<AspectChoice> aspect = aspectOfSize(c.width, c.height);
        ASSERT_EQ(aspect.has_value(), c.aspect.has_value());
        if (!aspect) continue;
        EXPECT_FLOAT_EQ(aspect->value, c.aspect->value);
        EXPECT_EQ(aspect->text, c.aspect->text);
    }
}

TEST(SetupDialogState, TheAspectFollowsTheChosenResolutionUntilChosenItself) {
    SetupDialogState state;
    // No 1024x768 here, so nothing is selected at first and the aspect comes from the first size,
    // 1920x1080.
    state.open({{1920, 1080, 32}, {1366, 768, 32}, {1280, 1024, 32}});
    const Texts fixed = {"4:3", "5:4", "16:9", "16:10"};
    auto expectAspect = [&](const Texts& texts, int32_t selection, float value) {
        SetupListView list = listOf(state.view(), SetupList::AspectRatio);
        EXPECT_EQ(list.texts, texts);
        EXPECT_EQ(list.selection, selection);
        EXPECT_FLOAT_EQ(chosenSettings(state).aspectRatio, value);
    };
    {
        SCOPED_TRACE("nothing selected: the first size's");
        expectAspect(fixed, 2, 16.0f / 9.0f);
    }
    {
        SCOPED_TRACE("a size of no listed aspect adds its own");
        state.select(SetupList::Resolution, 1);
        // 1366x768 has no entry of its own, so 683:384 is added as a fifth entry and selected.
        expectAspect({"4:3", "5:4", "16:9", "16:10", "683:384"}, 4, 1366.0f / 768.0f);
    }
    {
        SCOPED_TRACE("and it goes again with the next size");
        state.select(SetupList::Resolution, 2);
        // 1280x1024 is 5:4, at position 1, and the added entry is dropped.
        expectAspect(fixed, 1, 1.25f);
    }
    {
        SCOPED_TRACE("a chosen aspect stays while the size does");
        state.select(SetupList::AspectRatio, 3);
        // Two toggles rebuild the resolution list twice, and the chosen 16:10 must survive both.
        state.command(SetupCommand::ToggleFullScreen);
        state.command(SetupCommand::ToggleFullScreen);
        expectAspect(fixed, 3, 1.6f);
    }
    {
        SCOPED_TRACE("windowed, 1280x1024 is still the size");
        state.command(SetupCommand::ToggleFullScreen);
        expectAspect(fixed, 3, 1.6f);
        state.select(SetupList::Resolution, 0);
        // Picking windowed position 0, 640x480, lets the size set the aspect again: 4:3.
        expectAspect(fixed, 0, 4.0f / 3.0f);
    }
}

// Tab and BackTab move focus around all controls and wrap at either end; Left and Right move
// between neighbours; Up and Down move in a list, clamped at its ends; Space flips a check box and
// does nothing in a list.
TEST(SetupDialogState, TheKeyboardMovesFocusAndSelectionsAndStartsOrExits) {
    SetupDialogState state;
    state.open(TYPICAL_DISPLAY);
    struct Step {
        const char* name;
        SetupKey key;
        SetupControl focus;
        int32_t resolution, aspect, quality;
        // Most steps stay in full screen, so only the Space steps give this.
        bool fullScreen = true;
    };
    // Resolutions: 1920x1080, 1280x1024, 1280x720, 1024x768 (selected), 800x600.
    const Step steps[] = {
        {"down", SetupKey::Down, SetupControl::Resolution, 4, 0, 2},
        {"no further than the last", SetupKey::Down, SetupControl::Resolution, 4, 0, 2},
        {"up, twice", SetupKey::Up, SetupControl::Resolution, 3, 0, 2},
        {"up to a 16:9 size", SetupKey::Up, SetupControl::Resolution, 2, 2, 2},
        {"tab to the aspect", SetupKey::Tab, SetupControl::AspectRatio, 2, 2, 2},
        {"up in it", SetupKey::Up, SetupControl::AspectRatio, 2, 1, 2},
        {"right to the quality", SetupKey::Right, SetupControl::Quality, 2, 1, 2},
        {"down in it", SetupKey::Down, SetupControl::Quality, 2, 1, 3},
        {"left back", SetupKey::Left, SetupControl::AspectRatio, 2, 1, 3},
        {"shift tab back", SetupKey::BackTab, SetupControl::Resolution, 2, 1, 3},
        {"round to the last control", SetupKey::BackTab, SetupControl::MsLinear, 2, 1, 3},
        {"to the full-screen box", SetupKey::Left, SetupControl::FullScreen, 2, 1, 3},
        {"up and down leave a box alone", SetupKey::Down, SetupControl::FullScreen, 2, 1, 3},
        // The windowed list lacks 1280x720: where 1024x768 was found, it has
        // 1280x1024, which full screen then finds again.
        {"space ticks it off", SetupKey::Space, SetupControl::FullScreen, 3, 1, 3, false},
        {"space ticks it on", SetupKey::Space, SetupControl::FullScreen, 1, 1, 3, true},
        {"tab", SetupKey::Tab, SetupControl::MsLinear, 1, 1, 3},
        {"round to the first", SetupKey::Tab, SetupControl::Resolution, 1, 1, 3},
        {"space leaves a list alone", SetupKey::Space, SetupControl::Resolution, 1, 1, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        state.press(step.key);
        SetupDialogView view = state.view();
        EXPECT_EQ(view.focus, step.focus);
        EXPECT_EQ(listOf(view, SetupList::Resolution).selection, step.resolution);
        EXPECT_EQ(listOf(view, SetupList::AspectRatio).selection, step.aspect);
        EXPECT_EQ(listOf(view, SetupList::Quality).selection, step.quality);
        EXPECT_EQ(view.fullScreen, step.fullScreen);
        EXPECT_TRUE(state.running());
    }

    struct Ending {
        const char* name;
        SetupKey key;
        bool cancelled;
    };
    // Each ending runs on its own fresh dialog, with the focus where open() left it.
    for (const Ending& ending : {Ending{"return starts", SetupKey::Return, false},
                                 Ending{"escape exits", SetupKey::Escape, true}}) {
        SCOPED_TRACE(ending.name);
        SetupDialogState dialog;
        dialog.open(TYPICAL_DISPLAY);
        dialog.press(ending.key);
        EXPECT_FALSE(dialog.running());
        EXPECT_EQ(dialog.cancelled(), ending.cancelled);
    }
}

TEST(SetupDialogState, UpAndDownFromNoSelectionTakeTheEnds) {
    // With nothing selected in a two-entry list, Down takes the first entry and Up the last.
    for (auto [key, selection] : {std::pair{SetupKey::Down, 0}, std::pair{SetupKey::Up, 1}}) {
        SetupDialogState state;
        state.open({{1920, 1080, 32}, {1280, 720, 32}});
        ASSERT_EQ(resolutionList(state).selection, -1);
        state.press(key);
        EXPECT_EQ(resolutionList(state).selection, selection);
    }
}

TEST(SetupDialogState, OnlyExitCancels) {
    struct Case {
        const char* name;
        SetupCommand command;
        bool cancelled;
    };
    // Close ends the dialog like Start and Exit, but only Exit counts as cancelled.
    const Case cases[] = {
        {"start", SetupCommand::Start, false},
        {"exit", SetupCommand::Exit, true},
        {"window closed otherwise", SetupCommand::Close, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetupDialogState state;
        state.open(TYPICAL_DISPLAY);
        state.command(c.command);
        EXPECT_FALSE(state.running());
        EXPECT_EQ(state.cancelled(), c.cancelled);
    }
}

}  // namespace
}  // namespace tarnwick
