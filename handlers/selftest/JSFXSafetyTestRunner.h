#pragma once

// The built-in self tests: they drive the editor's own operations inside the
// live project, as the page would, from the timer tick of the instance whose
// project is current, and report every step and verdict to REAPER's console
// as "[Quorvel] TEST [L<n>]: <message>".
//
// Tests: 0 and 1 add, change and delete macros and watch their carriers; 2
// and 3 map a stock "3-Band EQ" (found on a track from index 2 on, or put
// on a track of its own) to a macro. The runner acts on every
// (ticksBetween + 1)-th tick, one sub-step per acting tick, so the tick's own
// work (carrier creation and deletion, value writes) runs in between.
//
// A run leaves the user's project as it found it: it deletes only the
// nodes it made, puts back the values the EQ had when the run first used it,
// and removes the track it inserted, at its end and when it is abandoned (a
// new run replaces it, or the instance goes). Its edits go through the undo
// history like the page's; at its end, and when a new run replaces it, the
// history is cleared, so no undo brings them back. Message thread only.

#include "extension/capture/ParameterCapture.h"
#include "extension/instance/SteppedRun.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <set>
#include <vector>

class Extension;
class WebView;

class JSFXSafetyTestRunner : public SteppedRun
{
public:
    // One FX parameter a mapping test captures.
    struct ParamRecord
    {
        int index;
        const char* name;
        double value; // normalised base value
    };

    // What the runner expects of a knob node and of the target it drives.
    struct WatchedKnob
    {
        double baseValue = 0.0;
        double expectedValue = 0.0; // min(m * depth + baseValue, 1)
        juce::String linkedMacroId;
        double depth = 0.0;
    };

    // ticksBetween below 1 becomes 3.
    JSFXSafetyTestRunner(Extension& owner, int ticksBetween, bool liveUI,
                         std::vector<int> selectedTests);
    // An abandoned run still restores the EQ and removes its track.
    ~JSFXSafetyTestRunner() override;

    // Called by the timer tick; false once the run is over (or not running),
    // after which the owner deletes the runner.
    bool step() override;

    // Ends a run that is being replaced: deletes, through the page host
    // while there is one, the nodes the run made, restores the EQ and removes
    // the inserted track. Prints nothing.
    void abandon() override;

    void logTest(int number, const juce::String& message);

    int getTicksBetween() const { return ticksBetween; }
    bool isRunning() const { return running; }
    int getPassedCount() const { return passedCount; }
    int getFailedCount() const { return failedCount; }

private:
    // Assertions: one console line each, counted.
    void expectTrue(int number, const juce::String& what, bool flag);
    void expectEqualInt(int number, const juce::String& what, int got, int expected);
    void expectNear(int number, const juce::String& what, double got, double expected);

    // The run's end, the per-tick checks, and moving on.
    void finishRun();
    // The run's own edits are ordinary undo steps, stacked on the user's;
    // the undo manager can drop steps only all together, so at the run's end
    // (and when it is abandoned) the whole history goes. Otherwise the user's
    // next undo would bring back what the run made and cleaned up.
    void forgetRunSteps();
    void tickGuards();
    void nextTest();
    void dispatch(int testId);

    // Watched values, changed and checked as the page would see them.
    void sendTestParamChange(const juce::String& macroId, double value);
    void updateWatchedParam(const juce::String& key);
    void checkWatchedParam(const juce::String& key, const juce::String& label);
    void deleteMacroViaPage(const juce::String& macroId);
    void deleteNodesById(const juce::StringArray& ids);
    static juce::String watchedParamKey(int track, int fx, int param);
    juce::ValueTree findParamNode(int track, int fx, int param) const;

    // Project access.
    WebView* pageHost() const;
    juce::ValueTree macros() const;
    juce::ValueTree params() const;
    int paramsCount() const;
    int carrierCount() const;
    bool carrierServes(const juce::String& nodeId) const;
    bool carrierResolves(const juce::String& nodeId) const;
    double liveTargetValue(int track, int fx, int param) const;

    // Tests 1 and 2.
    int countMacroNodes() const;
    bool addMacroAndVerify(juce::String& slot, bool& skip);
    bool removeMacroAndVerify(const juce::String& macroId);
    bool setNextTestMacroValue(const juce::String& macroId);
    bool finishTest1SubRun();
    void runTest1();
    void runTest2();

    // Tests 3 and 4.
    bool prepareEqMapping(const char* title, const ParamRecord* records, int count, bool& skip);
    bool findOrInjectEq();
    bool captureEqParam(int n, const ParamRecord& record);
    bool cleanupMappingTest(const juce::String& macroId, int carriersExpected, int paramsExpected);
    juce::ValueTree findControlOfMacro(const juce::String& macroId) const;
    void stopMappingDirectly();
    // Sub-steps 0 to 3 of Tests 3 (id 2) and 4 (id 3).
    void runMappingTest(int testId);
    void runTest3();
    void runTest4();

    // What the run changed in the user's project, and how it is put back.
    void recordLinksOf(const juce::String& macroId);
    void snapshotEq();
    void restoreEqValues();
    void removeInjectedTrack(bool announce);
    MediaTrack* findTrackByGuid(const juce::String& guid, int* index = nullptr) const;

    Extension& owner;
    int ticksBetween = 3;
    bool liveUI = false;
    bool running = true;
    int passedCount = 0;
    int failedCount = 0;
    std::vector<int> selectedTests;
    int testIndex = 0;
    int subStep = 0;
    int tickCounter = 0;
    juce::String testMacroId;
    juce::String secondMacroId;
    std::map<juce::String, double> watchedMacros;
    std::map<juce::String, WatchedKnob> watchedKnobs;
    int carrierCountBefore = 0;
    int macroCountBefore = 0;
    int paramsCountBefore = 0;
    int eqTrack = -1;
    int eqFx = -1;
    bool trackInjected = false;
    int stepPhase = 0;
    int valueIndex = 0;
    int subRun = 0;
    int carrierCountAtStart = 0;
    int macroCountAtStart = 0;
    bool testPositions = false;
    bool testCleanup = false;
    const ParamRecord* paramRecords = nullptr;
    int paramRecordCount = 0;
    int captureIndex = 0;

    // Ids of the macros, knobs and link entries this run made; only these
    // are ever deleted by it.
    std::set<juce::String> createdNodeIds;
    // The knob a capture found already in place (the user's), by key.
    std::set<juce::String> knobsBeforeCapture;
    // The track the run inserted (GUID text), removed when the run ends.
    juce::String injectedTrackGuid;
    // The values of every EQ the run used, as it found them.
    struct EqSnapshot
    {
        juce::String trackGuid;
        juce::String fxGuid;
        std::vector<double> values;
    };
    std::vector<EqSnapshot> eqSnapshots;

    JUCE_DECLARE_NON_COPYABLE(JSFXSafetyTestRunner)
};
