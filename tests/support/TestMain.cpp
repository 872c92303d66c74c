#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>

namespace
{
// Every run gets a fresh, empty home folder (with its temporary folder), so that settings and data
// files written by the code under test never touch the user's real home.
struct TemporaryHome
{
    TemporaryHome()
    {
        std::string pattern = "/tmp/ferrulo-test-home-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
        {
            path = pattern;
            ::setenv("HOME", path.c_str(), 1);
            // A temporary folder of its own too: test processes run side by
            // side and several pick folder names in the temporary folder.
            const auto temporary = path + "/tmp";
            if (juce::File(temporary).createDirectory())
                ::setenv("TMPDIR", temporary.c_str(), 1);
        }
    }

    ~TemporaryHome()
    {
        if (!path.empty())
            juce::File(path).deleteRecursively();
    }

    std::string path;
};
} // namespace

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
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
