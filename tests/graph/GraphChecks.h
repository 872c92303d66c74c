#pragma once

#include "modulation/ParamLinkManager.h"

#include <gtest/gtest.h>

// What every finished rebuild leaves: one binding per node at its index, and
// each node's link range covering exactly the links that aim at it.
inline void expectConsistentGraph(const ParamLinkManager& graph)
{
    ASSERT_EQ(graph.bindings.size(), graph.nodes.size());
    ASSERT_EQ(graph.linkTrees.size(), graph.links.size());
    for (int i = 0; i < graph.nodes.size(); ++i)
    {
        const auto& node = *graph.nodes[i];
        EXPECT_EQ(graph.bindings[i]->node, &node) << "binding " << i;
        EXPECT_TRUE(node.active.get()) << "node " << i;
        int aiming = 0;
        for (int l = 0; l < graph.links.size(); ++l)
        {
            if (graph.links[l]->target != i)
                continue;
            ++aiming;
            EXPECT_GE(l, node.firstLink) << "link " << l << " outside the range of node " << i;
            EXPECT_LT(l, node.firstLink + node.linkCount) << "link " << l << ", node " << i;
        }
        EXPECT_EQ(node.linkCount, aiming) << "node " << i;
        if (aiming == 0)
        {
            EXPECT_EQ(node.firstLink, -1) << "node " << i;
        }
    }
    EXPECT_FALSE(graph.rebuildInProgress.load());
}
