/*
 * Drives the player against a headless GL window at 320x240, writing show files into a per-process
 * temporary directory and checking the frames it reads back pixel by pixel. The fixture's SetUp
 * makes that directory and a RenderContext on the window's context, and TearDown drops the context
 * before removing the files and tearing down the window. Each music clock reads the fixture's
 * `now`, which only the tests move, so a frame's show time is exactly what a test chose. The tests
 * cover reloading off the frame thread, swapping in a watched show and keeping the last good one
 * on errors, seeking, the readout, long error messages, starting over when the music ends and
 * saving a frame.
 */
#include "app/player/Player.h"

#include "app/player/LoadedShow.h"
#include "app/player/ShowWatcher.h"
#include "authoring/ShowFile.h"
#include "platform/audio/Music.h"
#include "platform/images/PngWriter.h"
#include "bitmap/BitmapOperator.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The same size is used for the window, the render context, the settings shows load with, and the
// RGBA indexing in pixel().
constexpr int32_t SCREEN_WIDTH = 320;
constexpr int32_t SCREEN_HEIGHT = 240;

// The whole screen in one colour for 100 s; the picture comes from what
// replaces FILL.
std::string showFilledWith(const std::string& fill) {
    return "RenderTarget screen { toTexture = 0 }\n"
           "Layer2D shown { blendSrc = 1 blendDst = 0 fillWidth = 1\n"
           "    BitmapToRender { " + fill + " } }\n"
           "timeline { track { clip screen from 0 to 100 } track { clip shown from 0 to 100 } }\n";
}

// The colour is written as eight hex digits, red, green, blue and alpha: "#ff8000ff" is read back
// as orange {255, 128, 0}.
std::string canvas(const std::string& color) { return "Canvas { width = 4 height = 4 color = " + color + " }"; }

// Alpha is left out because every picture checked here is opaque; the defaulted == lets EXPECT_EQ
// compare colours directly.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Lets gtest print a colour in a failure message instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Each test gets a fresh window, directory and render context; `now` starts at zero and moves only
// when a test moves it.
class PlayerGLTest : public test::HeadlessGL<SCREEN_WIDTH, SCREEN_HEIGHT> {
protected:
    void SetUp() override {
        test::HeadlessGL<SCREEN_WIDTH, SCREEN_HEIGHT>::SetUp();
        // A skipped or failed base setup, such as having no GL, leaves the directory and render
        // context unmade; TearDown copes, since resetting an empty optional and removing a missing
        // path both do nothing.
        if (IsSkipped() || HasFatalFailure()) return;
        // The process id keeps two test runs at once from sharing or deleting each other's files.
        directory = fs::temp_directory_path() / ("tarnwick-player-" + std::to_string(getpid()));
        fs::create_directories(directory);
        // Built only here, once the base fixture has the window's GL context up.
        render.emplace(window().context(), TextureSize{SCREEN_WIDTH, SCREEN_HEIGHT});
        settings.width = SCREEN_WIDTH;
        settings.height = SCREEN_HEIGHT;
    }
    void TearDown() override {
        // Released first, while the base fixture's window still exists.
        render.reset();
        fs::remove_all(directory);
        test::HeadlessGL<SCREEN_WIDTH, SCREEN_HEIGHT>::TearDown();
    }

    // Writes a file and moves its modification time on by a second, so that
    // two writes within the file system's clock step still differ.
    void write(const fs::path& path, const std::string& bytes) {
        // Only an existing file is bumped: a new file has no earlier time to differ from.
        std::optional<fs::file_time_type> before;
        if (fs::exists(path)) before = fs::last_write_time(path);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        // std::max keeps the time from going backwards: if the old time was 10:00:00 and the
        // rewrite lands on 10:00:00 too, it is set to 10:00:01, while a rewrite stamped 10:00:05
        // keeps 10:00:05.
        if (before) fs::last_write_time(path, std::max(fs::last_write_time(path), *before + 1s));
    }

    // Makes a 2x2 opaque PNG of one colour: four RGBA pixels of 4 bytes each.
    void writeTile(const fs::path& path, Rgb color) {
        std::vector<uint8_t> rgba;
        for (int i = 0; i < 4; ++i) rgba.insert(rgba.end(), {uint8_t(color.r), uint8_t(color.g), uint8_t(color.b), 255});
        // The PNG goes to a side file first and is then copied through write(), so the tile's
        // replacement gets the same one-second step as show files; a failed write ends the helper
        // with a fatal failure.
        ASSERT_TRUE(writePng(path.string() + ".tmp", 2, 2, rgba));
        std::ifstream in(path.string() + ".tmp", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        write(path, bytes.str());
    }

    // Returns nullptr if either reading or loading fails, after recording a non-fatal failure with
    // the error's description; FILES, when given, receives the paths the read took in, for a
    // ShowWatcher.
    std::unique_ptr<Project> load(const fs::path& path, std::vector<fs::path>* files = nullptr) {
        auto file = readShowFile(path, files);
        EXPECT_TRUE(file) << describe(file.error());
        if (!file) return nullptr;
        // The loaded project uses the fixture's settings, so it renders at the screen size.
        auto loaded = loadShowQuietly(file->stream, settings);
        EXPECT_TRUE(loaded) << describe(loaded.error());
        return loaded ? std::move(*loaded) : nullptr;
    }

    // FRAME holds 4 bytes per pixel in rows of SCREEN_WIDTH: (8, 232) is at (232 × 320 + 8) × 4 =
    // 296,992.
    Rgb pixel(const std::vector<uint8_t>& frame, int x, int y) const {
        size_t at = (size_t(y) * SCREEN_WIDTH + size_t(x)) * 4;
        return {frame[at], frame[at + 1], frame[at + 2]};
    }

    fs::path directory;
    // Optional so it can be made in SetUp after the window and destroyed in TearDown ahead of it.
    std::optional<RenderContext> render;
    Settings settings;
    // The music clock's time, moved by hand.
    std::chrono::nanoseconds now{0};
};

// A reload must not stall the show that plays: everything up to the GL work
// (decoding, compiling, reading, every image computed) happens on a thread
// with no GL context, and what the frame thread finishes draws exactly as a
// whole load does.
TEST_F(PlayerGLTest, AReloadReadsAndComputesItsImagesOffTheFrameThread) {
    // Blur over Text over PerlinNoise over a Canvas: a chain of images costly enough that
    // computing them on the frame thread would show.
    const fs::path show = directory / "show.tws";
    write(show, showFilledWith("Blur { radius = 9 Text { text = \"ab\" fontFamily = \"DejaVu Sans\" size = 90"
                               " color = #ffffffff PerlinNoise { octaves = 5 " + canvas("#000000ff") + " } } }"));
    auto file = readShowFile(show);
    ASSERT_TRUE(file) << describe(file.error());

    std::optional<Expected<std::unique_ptr<ReadShow>, Error>> read;
    bool glCurrentThere = true;
    // The thread is joined before anything it set is read, so the captures by reference are read
    // only after it is done.
    std::thread([&] {
        glCurrentThere = RenderContext::hasCurrent();
        read.emplace(ReadShow::read(file->stream, settings));
    }).join();
    EXPECT_FALSE(glCurrentThere);
    ASSERT_TRUE(*read) << describe(read->error());
    int images = 0;
    // After ReadShow::read every bitmap operator must be clean; a dirty one would be computed
    // later, on the frame thread.
    for (const std::unique_ptr<Operator>& op : (**read)->project().operators()) {
        if (!dynamic_cast<BitmapOperator*>(op.get())) continue;
        ++images;
        EXPECT_FALSE(op->isDirty()) << "an image was left for the frame thread";
    }
    // The count keeps the loop from passing when no bitmap operator is found at all.
    EXPECT_EQ(images, 4);

    // finish() runs here, on the thread with the window's GL context, and does the GL part of the
    // load.
    auto finished = (**read)->finish();
    ASSERT_TRUE(finished) << describe(finished.error());
    drawShowFrame(**finished, 1.0f);
    std::vector<uint8_t> reloaded = window().readFrame();
    std::unique_ptr<Project> whole = load(show);
    ASSERT_TRUE(whole);
    drawShowFrame(*whole, 1.0f);
    // The frames are compared byte for byte: the split load must draw exactly what load() draws.
    EXPECT_EQ(window().readFrame(), reloaded);
}

TEST_F(PlayerGLTest, AWatchedShowIsSwappedInAtTheSameTimeAndAFailedVersionKeepsTheLastGoodOne) {
    const fs::path show = directory / "show.tws";
    const fs::path tile = directory / "tile.png";
    write(show, showFilledWith(canvas("#ff8000ff")));
    std::vector<fs::path> files;
    std::unique_ptr<Project> first = load(show, &files);
    ASSERT_TRUE(first);
    // The clock's time never moves in this test, so every version must come up at the 2.5 s the
    // player started at.
    std::unique_ptr<MusicClock> music = makeSilentMusicClock(100, [this] { return now; });
    Player player(window(), *music, *first);
    ShowWatcher watcher(show, files, settings);
    std::ostringstream err;
    // Messages about reloads go to ERR, which the test reads and clears between versions.
    player.watch(watcher, err);
    player.start(2.5);

    const Rgb orange{255, 128, 0}, blue{0, 0, 255}, green{0, 255, 0}, red{255, 0, 0}, white{255, 255, 255};
    // Top left, centre, and low in the left corner, where an error shows.
    // low: where an error shows, unless there is one.
    // The frame that notices a change starts compiling it beside the show;
    // one after the compile draws the new version.
    auto expectPicture = [&](Rgb top, std::optional<Rgb> low, const char* when) -> std::vector<uint8_t> {
        SCOPED_TRACE(when);
        EXPECT_TRUE(player.frame());
        watcher.waitForCompile();
        EXPECT_TRUE(player.frame());
        std::vector<uint8_t> frame = window().readFrame();
        EXPECT_EQ(pixel(frame, 0, 0), top);
        EXPECT_EQ(pixel(frame, SCREEN_WIDTH / 2, 10), top);
        if (low) {
            EXPECT_EQ(pixel(frame, 8, SCREEN_HEIGHT - 8), *low);
        }
        // The time stays at 2.5 s across every swap, good or failed.
        EXPECT_FLOAT_EQ(player.show().getTime(), 2.5f);
        return frame;
    };
    expectPicture(orange, orange, "the first version");
    // Before any change the player still plays the very project it was given.
    EXPECT_EQ(&player.show(), first.get());

    write(show, showFilledWith(canvas("#0000ffff")));
    expectPicture(blue, blue, "a new version");
    EXPECT_NE(&player.show(), first.get());
    // A good reload writes a single line naming the show.
    EXPECT_EQ(err.str(), "tarnwick: " + show.string() + ": reloaded\n");
    err.str("");

    // Line 3, column 52 (after "    BitmapToRender { ", "Canvas { ", "width = 4 ",
    // "height = 4 "): the unknown parameter.
    write(show, showFilledWith("Canvas { width = 4 height = 4 colour = #00ff00ff }"));
    std::string where = show.string() + ":3:52: Canvas has no parameter 'colour'";
    {
        // The lower corner is left unchecked here because the error box covers it.
        std::vector<uint8_t> frame = expectPicture(blue, std::nullopt, "a broken version");
        // The error box at the bottom: dark, with light text in it.
        Rgb box = pixel(frame, 8, SCREEN_HEIGHT - 8);
        // The error box must be dark in both red and blue, so it is neither the blue picture nor
        // light text.
        EXPECT_LT(box.r, 100);
        EXPECT_LT(box.b, 100);
        // The picture behind is pure blue, with red at 0, so any pixel with red above 200 in the
        // bottom 40 rows must be error text.
        int light = 0;
        for (int y = SCREEN_HEIGHT - 40; y < SCREEN_HEIGHT; ++y) {
            for (int x = 0; x < SCREEN_WIDTH; ++x) light += pixel(frame, x, y).r > 200;
        }
        EXPECT_GT(light, 20);
    }
    // rfind(where, 0) == 0 checks that the message begins with the file, line, column and text.
    EXPECT_EQ(player.reloadError().rfind(where, 0), 0u) << player.reloadError();
    EXPECT_EQ(err.str().rfind("tarnwick: " + where, 0), 0u) << err.str();
    // Said once, not on every frame.
    const std::string reported = err.str();
    // One more frame with nothing changed must leave ERR as it was, while the error stays on
    // record.
    ASSERT_TRUE(player.frame());
    EXPECT_EQ(err.str(), reported);
    EXPECT_FALSE(player.reloadError().empty());

    // Mended, with a file of its own that is missing at first.
    write(show, showFilledWith("ExternalBitmap { image = png(\"tile.png\") }"));
    // The load fails on the missing tile, so the blue version stays and the error names the tile's
    // full path.
    expectPicture(blue, std::nullopt, "naming a missing image");
    EXPECT_NE(player.reloadError().find(tile.string()), std::string::npos) << player.reloadError();
    // Writing the tile alone brings the show back, so the watcher must also watch a file that the
    // failed load wanted but never found.
    writeTile(tile, red);
    expectPicture(red, red, "the image arrives");
    // A good load clears the error, and with it the box.
    EXPECT_EQ(player.reloadError(), "");
    writeTile(tile, white);
    // Changing only the image file reloads the show.
    expectPicture(white, white, "the image changes");

    write(show, showFilledWith(canvas("#00ff00ff")));
    expectPicture(green, green, "back to a canvas");
}

// Red rises 25 per second: each time has its own picture.
constexpr const char* RISING_RED_SHOW = R"(
Float4Adapter rising {
    FloatOperator { value = curve linear hold hold { 0 -> 0; 10 -> 250 } }
    FloatOperator { value = 0 }
    FloatOperator { value = 64 }
    FloatOperator { value = 255 }
}
RenderTarget screen { toTexture = 0 }
Layer2D shown { blendSrc = 1 blendDst = 0 fillWidth = 1
    BitmapToRender { Canvas { width = 4 height = 4 color = link rising } } }
timeline { track { clip screen from 0 to 10 } track { clip shown from 0 to 10 } }
)";

// Each frameAt call builds its own project and player from zero, so nothing a player keeps carries
// from one way of reaching 3 s to the next.
TEST_F(PlayerGLTest, SeekingGivesThePicturePlayingGives) {
    const fs::path show = directory / "rising.tws";
    write(show, RISING_RED_SHOW);
    auto frameAt = [&](const std::function<void(Player&)>& reach) {
        std::unique_ptr<Project> project = load(show);
        std::unique_ptr<MusicClock> music = makeSilentMusicClock(10, [this] { return now; });
        Player player(window(), *music, *project);
        now = 0s;
        player.start();
        reach(player);
        EXPECT_TRUE(player.frame());
        // Each way of getting there has to end at exactly 3 s, or the pictures would differ.
        EXPECT_FLOAT_EQ(player.show().getTime(), 3.0f);
        return window().readFrame();
    };
    // 75 frames 40 ms apart make 3 s of playing.
    std::vector<uint8_t> played = frameAt([&](Player& player) {
        for (int i = 0; i < 75; ++i) {
            now += 40ms;
            ASSERT_TRUE(player.frame());
        }
    });
    // At 3 s the linear curve from 0 at 0 s to 250 at 10 s gives 250 × 3 / 10 = 75 red, with green
    // 0 and blue 64 from the other channels.
    EXPECT_EQ(pixel(played, 5, 5), (Rgb{75, 0, 64}));
    // A seek with no frames played in between must draw the same picture.
    std::vector<uint8_t> seeked = frameAt([&](Player& player) { player.controls().seekToSeconds(3); });
    EXPECT_EQ(seeked, played);
    // From 7 s the four Left presses must together take 4 s off, landing back on 3 s.
    std::vector<uint8_t> back = frameAt([&](Player& player) {
        player.controls().seekToSeconds(7);
        // A frame is drawn at 7 s first, so the Left presses step back from a time that has been
        // shown.
        ASSERT_TRUE(player.frame());
        for (int i = 0; i < 4; ++i) player.controls().press({Key::Left});
    });
    EXPECT_EQ(back, played);
}

TEST_F(PlayerGLTest, TheReadoutShowsOverThePicture) {
    const fs::path show = directory / "show.tws";
    write(show, showFilledWith(canvas("#ffffffff")));
    std::unique_ptr<Project> project = load(show);
    std::unique_ptr<MusicClock> music = makeSilentMusicClock(100, [this] { return now; });
    Player player(window(), *music, *project);
    player.start();
    // Counts pixels with red below 100 in the top-left 80x40 corner; the picture is white, so only
    // the readout can make any.
    auto darkInCorner = [&] {
        EXPECT_TRUE(player.frame());
        std::vector<uint8_t> frame = window().readFrame();
        int dark = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 80; ++x) dark += pixel(frame, x, y).r < 100;
        }
        return dark;
    };
    EXPECT_EQ(darkInCorner(), 0);
    player.controls().press({Key::I});
    // The readout must cover more than 400 of the corner's 3,200 pixels.
    EXPECT_GT(darkInCorner(), 400);
    player.controls().press({Key::I});
    EXPECT_EQ(darkInCorner(), 0);
}

// The toolkit drawing the overlay holds 65,536 vertices a frame, four a
// glyph: an error of more than 16,384 characters drawn whole stopped the
// player.
TEST_F(PlayerGLTest, AnErrorOfAnyLengthShowsItsFirstLinesAndGoesWholeToStandardError) {
    const fs::path show = directory / "show.tws";
    write(show, showFilledWith(canvas("#0000ffff")));
    std::vector<fs::path> files;
    std::unique_ptr<Project> first = load(show, &files);
    ASSERT_TRUE(first);
    std::unique_ptr<MusicClock> music = makeSilentMusicClock(100, [this] { return now; });
    Player player(window(), *music, *first);
    ShowWatcher watcher(show, files, settings);
    std::ostringstream err;
    player.watch(watcher, err);
    player.start();

    // A 20,000-character name in the error is more than the 16,384 characters that fill the
    // overlay's vertices.
    const std::string longName = std::string(20000, 'q') + ".png";
    write(show, showFilledWith("ExternalBitmap { image = png(\"" + longName + "\") }"));
    // The first frame starts the compile and the second takes its failure; the third draws the
    // error box, which must not stop the player.
    ASSERT_TRUE(player.frame());
    watcher.waitForCompile();
    ASSERT_TRUE(player.frame());
    ASSERT_TRUE(player.frame());
    EXPECT_NE(player.reloadError().find(longName), std::string::npos);
    EXPECT_NE(err.str().find(longName), std::string::npos);
    // The pixel checked is near the top, above the error box.
    EXPECT_EQ(pixel(window().readFrame(), SCREEN_WIDTH / 2, 10), (Rgb{0, 0, 255})) << "the last good show plays on";

    // The text drawn on screen is cut to under 1,500 characters, keeps the message's start, and
    // ends with a note that points to standard error.
    const std::string shown = Player::errorOnScreen(player.reloadError());
    EXPECT_LT(shown.size(), 1500u);
    EXPECT_EQ(shown.rfind(player.reloadError().substr(0, 40), 0), 0u) << "it begins as the message does";
    const std::string note = "...\n(the whole message is on standard error)";
    EXPECT_EQ(shown.substr(shown.size() - note.size()), note);
    // A message short enough is shown unchanged, with no note.
    EXPECT_EQ(Player::errorOnScreen("short"), "short");
}

TEST_F(PlayerGLTest, WhileWatchingTheShowStartsOverWhenTheMusicEnds) {
    const fs::path show = directory / "show.tws";
    write(show, showFilledWith(canvas("#ffffffff")));
    std::vector<fs::path> files;
    std::unique_ptr<Project> project = load(show, &files);
    ASSERT_TRUE(project);
    // The same show and clock run twice: ending when not watched, starting over when watched.
    for (bool watching : {false, true}) {
        SCOPED_TRACE(watching);
        std::unique_ptr<MusicClock> music = makeSilentMusicClock(3, [this] { return now; });
        Player player(window(), *music, *project);
        ShowWatcher watcher(show, files, settings);
        std::ostringstream err;
        if (watching) player.watch(watcher, err);
        now = 0s;
        // The music is 3 s long and starts at 2 s, so 1.5 s later it is 0.5 s past its end.
        player.start(2);
        ASSERT_TRUE(player.frame());
        now += 1500ms;
        // Unwatched, frame() reports the end with false; watched, it plays on.
        EXPECT_EQ(player.frame(), watching);
        if (!watching) continue;
        // The show starts over at 0 s on the frame that found the music over, not at the 0.5 s
        // overrun.
        EXPECT_FLOAT_EQ(player.show().getTime(), 0.0f);
        now += 500ms;
        ASSERT_TRUE(player.frame());
        // From there time runs on with the clock: 500 ms more gives 0.5 s.
        EXPECT_FLOAT_EQ(player.show().getTime(), 0.5f);
    }
}

TEST_F(PlayerGLTest, SSavesThePictureWithoutTheTextsOverIt) {
    const fs::path show = directory / "show.tws";
    write(show, showFilledWith(canvas("#ff8000ff")));
    std::unique_ptr<Project> project = load(show);
    ASSERT_TRUE(project);
    std::unique_ptr<MusicClock> music = makeSilentMusicClock(100, [this] { return now; });
    Player player(window(), *music, *project);
    std::ostringstream err;
    // Saved frames are named after this path with the show time added.
    player.nameFrames((directory / "show").string(), err);
    // Starting at 12.345 s gives the file name show-12.345s.png.
    player.start(12.345);
    EXPECT_TRUE(player.press({Key::I})) << "the readout, which the file leaves out";
    EXPECT_TRUE(player.press({Key::S}));
    // The save is done by the frame after the S press, and reported on ERR.
    ASSERT_TRUE(player.frame());
    const fs::path saved = directory / "show-12.345s.png";
    EXPECT_EQ(err.str(), "tarnwick: frame written to " + saved.string() + "\n");
    Expected<test::PngFile, Error> image = test::readPngFile(saved.string());
    ASSERT_TRUE(image) << describe(image.error());
    EXPECT_EQ(image->width, SCREEN_WIDTH);
    EXPECT_EQ(image->height, SCREEN_HEIGHT);
    // Every pixel must be the orange picture and opaque: no trace of the readout that was on
    // screen.
    for (size_t i = 0; i < image->rgba.size(); i += 4) {
        ASSERT_EQ((Rgb{image->rgba[i], image->rgba[i + 1], image->rgba[i + 2]}), (Rgb{255, 128, 0})) << i / 4;
        ASSERT_EQ(image->rgba[i + 3], 255);
    }

    err.str("");
    // A directory that does not exist makes the save fail; the error on ERR names the path.
    player.nameFrames((directory / "missing" / "show").string(), err);
    EXPECT_TRUE(player.press({Key::S}));
    ASSERT_TRUE(player.frame());
    EXPECT_NE(err.str().find("missing"), std::string::npos) << err.str();
    // Any other key above returned true; Q returns false to end the player.
    EXPECT_FALSE(player.press({Key::Q})) << "q quits";
}

}  // namespace
}  // namespace tarnwick
