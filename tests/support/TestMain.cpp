#include "TemporaryHome.h"

#include "extension/settings/ApplicationSettings.h"
#include "shell/processor/InstanceParts.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

// JUCE's message manager exists for the whole run; the test thread is the
// message thread, as REAPER's main thread is for the plug-in.
int main(int argc, char** argv)
{
    TemporaryHome home;
    if (home.path.empty())
        return 1;
    // Without DISPLAY, JUCE tries the display ":0.0", where another suite's
    // private X server may live for a moment; these tests need no display.
    if (const char* display = std::getenv("DISPLAY"); display == nullptr || *display == '\0')
        ::setenv("DISPLAY", "none", 1);
    // No test talks to a real proxy service; those that need one start their own.
    ::unsetenv("FERRULO_PROXY_URL");
    // Every Extension a test makes has the parts the plug-in's have.
    provideInstanceParts();
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    // The lock of the settings saves leaves an empty file, named for the
    // settings file, where the framework keeps such locks on this system;
    // no other process knows this run's home.
    // (A folder or a link a test left there goes too, not what a link names.)
    ApplicationSettings::processLockFile(ApplicationSettings::storageOptions().getDefaultFile())
        .deleteRecursively();
    return result;
}
