// One instance per project and the slot tracks' effects, through REAPER's
// timer, with real processors of the plug-in bound to the simulated REAPER,
// each told by its host which track hosts it. Deleting an instance's FX
// unloads that processor at once, as REAPER does. The instance that comes
// first in track order stays, whichever instance REAPER's timer ticks (the
// first by address); a ticking instance that has to go never deletes its own
// FX during its tick: it stops working and goes on the next turn of the
// message loop.

#include "support/SimulatedProject.h"
#include "foundation/shared/Identifiers.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "platform/vst3host/HostContext.h"
#include "shell/processor/PluginProcessor.h"
#include "shell/processor/ProcessorRegistry.h"

#include <algorithm>
#include <map>
#include <memory>

namespace
{
struct Instance
{
    // Which simulated FX is this instance's, as its host tells it.
    std::shared_ptr<int> hostedId = std::make_shared<int>(-1);
    std::unique_ptr<vst3host::HostContext> context;
    std::unique_ptr<AudioPluginAudioProcessor> processor;
};
} // namespace

class OneInstance : public SimulatedProject
{
protected:
    OneInstance()
    {
        sim.setHostedFxRemovedListener([this](int hostedId) { unload(hostedId); });
    }

    ~OneInstance() override
    {
        sim.setHostedFxRemovedListener(nullptr);
        for (auto& [id, instance] : instances)
            instance.processor.reset();
    }

    // Two bound processors; `low` gets the lower address, so it is the one
    // REAPER's timer ticks.
    void createPair(int low, int high)
    {
        Instance a = create();
        Instance b = create();
        if (a.processor.get() > b.processor.get())
            std::swap(a, b);
        *a.hostedId = low;
        *b.hostedId = high;
        instances[low] = std::move(a);
        instances[high] = std::move(b);
        ASSERT_EQ(ticking(), instances[low].processor.get());
    }

    // An empty project and a new pair, 1 ticking.
    void startOver()
    {
        instances.clear();
        while (trackCount() > 0)
            ReaperApi::DeleteTrack(track(0));
        createPair(1, 2);
    }

    Instance create()
    {
        Instance instance;
        vst3host::ReaperServices services{[this](const char* name)
                                          { return sim.getReaperApi(name); },
                                          [this, id = instance.hostedId](vst3host::uint32 what)
                                          { return sim.hostedFxParent(*id, what); }};
        instance.context = std::make_unique<vst3host::HostContext>(&services);
        instance.processor = std::make_unique<AudioPluginAudioProcessor>();
        instance.processor->setIHostApplication(instance.context.get());
        return instance;
    }

    AudioPluginAudioProcessor* ticking() const
    {
        return ProcessorRegistry::findForProject(sim.currentProject());
    }

    // One turn of REAPER's timer, which ticks the first instance (by address)
    // of the current project.
    void tick()
    {
        running = ticking();
        ASSERT_NE(running, nullptr);
        sim.fireTimer();
        running = nullptr;
    }

    // The next turns of the message loop, where what waits for the end of a
    // tick is done.
    void afterTick() { juce::MessageManager::getInstance()->runDispatchLoopUntil(20); }

    bool loaded(int hostedId) const
    {
        const auto found = instances.find(hostedId);
        return found != instances.end() && found->second.processor != nullptr;
    }

    void unload(int hostedId)
    {
        const auto found = instances.find(hostedId);
        if (found == instances.end() || found->second.processor == nullptr)
            return;
        ASSERT_NE(found->second.processor.get(), running)
            << "the running instance deleted its own FX";
        found->second.processor.reset();
    }

    std::map<int, Instance> instances;
    AudioPluginAudioProcessor* running = nullptr;
};

TEST_F(OneInstance, TheInstanceOnTheEarlierTrackStaysWhicheverTicks)
{
    for (const bool tickingComesFirst : {true, false})
    {
        SCOPED_TRACE(tickingComesFirst);
        startOver();
        MediaTrack* one = sim.addTrack("One");
        sim.addTrack("Two");
        MediaTrack* three = sim.addTrack("Three");
        MediaTrack* tickingTrack = tickingComesFirst ? one : three;
        MediaTrack* otherTrack = tickingComesFirst ? three : one;
        sim.addHostedFx(otherTrack, pluginFxName, 2);
        addFx(tickingTrack, "3-Band EQ");
        sim.addHostedFx(tickingTrack, pluginFxName, 1);
        addFx(otherTrack, "3-Band EQ");
        // The ticking instance's slot track, with an effect its every tick
        // would remove while it works.
        MediaTrack* slotTrack = sim.addTrack("Slot");
        slot_tree::slotsOf(instances[1].processor->getExtension().rootTree)
            .getChild(0)
            .setProperty(IDs::TrackGUID, trackGuidHex(slotTrack), nullptr);
        addFx(slotTrack, "SimGain");

        tick();

        const int kept = tickingComesFirst ? 1 : 2;
        const int gone = tickingComesFirst ? 2 : 1;
        EXPECT_TRUE(loaded(kept));
        EXPECT_EQ(fxNames(one), std::vector<std::string>({pluginFxName}));
        EXPECT_EQ(fxNames(slotTrack).empty(), tickingComesFirst)
            << "an instance that has to go stops working";
        EXPECT_EQ(loaded(gone), !tickingComesFirst) << "the ticking instance goes after its tick";

        tick(); // nothing happens while it is going
        EXPECT_EQ(loaded(gone), !tickingComesFirst);
        EXPECT_EQ(fxNames(slotTrack).empty(), tickingComesFirst);

        afterTick();
        EXPECT_TRUE(loaded(kept));
        EXPECT_FALSE(loaded(gone));
        EXPECT_EQ(fxNames(one), std::vector<std::string>({pluginFxName}));
        EXPECT_EQ(fxNames(three), std::vector<std::string>({"JS: 3-Band EQ"}))
            << "only the host track is cleared";
        EXPECT_EQ(ticking(), instances[kept].processor.get());

        // The deletion is a change: the next step moves the host track up.
        tick();
        EXPECT_EQ(name(track(0)), "One");
        EXPECT_EQ(info(track(0), "B_TCPPIN"), 1.0);
    }
}

TEST_F(OneInstance, TheFirstInstanceOnASharedTrackStaysWhicheverTicks)
{
    for (const bool tickingComesFirst : {true, false})
    {
        SCOPED_TRACE(tickingComesFirst);
        startOver();
        MediaTrack* shared = sim.addTrack("Shared");
        const int earlier = tickingComesFirst ? 1 : 2;
        const int later = tickingComesFirst ? 2 : 1;
        // The earlier instance was alone on its track for a change, the later
        // one joins it after some other effects.
        sim.addHostedFx(shared, pluginFxName, earlier);
        tick();
        addFx(shared, "3-Band EQ");
        addFx(shared, "SimGain");
        sim.addHostedFx(shared, pluginFxName, later);
        addFx(shared, "3-Band EQ");
        ASSERT_EQ(ReaperApi::TrackFX_GetCount(shared), 5);

        tick();
        EXPECT_EQ(ReaperApi::TrackFX_GetCount(shared), tickingComesFirst ? 1 : 2);
        afterTick();

        EXPECT_TRUE(loaded(earlier));
        EXPECT_FALSE(loaded(later));
        EXPECT_EQ(fxNames(shared), std::vector<std::string>({pluginFxName}));
        EXPECT_EQ(sim.hostedFxTrack(earlier), shared);
    }
}

// Two instances that joined one track together cannot be told apart: the
// first FX on the track stays, and the later one, which may be the ticking
// instance's own, goes after the tick. When it was the other instance's, the
// ticking one works on.
TEST_F(OneInstance, OfTwoInstancesThatCannotBeToldApartTheFirstFxStays)
{
    for (const bool tickingComesFirst : {true, false})
    {
        SCOPED_TRACE(tickingComesFirst);
        startOver();
        MediaTrack* shared = sim.addTrack("Shared");
        MediaTrack* other = sim.addTrack("Other");
        const int first = tickingComesFirst ? 1 : 2;
        const int second = tickingComesFirst ? 2 : 1;
        sim.addHostedFx(shared, pluginFxName, first);
        sim.addHostedFx(shared, pluginFxName, second);
        addFx(shared, "3-Band EQ");
        sim.addHostedFx(other, pluginFxName, 7); // an instance that never bound

        tick();
        EXPECT_TRUE(loaded(1));
        EXPECT_TRUE(loaded(2));
        EXPECT_EQ(fxNames(shared), std::vector<std::string>({pluginFxName, pluginFxName}));
        EXPECT_TRUE(fxNames(other).empty());

        afterTick();
        EXPECT_TRUE(loaded(first));
        EXPECT_FALSE(loaded(second));
        EXPECT_EQ(fxNames(shared), std::vector<std::string>({pluginFxName}));
        EXPECT_EQ(sim.hostedFxTrack(first), shared);

        addFx(shared, "SimGain");
        tick();
        EXPECT_EQ(fxNames(shared), std::vector<std::string>({pluginFxName}))
            << "the instance that stays works";
    }
}

TEST_F(OneInstance, EveryTickClearsTheSlotTracksOfForeignEffects)
{
    createPair(1, 2);
    instances.erase(2);
    MediaTrack* host = sim.addTrack("Host");
    sim.addHostedFx(host, pluginFxName, 1);
    MediaTrack* slotTrack = sim.addTrack("Slot1");
    auto& extension = instances[1].processor->getExtension();
    slot_tree::slotsOf(extension.rootTree)
        .getChild(0)
        .setProperty(IDs::TrackGUID, trackGuidHex(slotTrack), nullptr);
    addJsfx(slotTrack, "macro-1.jsfx", "Quorvel Ferrulo Lead");
    tick();
    tick(); // no change left to handle

    addFx(slotTrack, "3-Band EQ");
    addFx(slotTrack, "SimGain");
    extension.lastStateChangeCount = changeCount();
    tick();

    EXPECT_EQ(fxNames(slotTrack), std::vector<std::string>({"JS: Quorvel Ferrulo Lead"}));
    EXPECT_EQ(fxNames(host), std::vector<std::string>({pluginFxName}));
}
