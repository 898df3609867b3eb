// Cost of one frame of the operator graph core: the show time pushed through
// Project::setTime into animated parameters, then the graph's leaves pulled;
// and of one change pushed through a graph of stacked diamonds.
#include "core/FloatNodes.h"
#include "core/FloatOperator.h"
#include "core/Project.h"
#include "core/StreamReader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick {
namespace {

// Stream bytes for the parameter records the chains load.
class RecordBytes {
public:
    RecordBytes& int32(int32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    RecordBytes& byte(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    RecordBytes& fixed(float v) {
        auto raw = uint32_t(int32_t(v * 1024.0f));
        for (int i = 0; i < 3; ++i) bytes.push_back(uint8_t(raw >> (8 * i)));
        return *this;
    }
    RecordBytes& constFloat(float v) { return byte(0).fixed(v); }
    RecordBytes& constInt(int32_t v) { return byte(0).int32(v); }

    std::vector<uint8_t> bytes;
};

constexpr int CHAINS = 100;
constexpr int OPERATORS_PER_CHAIN = 10;
constexpr int FRAMES_PER_SECOND = 60;

// 100 chains of ten operators each: an animated Sinus of the show time, a
// constant, a Multiply and a SwitchFloat over them, a Noise, and a run of
// float nodes down to a leaf. The Sinus amplitudes are the 100 animated
// parameters; a third of their curves are stepped and so hold their value
// (and stop the change) between keys, as constant stretches do in a show.
class ChainGraph {
public:
    explicit ChainGraph(Project& project) {
        StreamReader joinProject({}, &project);
        time_.load(joinProject);
        for (int chain = 0; chain < CHAINS; ++chain) buildChain(chain, project);
    }

    int32_t operatorCount() const { return int32_t(operators_.size()); }

    float pullLeaves() {
        float sum = 0;
        for (FloatOperator* leaf : leaves_) sum += leaf->getValue();
        return sum;
    }

private:
    template <typename T>
    T& make() {
        operators_.push_back(std::make_unique<T>());
        return static_cast<T&>(*operators_.back());
    }

    void buildChain(int chain, Project& project) {
        auto& sinus = make<Sinus>();
        RecordBytes record;
        // Amplitude: four keys a second apart, cycled; linear, TCB or stepped.
        record.byte(1).int32(chain % 3).int32(0).int32(1).int32(4);
        for (int key = 0; key < 4; ++key) {
            record.fixed(float(key)).fixed(float((key + chain) % 4) * 0.5f + 0.25f).fixed(0).fixed(0).fixed(0);
        }
        record.constFloat(1.0f + 0.01f * float(chain)).constFloat(0.5f);
        StreamReader stream(record.bytes, &project);
        sinus.load(stream);
        sinus.appendInput(&time_);

        auto& constant = make<FloatOperator>();
        constant.setValue(1.5f + 0.125f * float(chain % 8));
        auto& product = make<Multiply>();
        product.appendInput(&sinus);
        product.appendInput(&constant);

        auto& choice = make<SwitchFloat>();
        choice.index.setValue(chain % 3);
        choice.appendInput(&product);
        choice.appendInput(&sinus);
        choice.appendInput(&constant);

        auto& noise = make<Noise>();
        noise.range.setValue({-1.0f, 1.0f});
        noise.seed.setValue(chain + 1);
        noise.appendInput(&choice);

        Operator* previous = &noise;
        for (int node = 0; node < OPERATORS_PER_CHAIN - 5; ++node) {
            auto& follower = make<FloatOperator>();
            follower.appendInput(previous);
            previous = &follower;
        }
        leaves_.push_back(static_cast<FloatOperator*>(previous));
    }

    // Declared first so that it outlives the operators that read it.
    LocalTime time_;
    std::vector<std::unique_ptr<Operator>> operators_;
    std::vector<FloatOperator*> leaves_;
};

void BM_GraphFrame(benchmark::State& state) {
    Project project;
    {
        ChainGraph graph(project);
        int64_t frame = 0;
        for (auto _ : state) {
            // The playback loop advances in whole milliseconds.
            int64_t milliseconds = frame * 1000 / FRAMES_PER_SECOND;
            project.setTime(float(milliseconds) / 1000.0f);
            benchmark::DoNotOptimize(graph.pullLeaves());
            ++frame;
        }
        state.counters["operators"] = double(graph.operatorCount());
        state.counters["timeReceivers"] = double(project.timeReceivers.size());
    }
}
BENCHMARK(BM_GraphFrame)->Unit(benchmark::kMicrosecond);

// A stack of diamonds: each level's top is read by two float nodes that are
// both read by the next level's top, so there are 2^levels paths from the
// bottom to the top of the stack but only 3 operators a level.
class DiamondStack {
public:
    explicit DiamondStack(int levels) {
        Operator* top = &make();
        bottom_ = top;
        for (int level = 0; level < levels; ++level) {
            FloatOperator& left = make();
            FloatOperator& right = make();
            FloatOperator& join = make();
            left.appendInput(top);
            right.appendInput(top);
            join.appendInput(&left);
            join.appendInput(&right);
            top = &join;
        }
    }

    Operator& bottom() { return *bottom_; }
    int32_t operatorCount() const { return int32_t(operators_.size()); }

private:
    FloatOperator& make() {
        operators_.push_back(std::make_unique<FloatOperator>());
        return *operators_.back();
    }

    std::vector<std::unique_ptr<FloatOperator>> operators_;
    Operator* bottom_ = nullptr;
};

void BM_InvalidateDiamonds(benchmark::State& state) {
    DiamondStack stack(int(state.range(0)));
    for (auto _ : state) stack.bottom().invalidate();
    state.counters["operators"] = double(stack.operatorCount());
}
BENCHMARK(BM_InvalidateDiamonds)->Arg(4)->Arg(12)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnwick
