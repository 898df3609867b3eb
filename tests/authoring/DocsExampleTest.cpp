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
    CompileResult compiled = compileShowSource(source, "example.tws", "../../docs");
    ASSERT_FALSE(compiled.error) << describe(*compiled.error);
    std::string dumped = test::dumpOrFail(compiled.stream);
    EXPECT_EQ(test::compileOrFail(dumped), compiled.stream);
}

}  // namespace
}  // namespace tarnwick
