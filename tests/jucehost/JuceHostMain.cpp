// The program's entry: JUCE's message manager on this thread (the host's
// message thread), an X display for the plug-in's editor (a private Xvfb
// when there is no usable one, as the project's own host starts), then the
// checks (GoogleTest) or, with --streams, the damaged-stream loop alone:
//
//   ferrulo_juce_host_tests [GoogleTest options]
//   ferrulo_juce_host_tests --streams <count> [seed]

#include "DamagedStreams.h"
#include "EditorDisplay.h"

#include "platform/vst3host/XDisplay.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace
{
// The private X server ends with the program even when a plug-in fault kills
// it: a fatal signal ends the server, then the handler that was there before
// (the default one, or a sanitizer's report) takes the signal again.
volatile pid_t privateXServer = -1;
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
struct sigaction previousActions[std::size(fatalSignals)];

void endPrivateXServer(int signal)
{
    if (privateXServer > 0)
        ::kill(privateXServer, SIGTERM);
    for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
        if (fatalSignals[i] == signal)
            ::sigaction(signal, &previousActions[i], nullptr);
    // Returning re-runs the faulting instruction (or abort() raises again),
    // now under the previous handler.
}

void endPrivateXServerOnFatalSignals(pid_t server)
{
    privateXServer = server;
    if (server <= 0)
        return;
    struct sigaction action = {};
    action.sa_handler = endPrivateXServer;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
        ::sigaction(fatalSignals[i], &action, &previousActions[i]);
}
} // namespace

int main(int argc, char** argv)
{
    const bool streams = argc >= 3 && std::string(argv[1]) == "--streams";
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::string(argv[i]) == "--gtest_list_tests";

    std::unique_ptr<vst3host::XDisplay> display;
    if (!listing)
    {
        std::string error;
        display = vst3host::XDisplay::open(error);
        if (display == nullptr)
            juce_host::setNoDisplayReason(error);
        else
            endPrivateXServerOnFatalSignals(display->privateServerProcess());
    }

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        if (streams)
        {
            const long count = std::atol(argv[2]);
            const auto seed = argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 20261214u;
            result = juce_host::runDamagedStreams(count, seed);
        }
        else
        {
            testing::InitGoogleTest(&argc, argv);
            result = RUN_ALL_TESTS();
        }
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
