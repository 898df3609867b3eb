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

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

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

// A large mesh at the depth limit: indentation must not push every number
// onto a line of its own, or the dump grows with positions times depth.
void BM_DumpMeshNestedToTheLimit(benchmark::State& state) {
    const auto positions = int32_t(state.range(0));
    std::string source;
    for (int32_t i = 1; i < ProjectReader::MAX_DEPTH; ++i) source += "SceneAdd {\n";
    source += "ExternalScene { model = mesh { positions {";
    for (int32_t i = 0; i < positions; ++i) source += " (" + std::to_string(i) + ".25, 0.5, 1.125)";
    source += " } } }\n";
    for (int32_t i = 1; i < ProjectReader::MAX_DEPTH; ++i) source += "}\n";
    auto stream = compileShowSource(source, "deep-mesh.tws", ".").value();
    size_t printed = 0;
    for (auto _ : state) {
        auto dumped = dumpShowStream(stream);
        printed = dumped ? dumped->source.size() : 0;
        benchmark::DoNotOptimize(dumped);
    }
    state.counters["bytes"] = double(printed);
    state.SetComplexityN(positions);
}
BENCHMARK(BM_DumpMeshNestedToTheLimit)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();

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

// A folder of source files for one benchmark, removed when it ends.
class SourceFolder {
public:
    explicit SourceFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("tarnwick-bench-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~SourceFolder() { std::filesystem::remove_all(path_); }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name, std::ios::binary) << text;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Each file includes the next: the include cycle check walks the chain of
// files open around every include.
void BM_CompileChainOfIncludes(benchmark::State& state) {
    const auto files = int32_t(state.range(0));
    SourceFolder folder("include-chain");
    for (int32_t i = 0; i < files; ++i) {
        std::string text = "FloatOperator f" + std::to_string(i) + " { value = 1 }\n";
        if (i + 1 < files) text += "include \"f" + std::to_string(i + 1) + ".tws\"\n";
        folder.write("f" + std::to_string(i) + ".tws", text);
    }
    const std::string source = "include \"f0.tws\"\n";
    for (auto _ : state) {
        auto compiled = compileShowSource(source, "main.tws", folder.path());
        if (!compiled) state.SkipWithError(describe(compiled.error()).c_str());
        benchmark::DoNotOptimize(compiled);
    }
    state.SetComplexityN(files);
}
BENCHMARK(BM_CompileChainOfIncludes)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

// One empty file included over and over: every include splices tokens into
// the middle of the source's.
void BM_CompileManyIncludesOfAnEmptyFile(benchmark::State& state) {
    const auto includes = int32_t(state.range(0));
    SourceFolder folder("include-empty");
    folder.write("empty.tws", "");
    std::string source;
    for (int32_t i = 0; i < includes; ++i) source += "include \"empty.tws\"\n";
    source += "FloatOperator last { value = 1 }\n";
    for (auto _ : state) {
        auto compiled = compileShowSource(source, "main.tws", folder.path());
        if (!compiled) state.SkipWithError(describe(compiled.error()).c_str());
        benchmark::DoNotOptimize(compiled);
    }
    state.SetComplexityN(includes);
}
BENCHMARK(BM_CompileManyIncludesOfAnEmptyFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace tarnwick
