// Cost of the deepest shows the format allows: a source nested to the depth
// limit compiled, its stream dumped back to source, and a chain of links as
// long as a graph path may be loaded, invalidated and evaluated. Each must
// stay far below a second; a cost growing faster than the depth shows here.
// Also what an edit of the built-in show's source costs.
#include "authoring/Compiler.h"
#include "authoring/EditModel.h"
#include "authoring/Dumper.h"
#include "core/FloatNodes.h"
#include "core/Project.h"
#include "project/ProjectReader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace tarnwick {
namespace {

std::string nestedSource(int32_t depth) {
    std::string source;
    for (int32_t i = 0; i < depth; ++i) source += "MeshAdd {\n";
    for (int32_t i = 0; i < depth; ++i) source += "}\n";
    return source;
}

// Sinus i reads Sinus i - 1 through its offset: a path of length operators.
std::string chainSource(int32_t length) {
    std::string source = "Sinus s0 {}\n";
    for (int32_t i = 1; i < length; ++i) {
        source += "Sinus s" + std::to_string(i) + " { offset = link s" + std::to_string(i - 1) + " }\n";
    }
    return source;
}

void BM_CompileNestedToTheLimit(benchmark::State& state) {
    std::string source = nestedSource(ProjectReader::MAX_DEPTH);
    for (auto _ : state) benchmark::DoNotOptimize(compileShowSource(source, "deep.tws", "."));
}
BENCHMARK(BM_CompileNestedToTheLimit)->Unit(benchmark::kMillisecond);

void BM_DumpNestedToTheLimit(benchmark::State& state) {
    auto stream = compileShowSource(nestedSource(ProjectReader::MAX_DEPTH), "deep.tws", ".").value();
    for (auto _ : state) benchmark::DoNotOptimize(dumpShowStream(stream));
}
BENCHMARK(BM_DumpNestedToTheLimit)->Unit(benchmark::kMillisecond);

// Parameters count on the path too, so the chain stops short of MAX_PATH.
void BM_LoadInvalidateAndEvaluateALongChain(benchmark::State& state) {
    auto stream = compileShowSource(chainSource(500), "chain.tws", ".").value();
    for (auto _ : state) {
        Project project;
        const Settings settings;
        ProjectReader reader(stream, settings, project);
        if (!reader.run().has_value()) state.SkipWithError("the chain does not load");
        auto* first = dynamic_cast<Sinus*>(reader.operatorAt(1));
        auto* last = dynamic_cast<Sinus*>(reader.operatorAt(reader.lastIndex()));
        first->invalidate();
        last->execute();
        benchmark::DoNotOptimize(last->getValue());
    }
}
BENCHMARK(BM_LoadInvalidateAndEvaluateALongChain)->Unit(benchmark::kMillisecond);

// The built-in show's source opened for edits (its files read, compiled
// and outlined), and one parameter edit written into it and checked by an
// in-memory compile: what an edit costs before any frame is drawn.
void BM_OpenTheBuiltInShowSource(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(EditModel::open(TARNWICK_SHOW_SOURCE));
}
BENCHMARK(BM_OpenTheBuiltInShowSource)->Unit(benchmark::kMillisecond);

void BM_EditAParameterOfTheBuiltInShowSource(benchmark::State& state) {
    auto model = EditModel::open(TARNWICK_SHOW_SOURCE);
    if (!model) return state.SkipWithError(describe(model.error()).c_str());
    int32_t step = 0;
    for (auto _ : state) {
        auto edited = model->setParameter(*parseOperatorAddress("inDustCount"), "index", std::to_string(step++ % 5));
        if (!edited) return state.SkipWithError(describe(edited.error()).c_str());
    }
}
BENCHMARK(BM_EditAParameterOfTheBuiltInShowSource)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
