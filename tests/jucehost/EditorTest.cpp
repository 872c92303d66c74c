// The plug-in's editor opened and closed through JUCE's VST3 hosting, in a
// window of the host's own, also while audio runs. Needs an X display: the
// program starts a private Xvfb when there is no usable one, and these
// checks are skipped (with the reason) when none can be had.

#include "EditorDisplay.h"
#include "JuceHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace juce_host
{
namespace
{
std::string& reason()
{
    static std::string text;
    return text;
}
} // namespace

void setNoDisplayReason(const std::string& text)
{
    reason() = text;
}

const std::string& noDisplayReason()
{
    return reason();
}
} // namespace juce_host

namespace
{
using namespace juce_host;

// Opens the editor in a window, lets it settle, checks its size and closes it.
void openAndClose(juce::AudioPluginInstance& instance, int cycle)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(instance.createEditorIfNeeded());
    ASSERT_NE(editor, nullptr) << "cycle " << cycle;
    editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor->setVisible(true);
    runMessages(150);
    EXPECT_GT(editor->getWidth(), 0) << "cycle " << cycle;
    EXPECT_GT(editor->getHeight(), 0) << "cycle " << cycle;
    editor.reset();
    runMessages(20);
}

TEST(JuceHostEditor, OpenCloseCyclesAlsoWhileAudioRuns)
{
    if (!noDisplayReason().empty())
        GTEST_SKIP() << "no X display for the editor: " << noDisplayReason();
    auto instance = create(48000.0, 256);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->hasEditor());
    for (int cycle = 0; cycle < 5; ++cycle)
        openAndClose(*instance, cycle);

    std::atomic<bool> running{true};
    std::atomic<int> changedBlocks{0};
    std::thread audio(
        [&]
        {
            juce::Random random(6);
            while (running)
            {
                if (!processUnchanged(*instance, noise(256, random)))
                    ++changedBlocks;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    for (int cycle = 5; cycle < 10; ++cycle)
        openAndClose(*instance, cycle);
    running = false;
    audio.join();
    EXPECT_EQ(changedBlocks, 0);
}
} // namespace
