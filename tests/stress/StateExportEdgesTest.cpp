// The edges that follow each editor state document 100 ms later, when the
// page closes or the plug-in is removed before they arrive. Under
// AddressSanitizer a delayed call that reached a page or an instance that is
// gone ends the run; in every build nothing may reach a page after its
// instance went. Everything here runs on the message thread, so the
// ThreadSanitizer build has nothing to look at and skips it.

#include "support/ProcessorProject.h"

#include "support/RecordingWebView.h"
#include "handlers/export/StateExport.h"

#include <gtest/gtest.h>

namespace
{
void runMessagesFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// A macro linked to a knob, so that every document has edges to send.
void addLinkedMacro(ProcessorProject& project)
{
    ProcessorProject::linkTo(project.addMacro(0.5), project.addFxKnob(0), 0.5);
}
} // namespace

TEST(DelayedEdgeRefresh, APageThatClosesOrAnInstanceThatGoesBeforeTheEdgesIsLeftAlone)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "one thread only";
#endif
    // Each round lets part of the delay pass before the page or the instance
    // goes, up to just short of the delay itself.
    for (const int elapsed : {0, 30, 60, 90, edgeRefreshDelayMs - 5})
    {
        SCOPED_TRACE(elapsed);
        ProcessorProject project;
        addLinkedMacro(project);

        auto closing = std::make_unique<RecordingWebView>();
        project.extension().pageUpdates.webView = closing.get();
        project.extension().parseReact();
        ASSERT_EQ(closing->scripts.size(), 1);
        runMessagesFor(elapsed);
        closing.reset();
        runMessagesFor(2 * edgeRefreshDelayMs); // its edges find no page

        RecordingWebView page;
        project.extension().pageUpdates.webView = &page;
        project.extension().parseReact();
        runMessagesFor(elapsed);
        // A loaded machine may pass the delay here: what counts is that
        // nothing arrives once the instance is gone.
        const int sent = page.scripts.size();
        project.processor.reset();
        runMessagesFor(2 * edgeRefreshDelayMs);
        EXPECT_EQ(page.scripts.size(), sent);
    }
}
