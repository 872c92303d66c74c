// Carrying the evaluation state of modulated knobs and macros across a
// rebuild, keyed by their id. Not by their tree's type ("Param3", "Macro2"):
// a knob added takes the first free number, so one that went in this rebuild
// and one that came back in it (undos in a row before a tick) can share it,
// and the one that came back would take the other's offset and last writes.

#include "modulation/graph/rebuild/GraphRebuild.h"

#include "modulation/graph/GraphTreeNames.h"

std::vector<GraphRebuild::SavedEvaluation> GraphRebuild::saveEvaluationState() const
{
    std::vector<SavedEvaluation> saved;
    for (int i = 0; i < graph.nodes.size(); ++i)
    {
        const auto& node = *graph.nodes.getUnchecked(i);
        if (graph_roles::isLinkTarget(node) && node.linkCount > 0)
            saved.push_back({GraphTreeNames::idOf(treeOf(i)), node.pendingBase, node.offset,
                             node.lastBase, node.lastWritten});
    }
    return saved;
}

// A node that is still modulated takes its state back. One whose last link
// went gets its saved base handed to the next audio pass, which writes it
// and so takes the modulation out of the destination; the page hears of it.
void GraphRebuild::restoreEvaluationState(const std::vector<SavedEvaluation>& saved)
{
    for (const auto& record : saved)
    {
        for (int i = 0; i < graph.nodes.size(); ++i)
        {
            auto& node = *graph.nodes.getUnchecked(i);
            if (!graph_roles::isLinkTarget(node) || GraphTreeNames::idOf(treeOf(i)) != record.id)
                continue;

            if (node.linkCount > 0)
            {
                node.offset = record.offset;
                node.lastBase = record.lastBase;
                node.lastWritten = record.lastWritten;
            }
            else
            {
                node.pendingBase = record.pendingBase;
                node.pendingBaseSet.raise();
                graph.pushValueUpdate(GraphTreeNames::idOf(treeOf(i)), record.pendingBase, -1.0);
            }
            break;
        }
    }
}
