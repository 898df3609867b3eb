/*
 * Maps operators of a parsed show to their positions in the live project, and reads the show's
 * tempo from source text. Every lookup flattens the operator trees afresh with appendPreOrder, so
 * positions are derived each call and never stored. The loader section's operators come before the
 * main section's, and references, names and Class@index labels count only within the main section.
 */
#include "app/editor/ShowIndex.h"

#include "authoring/SourceLexer.h"

#include <string>

namespace tarnwick {

namespace {

// Depth first, each node before its children.
void appendPreOrder(const OperatorNode& node, std::vector<const OperatorNode*>& out) {
    out.push_back(&node);
    for (const OperatorNode& child : node.children) appendPreOrder(child, out);
}

}  // namespace

// The loader section is optional; without it, positions start at the main section's first
// operator.
std::vector<const OperatorNode*> operatorsInProjectOrder(const ShowModel& show) {
    std::vector<const OperatorNode*> out;
    if (show.loader) {
        for (const OperatorNode& root : show.loader->roots) appendPreOrder(root, out);
    }
    for (const OperatorNode& root : show.main.roots) appendPreOrder(root, out);
    return out;
}

int32_t loaderOperatorCount(const ShowModel& show) {
    std::vector<const OperatorNode*> loader;
    if (show.loader) {
        for (const OperatorNode& root : show.loader->roots) appendPreOrder(root, loader);
    }
    return int32_t(loader.size());
}

// Linear search, so a null node or a node from another show gives nothing.
std::optional<int32_t> projectIndexOf(const ShowModel& show, const OperatorNode* node) {
    std::vector<const OperatorNode*> order = operatorsInProjectOrder(show);
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == node) return int32_t(i);
    }
    return std::nullopt;
}

std::optional<int32_t> projectIndexOf(const ShowModel& show, const Reference& reference) {
    // A non-empty name takes precedence over the index; an unknown name gives a null node and so
    // nothing.
    if (!reference.name.empty()) return projectIndexOf(show, findOperatorNode(show, reference.name));
    std::vector<const OperatorNode*> main;
    for (const OperatorNode& root : show.main.roots) appendPreOrder(root, main);
    if (reference.index < 1 || size_t(reference.index) > main.size()) return std::nullopt;
    // The index is 1-based within the main section, then shifted past the loader: with 3 loader
    // operators, @2 is position 3 + 2 - 1 = 4.
    return loaderOperatorCount(show) + reference.index - 1;
}

const OperatorNode* findOperatorNode(const ShowModel& show, std::string_view name) {
    if (name.empty()) return nullptr;
    std::vector<const OperatorNode*> main;
    for (const OperatorNode& root : show.main.roots) appendPreOrder(root, main);
    // With duplicate names, the first in pre-order wins.
    for (const OperatorNode* node : main) {
        if (node->name == name) return node;
    }
    return nullptr;
}

std::string displayName(const ShowModel& show, const OperatorNode& node) {
    if (!node.name.empty()) return node.name;
    std::vector<const OperatorNode*> main;
    for (const OperatorNode& root : show.main.roots) appendPreOrder(root, main);
    for (size_t i = 0; i < main.size(); ++i) {
        // An unnamed node not in the main section, such as a loader operator, falls through to the
        // bare type name.
        if (main[i] == &node) return std::string(node.type->name) + "@" + std::to_string(i + 1);
    }
    return std::string(node.type->name);
}

std::optional<double> sourceTempo(std::string_view text) {
    auto tokens = tokenize(text);
    if (!tokens) return std::nullopt;
    int32_t depth = 0;
    // Stops one short of the end so the token after a `tempo` word can always be read.
    for (size_t i = 0; i + 1 < tokens->size(); ++i) {
        const Token& token = (*tokens)[i];
        if (token.isSymbol("{")) ++depth;
        if (token.isSymbol("}")) --depth;
        // Only a `tempo` outside every brace pair counts, and the first such one wins.
        if (depth == 0 && token.isWord("tempo") && (*tokens)[i + 1].isNumber()) {
            return std::stod((*tokens)[i + 1].text);
        }
    }
    return std::nullopt;
}

}  // namespace tarnwick
