// A minimal JUCE plug-in for the host's tests. When the host hands over
// REAPER's interface it registers a REAPER timer hook, posts a JUCE async
// call and starts a JUCE timer, and each of them reports the thread it runs
// on to REAPER's console as "<what> <thread> <message|other>". Its state is
// whatever was last restored.

#include "reaper/ReaperFunctions.h"
#include "reaper/ReaperHostApplication.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <pthread.h>

namespace
{
reaper::fn::plugin_register registerHook = nullptr;
reaper::fn::ShowConsoleMsg showConsole = nullptr;

void report(const char* what)
{
    if (showConsole == nullptr)
        return;
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    const juce::String line = juce::String(what) + " " +
                              juce::String::toHexString((juce::int64)pthread_self()) + " " +
                              (onMessageThread ? "message" : "other") + "\n";
    showConsole(line.toRawUTF8());
}

void onReaperTimer()
{
    static bool reported = false;
    if (!reported)
        report("hook");
    reported = true;
}
} // namespace

class ThreadProbe : public juce::AudioProcessor,
                    public juce::VST3ClientExtensions,
                    private juce::Timer
{
public:
    ThreadProbe()
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                   .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    ~ThreadProbe() override
    {
        stopTimer();
        if (registerHook != nullptr)
            registerHook("-timer", reinterpret_cast<void*>(&onReaperTimer));
    }

    void setIHostApplication(Steinberg::FUnknown* host) override
    {
        IReaperHostApplication* reaper = nullptr;
        if (host == nullptr ||
            host->queryInterface(IReaperHostApplication_iid, reinterpret_cast<void**>(&reaper)) !=
                Steinberg::kResultOk ||
            reaper == nullptr)
            return;
        registerHook =
            reinterpret_cast<reaper::fn::plugin_register>(reaper->getReaperApi("plugin_register"));
        showConsole =
            reinterpret_cast<reaper::fn::ShowConsoleMsg>(reaper->getReaperApi("ShowConsoleMsg"));
        reaper->release();
        report("bind");
        if (registerHook != nullptr)
            registerHook("timer", reinterpret_cast<void*>(&onReaperTimer));
        juce::MessageManager::callAsync([] { report("async"); });
        startTimer(10);
    }

    void timerCallback() override
    {
        stopTimer();
        report("timer");
    }

    const juce::String getName() const override { return "FerruloThreadProbe"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override
    {
        return new juce::GenericAudioProcessorEditor(*this);
    }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override { destData = state; }
    void setStateInformation(const void* data, int sizeInBytes) override
    {
        state = juce::MemoryBlock(data, (size_t)sizeInBytes);
    }
    juce::VST3ClientExtensions* getVST3ClientExtensions() { return this; }

private:
    juce::MemoryBlock state;
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ThreadProbe();
}
