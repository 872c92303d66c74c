// The checks a plug-in validator runs, through JUCE's VST3 hosting: scan,
// instances, audio at several rates and block sizes, state round trips,
// automation while audio and state restores run, bypass and the processing
// life cycle. The plug-in passes audio through unchanged, so every block's
// output must be its input, bit for bit. Without REAPER the plug-in binds
// nothing and still works.

#include "JuceHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace
{
using namespace juce_host;

// How long the concurrent checks run: short in the test run, longer by hand.
double seconds()
{
    const char* value = std::getenv("FERRULO_JUCE_HOST_SECONDS");
    // Text that atof cannot read counts as 0 and so runs for 0.1 s, the least a check gets; an
    // unset variable gives 1 s.
    return value != nullptr ? std::max(0.1, std::atof(value)) : 1.0;
}

TEST(JuceHostScan, NameVendorCategoryAndBuses)
{
    const auto& plugin = description();
    EXPECT_EQ(plugin.pluginFormatName, "VST3");
    EXPECT_EQ(plugin.name, "Ferrulo");
    EXPECT_EQ(plugin.manufacturerName, "Quorvel");
    EXPECT_TRUE(plugin.category.contains("Fx")) << plugin.category;
    EXPECT_FALSE(plugin.isInstrument);
    EXPECT_EQ(plugin.numInputChannels, 2);
    EXPECT_EQ(plugin.numOutputChannels, 2);

    // The scan's description and a live instance report their channels separately, so the counts
    // are asked for again here.
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ(instance->getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE(instance->acceptsMidi());
}

TEST(JuceHostInstances, CreateReleaseCyclesAndEightAtOnce)
{
    // The fixed seed repeats the same blocks in each run, so a failing cycle can be reproduced;
    // every noise() call advances it, so successive blocks differ.
    juce::Random random(1);
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        // The instance dies at the end of each turn, so these 20 never overlap; the eight below
        // do.
        auto instance = create();
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(processUnchanged(*instance, noise(512, random))) << "cycle " << cycle;
        instance->releaseResources();
    }

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    for (int i = 0; i < 8; ++i)
    {
        instances.push_back(create());
        ASSERT_NE(instances.back(), nullptr);
    }
    // Work the eight instances posted to the message thread gets 100 ms to run while all of them
    // are alive, before any audio.
    runMessages(100);
    for (auto& instance : instances)
    {
        EXPECT_TRUE(processUnchanged(*instance, noise(512, random)));
        EXPECT_GT(componentState(*instance).getSize(), 60u);
    }
}

TEST(JuceHostAudio, EveryRateAndBlockSizePassesSilenceNoiseAndRandomBlocksUnchanged)
{
    // One instance goes through all 20 pairs of rate and block size, so whatever an earlier pair
    // left behind would show in a later one.
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    juce::Random random(2);
    for (const double rate : {44100.0, 48000.0, 88200.0, 96000.0})
        for (const int block : {32, 64, 256, 512, 2048})
        {
            SCOPED_TRACE(juce::String(rate) + " Hz, " + juce::String(block) + " samples");
            instance->releaseResources();
            instance->prepareToPlay(rate, block);
            for (int i = 0; i < 4; ++i)
            {
                // Silence follows noise from the second turn on, so a remainder of the previous
                // block in the output would fail the comparison.
                EXPECT_TRUE(processUnchanged(*instance, silence(block)));
                EXPECT_TRUE(processUnchanged(*instance, noise(block, random)));
            }
            // nextInt(block) gives 0 to block - 1, so the lengths run from 1 to the prepared size:
            // for 32, from 1 to 32, never empty and never longer than prepareToPlay announced.
            for (int i = 0; i < 16; ++i)
                EXPECT_TRUE(processUnchanged(*instance, noise(1 + random.nextInt(block), random)));
        }
}

TEST(JuceHostState, SaveRestoreSaveIsIdenticalAlsoInAFreshInstance)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    const auto document = ownBlob("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                  "<Ferrulo Width=\"1300\" theme=\"cyberpunk\">\r\n"
                                  "  <Macros>\r\n"
                                  "    <Macro1 id=\"macro-1\" Value=\"0.25\" Text=\"Cutoff\"/>\r\n"
                                  "  </Macros>\r\n"
                                  "</Ferrulo>\r\n");
    restoreComponentState(*instance,
                          withTrailer(document, privateData(false), privateData(false).getSize()));
    // The plug-in may write the document in its own form, so the later comparisons are with this
    // first save, not with the text above.
    const auto saved = componentState(*instance);
    ASSERT_GT(saved.getSize(), document.getSize());
    EXPECT_NE(bytes(saved).find("macro-1"), std::string::npos);

    restoreComponentState(*instance, saved);
    EXPECT_EQ(bytes(componentState(*instance)), bytes(saved));

    auto fresh = create();
    ASSERT_NE(fresh, nullptr);
    // A new instance must differ before the restore; otherwise the equality below would hold even
    // if the restore did nothing.
    EXPECT_NE(bytes(componentState(*fresh)), bytes(saved));
    restoreComponentState(*fresh, saved);
    EXPECT_EQ(bytes(componentState(*fresh)), bytes(saved));

    // The host's whole saved state (component and controller) the same way.
    juce::MemoryBlock whole;
    instance->getStateInformation(whole);
    auto third = create();
    ASSERT_NE(third, nullptr);
    third->setStateInformation(whole.getData(), static_cast<int>(whole.getSize()));
    juce::MemoryBlock again;
    third->getStateInformation(again);
    EXPECT_EQ(bytes(again), bytes(whole));
}

TEST(JuceHostThreads, AutomationAudioAndStateRestoresTogether)
{
    auto instance = create(48000.0, 256);
    ASSERT_NE(instance, nullptr);
    // A copy of the array of pointers; the parameters belong to the instance, which outlives both
    // threads because they are joined below.
    const auto parameters = instance->getParameters();
    const auto saved = componentState(*instance);

    std::atomic<bool> running{true};
    std::atomic<int> changedBlocks{0};
    std::atomic<long> blocks{0};
    std::atomic<long> automated{0};
    std::thread audio(
        [&]
        {
            // juce::Random is not safe to share between threads, so each thread has its own.
            juce::Random random(3);
            while (running)
            {
                // Changed blocks are counted here and judged after the join, which gives one
                // failure with totals instead of one for each block.
                if (!processUnchanged(*instance, noise(1 + random.nextInt(256), random)))
                    ++changedBlocks;
                ++blocks;
            }
        });
    std::thread automation(
        [&]
        {
            juce::Random random(4);
            // With no parameters the loop ends at once, since nextInt needs a range above 0.
            while (running && !parameters.isEmpty())
            {
                parameters[random.nextInt(parameters.size())]->setValue(random.nextFloat());
                ++automated;
                std::this_thread::yield();
            }
        });

    int restores = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds() * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        // The state is saved and restored on this thread, the message thread, while the other two
        // keep running; the turns of the loop after it let work posted by the restore run.
        restoreComponentState(*instance, componentState(*instance));
        ++restores;
        runMessages(5);
    }
    // The flag must fall before the joins, or they would never return; the counters are read only
    // once both threads have ended.
    running = false;
    audio.join();
    automation.join();

    EXPECT_EQ(changedBlocks, 0) << "of " << blocks << " blocks";
    EXPECT_GT(blocks, 0);
    EXPECT_GT(restores, 0);
    EXPECT_TRUE(parameters.isEmpty() || automated > 0);
    // With the threads gone, the state taken before them must come back byte for byte, whatever
    // automation set meanwhile.
    restoreComponentState(*instance, saved);
    EXPECT_EQ(bytes(componentState(*instance)), bytes(saved));
}

TEST(JuceHostLifecycle, BypassReleasePrepareResetSuspendResumeAndOffline)
{
    auto instance = create();
    ASSERT_NE(instance, nullptr);
    juce::Random random(5);
    // Blocks are always 512 samples, so the prepareToPlay in force at each call must allow at
    // least that many.
    const auto passes = [&] { return processUnchanged(*instance, noise(512, random)); };

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    // Since the plug-in changes nothing, bypassed and active output are held to the same rule.
    bypass->setValueNotifyingHost(1.0f);
    EXPECT_TRUE(passes()) << "bypassed";
    bypass->setValueNotifyingHost(0.0f);
    EXPECT_TRUE(passes()) << "bypass off";

    instance->releaseResources();
    instance->prepareToPlay(96000.0, 512);
    EXPECT_TRUE(passes()) << "prepared again";

    instance->reset();
    EXPECT_TRUE(passes()) << "after reset";

    instance->suspendProcessing(true);
    EXPECT_TRUE(instance->isSuspended());
    runMessages(20);
    instance->suspendProcessing(false);
    EXPECT_TRUE(passes()) << "resumed";

    // The mode is switched both ways on a prepared instance, with no new prepareToPlay between.
    instance->setNonRealtime(true);
    EXPECT_TRUE(passes()) << "offline";
    instance->setNonRealtime(false);
    EXPECT_TRUE(passes()) << "real time again";

    instance->releaseResources();
    // Nothing is prepared any more at this second release, which must do no harm.
    instance->releaseResources();
    instance->prepareToPlay(44100.0, 64);
    // Prepared again without a release between: the last call must win, as the block that follows
    // has 512 samples, eight times what the first one announced.
    instance->prepareToPlay(48000.0, 512);
    EXPECT_TRUE(passes()) << "released twice, prepared twice";
}
} // namespace
