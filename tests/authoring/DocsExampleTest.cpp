#include "AuthoringTestSupport.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

// The example of the format reference must compile and survive a round trip.
TEST(DocsExample, CompilesAndRoundTrips) {
    std::string source;
    {
        std::vector<uint8_t> bytes = test::readBinaryFile("../../docs/example.tws");
        ASSERT_FALSE(bytes.empty()) << "docs/example.tws not found from " << std::filesystem::current_path();
        source.assign(bytes.begin(), bytes.end());
    }
    auto compiled = compileShowSource(source, "example.tws", "../../docs");
    ASSERT_TRUE(compiled) << describe(compiled.error());
    std::string dumped = test::dumpOrFail(*compiled);
    EXPECT_EQ(test::compileOrFail(dumped), *compiled);
}

}  // namespace
}  // namespace tarnwick
