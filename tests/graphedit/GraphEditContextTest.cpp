// The operations' context over an open editor and over a page event being
// handled: both reach the page host's own tree, undo manager, flags and full
// refresh.

#include "GraphEditFixture.h"

#include "editing/graph/DeleteItems.h"
#include "handlers/events/EventFrame.h"

TEST_F(GraphEdit, ContextsOfThePageHostAndOfAPageEventShareItsStateAndRefresh)
{
    const auto expectSharesThePageHost = [this](GraphEditContext graph)
    {
        page.refreshes.clear();
        EXPECT_EQ(&graph.extension, page.extension);
        EXPECT_EQ(graph.root, page.root);
        EXPECT_EQ(&graph.undoManager, page.undoManager);
        EXPECT_EQ(&graph.structuralChangeGuard, &page.structuralChangeGuard);
        EXPECT_EQ(&graph.batchInProgress, &page.batchInProgress);
        requestDeleteItems(graph, juce::var());
        EXPECT_EQ(page.refreshes, juce::StringArray({"requestDeleteItems"}));
    };

    SCOPED_TRACE("page host");
    expectSharesThePageHost(graphEditContextOf(page));
    EventContext event(page);
    SCOPED_TRACE("page event");
    expectSharesThePageHost(graphEditContextOf(event));
}
