// The plug-in's REAPER hooks, JUCE async calls and JUCE timers all run on
// the host's main thread (the test's thread), as in REAPER.

#include "support/HostedPlugin.h"

#include <pthread.h>

#include <map>
#include <sstream>

namespace
{
// "<what> <thread> <message|other>" lines of the probe, by what.
std::map<std::string, std::pair<std::string, std::string>> probeReports(const std::string& console)
{
    std::map<std::string, std::pair<std::string, std::string>> reports;
    std::istringstream lines(console);
    std::string what, thread, kind;
    // Reads three words at a time, whatever the line breaks, and drops an incomplete last group. A
    // later report replaces an earlier one with the same name.
    while (lines >> what >> thread >> kind)
        reports[what] = {thread, kind};
    return reports;
}

std::string thisThread()
{
    std::ostringstream id;
    // Compared as text with what the probe prints, so both sides have to write the thread id in
    // the same hexadecimal form.
    id << std::hex << static_cast<long long>(pthread_self());
    return id.str();
}
} // namespace

TEST(ThreadModel, HookAsyncCallAndTimerRunOnTheHostsMainThread)
{
    HostedPlugin probe(PROBE_VST3_BUNDLE);
    ASSERT_NE(probe.instance, nullptr);
    EXPECT_TRUE(probe.instance->askedForReaper());
    // Fatal when the editor is not attached, with the host's reason in the message.
    ASSERT_TRUE(probe.instance->editorAttached()) << probe.instance->editorProblem();
    EXPECT_GT(probe.host.mainRunLoop().pluginHandlerCount(), 0u);
    EXPECT_EQ(probe.reaper.hookCount("timer"), 1u);

    const bool allReported = probe.host.pumpUntil(
        [&]
        {
            // The REAPER timer ticks only when fired, so each try fires it, while the pumping
            // serves the plug-in's async call and JUCE timer. The wait ends once all three have
            // reported, or fails after 10 seconds.
            probe.reaper.fireTimer();
            const auto reports = probeReports(probe.reaper.console());
            return reports.count("hook") && reports.count("async") && reports.count("timer");
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(allReported) << probe.reaper.console();

    const auto reports = probeReports(probe.reaper.console());
    // "bind" is not waited for above, yet it must have reported by now like the rest.
    for (const char* what : {"bind", "hook", "async", "timer"})
    {
        SCOPED_TRACE(what);
        // Fatal, because at() below would throw for a missing report.
        ASSERT_EQ(reports.count(what), 1u);
        EXPECT_EQ(reports.at(what).first, thisThread());
        EXPECT_EQ(reports.at(what).second, "message");
    }
}

TEST(ThreadModel, DestroyingThePlugInUnregistersItsHookOnTheMainThread)
{
    HostedPlugin probe(PROBE_VST3_BUNDLE);
    ASSERT_NE(probe.instance, nullptr);
    // Makes sure that a hook was there, so that the zero after the reset means it was removed.
    ASSERT_EQ(probe.reaper.hookCount("timer"), 1u);
    probe.instance.reset();
    EXPECT_EQ(probe.reaper.hookCount("timer"), 0u);
}
