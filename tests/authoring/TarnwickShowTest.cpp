// The built-in show, compiled from its source as the build embeds it: it
// compiles cleanly and is as rich as the player deserves.
#include "authoring/Compiler.h"
#include "authoring/Dumper.h"
#include "authoring/SourceParser.h"
#include "authoring/SourceWarnings.h"
#include "base/FileBytes.h"
#include "project/OperatorFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace tarnwick {
namespace {

// What the show must hold at least. Every creatable type is required as
// well (operatorTypes(), 86 of them).
constexpr size_t MIN_OPERATORS = 500;
constexpr size_t MIN_TRACKS = 20;
// Each animated component is one curve: an animated colour counts four.
constexpr size_t MIN_CURVES = 150;
// Extra links, the loader's and the main section's together.
constexpr size_t MIN_EXTRA_LINKS = 3;

// The tests run in tests/authoring.
constexpr const char* SHOW_FOLDER = "../../shows/tarnwick";

struct ShowCensus {
    std::set<std::string> types;
    size_t operators = 0;
    size_t curves = 0;
    // Names of float nodes some parameter links to.
    std::set<std::string> linked;

    void count(const OperatorNode& node) {
        types.insert(std::string(node.type->name));
        ++operators;
        for (const FieldValue& field : node.fields) {
            const auto* value = std::get_if<ParameterValue>(&field.content);
            if (!value) continue;
            if (value->tag == ANIMATED_TAG) curves += value->curves.size();
            if (value->tag == LINKED_TAG) linked.insert(value->link.name);
        }
        for (const OperatorNode& child : node.children) count(child);
    }
};

class TarnwickShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        mainFile = std::string(SHOW_FOLDER) + "/main.tws";
        auto bytes = readFileBytes(mainFile);
        ASSERT_TRUE(bytes) << mainFile << ": " << bytes.error().message;
        text.assign(bytes->begin(), bytes->end());
    }

    std::string mainFile;
    std::string text;
};

TEST_F(TarnwickShowTest, CompilesWithoutWarnings) {
    auto compiled = compileShowSource(text, mainFile, SHOW_FOLDER);
    ASSERT_TRUE(compiled) << describe(compiled.error());
    auto parsed = parseShowSource(text, mainFile, SHOW_FOLDER);
    ASSERT_TRUE(parsed) << describe(parsed.error());
    for (const Error& warning : findWarnings(*parsed, mainFile)) ADD_FAILURE() << describe(warning);
}

// Its beat pulses are written out as keys (BeatRepeats.h): the dump prints
// them as keys, and those compile back to the very same stream.
TEST_F(TarnwickShowTest, DumpsAndCompilesBackByteForByte) {
    auto compiled = compileShowSource(text, mainFile, SHOW_FOLDER);
    ASSERT_TRUE(compiled) << describe(compiled.error());
    auto dumped = dumpShowStream(*compiled);
    ASSERT_TRUE(dumped) << describe(dumped.error());
    auto again = compileShowSource(dumped->source, "dumped.tws", ".");
    ASSERT_TRUE(again) << describe(again.error());
    EXPECT_TRUE(*again == *compiled);
}

TEST_F(TarnwickShowTest, UsesEveryOperatorTypeAndEverySection) {
    auto parsed = parseShowSource(text, mainFile, SHOW_FOLDER);
    ASSERT_TRUE(parsed) << describe(parsed.error());
    const ShowModel& show = *parsed;
    ShowCensus census;
    if (show.loader) {
        for (const OperatorNode& root : show.loader->roots) census.count(root);
    }
    for (const OperatorNode& root : show.main.roots) census.count(root);

    std::string missing;
    for (const OperatorType& type : operatorTypes()) {
        if (!census.types.contains(std::string(type.name))) missing += " " + std::string(type.name);
    }
    EXPECT_TRUE(missing.empty()) << "shows/tarnwick uses " << census.types.size() << " of the "
                                 << operatorTypes().size()
                                 << " creatable operator types; every one belongs in the built-in show. Missing:"
                                 << missing;

    EXPECT_GE(census.operators, MIN_OPERATORS);
    EXPECT_GE(show.tracks.size(), MIN_TRACKS);
    EXPECT_GE(census.curves, MIN_CURVES);
    size_t extraLinks = show.main.links.size() + (show.loader ? show.loader->links.size() : 0);
    EXPECT_GE(extraLinks, MIN_EXTRA_LINKS);

    // The loading screen draws the loader's first operator, which must be a
    // render operator, or the plain bar shows instead.
    ASSERT_TRUE(show.loader) << "the show has no loader section";
    ASSERT_FALSE(show.loader->roots.empty());
    EXPECT_EQ(show.loader->roots.front().type->family, OperatorFamily::Render)
        << show.loader->roots.front().type->name << " leads the loader";

    // Five receivers, one per setting; multisampling, aspect ratio and
    // quality must change something, so a parameter links to each.
    ASSERT_EQ(show.settings.size(), 5u);
    std::set<std::string> receivers;
    for (const Reference& receiver : show.settings) receivers.insert(receiver.name);
    EXPECT_EQ(receivers.size(), 5u) << "each setting has a receiver of its own";
    for (size_t setting : {0u, 1u, 3u}) {
        EXPECT_TRUE(census.linked.contains(show.settings[setting].name))
            << "nothing reads the settings receiver " << show.settings[setting].name;
    }
}

}  // namespace
}  // namespace tarnwick
