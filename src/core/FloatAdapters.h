// Adapters that bundle float nodes into the components that vector and
// colour parameters link to: Float2Adapter, Float3Adapter, Float4Adapter.
#pragma once

#include "core/FloatOperator.h"

#include <array>
#include <utility>

namespace tarnwick {

// The component nodes a vector or colour parameter links to, component i of
// the parameter reading components[i].
class FloatAdapterBase {
public:
    FloatOperator* const* components = nullptr;
    uint8_t componentCount = 0;

protected:
    ~FloatAdapterBase() = default;
};

// Shared by every adapter: it has no value of its own; its changes go to the
// component nodes, which pass them on to the linked parameters.
class AdapterOperator : public Operator, public FloatAdapterBase {
public:
    static constexpr OperatorFamily FAMILY = OperatorFamily::Adapter;

protected:
    // Executes the component nodes, which test themselves. Holding no result
    // of its own, the adapter stays dirty, so every execute reaches them.
    void compute() override;
    void executeComponents();
    // The change goes to the component nodes, not to the dependants.
    void propagate(uint64_t walk) override;
    void setComponents(FloatOperator* const* nodes, uint8_t count) {
        components = nodes;
        componentCount = count;
    }
};

// Component i of an input adapter answers the adapter's input i, or 0 when
// the adapter has fewer inputs.
class InputComponent : public FloatOperator {
public:
    InputComponent(Operator& owner, int32_t component) : owner(owner), component(component) {}
    float getValue() override;

    Operator& owner;
    int32_t component;
};

template <int N>
class InputAdapter : public AdapterOperator {
public:
    using FloatAdapter = InputComponent;

    InputAdapter() { setComponents(pointers_.data(), N); }

private:
    template <size_t... I>
    static std::array<FloatAdapter, N> makeNodes(Operator& owner, std::index_sequence<I...>) {
        return {FloatAdapter(owner, int32_t(I))...};
    }

    std::array<FloatAdapter, N> nodes_ = makeNodes(*this, std::make_index_sequence<N>());
    std::array<FloatOperator*, N> pointers_ = pointersTo(nodes_);

    static std::array<FloatOperator*, N> pointersTo(std::array<FloatAdapter, N>& nodes) {
        std::array<FloatOperator*, N> result{};
        for (int i = 0; i < N; ++i) result[size_t(i)] = &nodes[size_t(i)];
        return result;
    }
};

class Float2Adapter final : public InputAdapter<2> {
public:
    TARNWICK_OPERATOR(5, Float2Adapter)
    TARNWICK_INPUTS({OperatorFamily::Float, 2, "Components x and y, in order."})
};

class Float3Adapter final : public InputAdapter<3> {
public:
    TARNWICK_OPERATOR(6, Float3Adapter)
    TARNWICK_INPUTS({OperatorFamily::Float, 3, "Components x, y and z, in order."})
};

class Float4Adapter final : public InputAdapter<4> {
public:
    TARNWICK_OPERATOR(7, Float4Adapter)
    TARNWICK_INPUTS({OperatorFamily::Float, 4, "Components x, y, z and w (or red, green, blue, alpha), in order."})
};

}  // namespace tarnwick
