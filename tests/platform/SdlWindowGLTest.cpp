// Tests of the on-screen window without a display server: it refuses to open
// where nothing would be seen, and on SDL's off-screen driver, asked for by
// name, it runs like a window, reporting Escape or close as a quit request.
#include "platform/window/AppWindow.h"

#include <SDL2/SDL.h>
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using test::ScopedEnvironment;

// SDL picks its video driver once per process, so each case runs in a
// process of its own.
TEST(SdlWindowDeathTest, WithoutADisplayFailsWithAMessage) {
    // The threadsafe style re-runs the test binary for each EXPECT_EXIT, so every child starts
    // with no SDL state and picks its video driver from the environment set inside the block.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::optional<std::string> videoDriver;
    };
    const Case cases[] = {
        {"unknown video driver", "bogus"},
        // SDL would fall back to a driver that shows nothing.
        {"no display server", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The child answers through its exit code alone: 0 only when openWindow failed with
        // NoDisplay. std::_Exit ends it without running destructors or atexit handlers, and the
        // empty pattern accepts any stderr.
        EXPECT_EXIT(
            {
                ScopedEnvironment noX11("DISPLAY", std::nullopt);
                ScopedEnvironment noWayland("WAYLAND_DISPLAY", std::nullopt);
                ScopedEnvironment driver("SDL_VIDEODRIVER", c.videoDriver);
                OpenedWindow opened = openWindow({64, 48, false, 4});
                bool reported = !opened && opened.error().kind == ErrorKind::NoDisplay;
                std::_Exit(reported ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// Only the width is zero. The fourth field, 0, asks for no multisampling, as in the sampling cases
// below.
TEST(SdlWindow, RefusesASizeThatIsNotPositive) {
    OpenedWindow opened = openWindow({0, 48, false, 0});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, ErrorKind::BadWindowSize);
}

TEST(SdlWindow, OnTheOffscreenDriverDrawsAndPresents) {
    ScopedEnvironment driver("SDL_VIDEODRIVER", "offscreen");
    // Runs once without multisampling and once asking for 4 samples. Only whether sampling is on
    // is compared, not the count granted.
    for (int32_t sampling : {0, 4}) {
        SCOPED_TRACE(sampling);
        OpenedWindow opened = openWindow({40, 30, false, sampling});
        ASSERT_TRUE(opened) << opened.error().message;
        AppWindow& window = **opened;
        EXPECT_EQ(window.width(), 40);
        EXPECT_EQ(window.height(), 30);
        EXPECT_EQ(window.sampling() > 0, sampling > 0);
        // The SDL window is found through the current GL context, so openWindow must leave its own
        // context current.
        SDL_Window* shown = SDL_GL_GetCurrentWindow();
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(SDL_GetWindowTitle(shown), "Velmora::7::Tarnwick");
        int clientWidth = 0;
        int clientHeight = 0;
        SDL_GetWindowSize(shown, &clientWidth, &clientHeight);
        EXPECT_EQ(clientWidth, 40);
        EXPECT_EQ(clientHeight, 30);
        // SDL_QUERY reads the cursor state without changing it. A windowed app keeps the cursor
        // shown.
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
        EXPECT_NE(window.context().gl.BindFramebufferEXT, nullptr);
        EXPECT_TRUE(window.context().hasGlExtension("GL_EXT_framebuffer_object"));

        // Raw GL calls here go to whatever context is current, which must be the window's for the
        // read below to see them.
        glClearColor(0.2f, 0.4f, 0.6f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<uint8_t> frame = window.readFrame();
        ASSERT_EQ(frame.size(), 40u * 30u * 4u);
        // The clear colour is uniform, so the last pixel stands for all of them: 0.2, 0.4 and 0.6
        // times 255 give 51, 102 and 153, and alpha 1 gives 255.
        EXPECT_EQ((std::vector<uint8_t>(frame.end() - 4, frame.end())), (std::vector<uint8_t>{51, 102, 153, 255}));
        window.present();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST(SdlWindow, FullScreenChangesTheDisplayModeAndHidesTheCursor) {
    ScopedEnvironment driver("SDL_VIDEODRIVER", "offscreen");
    // The third field asks for full screen at the requested size.
    OpenedWindow opened = openWindow({40, 30, true, 0});
    ASSERT_TRUE(opened) << opened.error().message;
    SDL_Window* shown = SDL_GL_GetCurrentWindow();
    EXPECT_TRUE(SDL_GetWindowFlags(shown) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SDL_DisplayMode mode{};
    // In full screen the display mode itself is switched to the window's 40 by 30.
    SDL_GetWindowDisplayMode(shown, &mode);
    EXPECT_EQ(mode.w, 40);
    EXPECT_EQ(mode.h, 30);
    EXPECT_EQ(SDL_BYTESPERPIXEL(mode.format), 4u) << "32 bits per pixel";
    EXPECT_EQ((*opened)->width(), 40);
    EXPECT_EQ((*opened)->height(), 30);
}

TEST(SdlWindow, EscapeOrCloseIsReportedAsAQuitRequest) {
    ScopedEnvironment driver("SDL_VIDEODRIVER", "offscreen");
    OpenedWindow opened = openWindow({40, 30, false, 0});
    ASSERT_TRUE(opened) << opened.error().message;
    struct Case {
        const char* name;
        SDL_Event event;
        WindowEvents reported;
    };
    // Zero-initialised, so every field the cases leave unset reads as zero.
    SDL_Event otherKey{};
    otherKey.type = SDL_KEYDOWN;
    otherKey.key.keysym.sym = SDLK_a;
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const Case cases[] = {
        {"another key", otherKey, WindowEvents::None},
        {"Escape", escape, WindowEvents::QuitRequested},
        {"window closed", close, WindowEvents::QuitRequested},
        {"quit", quit, WindowEvents::QuitRequested},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied because SDL_PushEvent takes a non-const pointer and the case is const.
        SDL_Event event = c.event;
        SDL_PushEvent(&event);
        EXPECT_EQ((*opened)->pumpMessages(), c.reported);
        // The queue is empty on the second pump, so a quit request does not stay set between
        // calls.
        EXPECT_EQ((*opened)->pumpMessages(), WindowEvents::None) << "a request is reported once";
    }
}

TEST(SdlWindow, ReportsThePlayersKeysAndTogglesFullScreen) {
    ScopedEnvironment driver("SDL_VIDEODRIVER", "offscreen");
    OpenedWindow opened = openWindow({40, 30, false, 0});
    ASSERT_TRUE(opened) << opened.error().message;
    struct Case {
        SDL_Keycode code;
        Key key;
    };
    const Case cases[] = {{SDLK_q, Key::Q},         {SDLK_f, Key::F},      {SDLK_i, Key::I},
                          {SDLK_l, Key::L},         {SDLK_m, Key::M},      {SDLK_s, Key::S},
                          {SDLK_COMMA, Key::Comma}, {SDLK_PERIOD, Key::Period}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.code));
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = c.code;
        // Left shift alone must count as shift, and a repeat flag must reach the KeyPress.
        event.key.keysym.mod = KMOD_LSHIFT;
        event.key.repeat = 1;
        SDL_PushEvent(&event);
        EXPECT_EQ((*opened)->pumpMessages(), WindowEvents::None) << "Q is the player's to answer";
        // The size check of exactly 1 on every pass shows that takeKeyPresses empties the list it
        // returns.
        std::vector<KeyPress> presses = (*opened)->takeKeyPresses();
        ASSERT_EQ(presses.size(), 1u);
        EXPECT_EQ(presses[0].key, c.key);
        EXPECT_TRUE(presses[0].shift);
        EXPECT_TRUE(presses[0].repeat);
    }

    SDL_Window* shown = SDL_GL_GetCurrentWindow();
    // Each toggle flips the state, starting from windowed: first to full screen with the cursor
    // hidden, then back with it shown.
    for (bool full : {true, false}) {
        (*opened)->toggleFullScreen();
        EXPECT_EQ((SDL_GetWindowFlags(shown) & SDL_WINDOW_FULLSCREEN) != 0, full);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), full ? SDL_DISABLE : SDL_ENABLE);
    }
}

}  // namespace
}  // namespace tarnwick
