// Sources and streams nested or chained deeper than the player allows end in
// a clear error at the operator past the limit, not in a stack overflow; at
// the limit they still compile, load and dump back to themselves.
#include "AuthoringTestSupport.h"

#include "mesh/MeshModifiers.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// depth MeshAdds, each the only child of the one before, one per line.
std::string nestedSource(int32_t depth) {
    std::string source;
    for (int32_t i = 0; i < depth; ++i) source += "MeshAdd {\n";
    for (int32_t i = 0; i < depth; ++i) source += "}\n";
    return source;
}

TEST(DeepNesting, ASourceNestedPastTheLimitNamesTheFirstOperatorTooDeep) {
    auto compiled = compileShowSource(nestedSource(20000), "deep.tws", ".");
    ASSERT_FALSE(compiled);
    // Line 257 opens the 257th level.
    EXPECT_EQ(compiled.error().place.line, ProjectReader::MAX_DEPTH + 1);
    EXPECT_EQ(compiled.error().place.column, 1);
    EXPECT_EQ(compiled.error().message, "operators nest more than 256 levels deep");
}

TEST(DeepNesting, ASourceAtTheLimitCompilesLoadsAndDumpsBackToItself) {
    std::vector<uint8_t> stream = test::compileOrFail(nestedSource(ProjectReader::MAX_DEPTH));
    ASSERT_FALSE(stream.empty());
    std::string dumped = test::dumpOrFail(stream);
    EXPECT_EQ(test::compileOrFail(dumped), stream);
}

// Indentation stops growing before it fills a line, so a long list deep
// down still wraps several entries to a line and the dump grows with the
// data, not with data times depth.
TEST(DeepNesting, AMeshAtTheLimitDumpsInLinesOfSeveralEntries) {
    const int32_t positions = 2000;
    std::string source;
    for (int32_t i = 1; i < ProjectReader::MAX_DEPTH; ++i) source += "SceneAdd {\n";
    source += "ExternalScene { model = mesh { positions {";
    for (int32_t i = 0; i < positions; ++i) source += " (" + std::to_string(i) + ", 0.5, 1)";
    source += " } } }\n";
    for (int32_t i = 1; i < ProjectReader::MAX_DEPTH; ++i) source += "}\n";
    std::vector<uint8_t> stream = test::compileOrFail(source);
    ASSERT_FALSE(stream.empty());
    std::string dumped = test::dumpOrFail(stream);
    size_t longest = 0;
    size_t lines = 0;
    for (size_t start = 0; start < dumped.size(); ++lines) {
        size_t end = std::min(dumped.find('\n', start), dumped.size());
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    EXPECT_LE(longest, 160u);
    EXPECT_LT(lines, 2 * size_t(ProjectReader::MAX_DEPTH) + positions / 3);
    EXPECT_EQ(test::compileOrFail(dumped), stream);
}

TEST(DeepNesting, AStreamNestedPastTheLimitIsAnErrorAtTheLastOperatorAllowed) {
    test::StreamBytes bytes;
    bytes.int32(0).int32(1);
    for (int32_t i = 0; i < 10000; ++i) bytes.int32(MeshAdd::TYPE_ID).int32(1);
    test::LoadedStream loaded(bytes.span());
    ASSERT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error().kind, ErrorKind::BadGraph);
    EXPECT_EQ(loaded.error().place.operatorIndex, ProjectReader::MAX_DEPTH);
    EXPECT_EQ(loaded.error().message, "operators nest more than 256 levels deep");
}

TEST(DeepNesting, AChainOfLinksLongerThanAPathMayBeIsAnError) {
    // Each Sinus reads the one before through its offset.
    std::string source = "Sinus s0 {}\n";
    for (int32_t i = 1; i < 2000; ++i) {
        source += "Sinus s" + std::to_string(i) + " { offset = link s" + std::to_string(i - 1) + " }\n";
    }
    auto compiled = compileShowSource(source, "chain.tws", ".");
    ASSERT_FALSE(compiled);
    EXPECT_NE(compiled.error().message.find("more than 1024 operators in a row"), std::string::npos)
        << compiled.error().message;
}

}  // namespace
}  // namespace tarnwick
