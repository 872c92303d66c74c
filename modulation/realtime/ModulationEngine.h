#pragma once

#include "modulation/realtime/ModulatorState.h"
#include "modulation/realtime/RelaxedAtomic.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Owns the ModulatorState of every LFO and envelope and runs them on the
// audio thread, together with the host transport the audio pass stores each
// block.
//
// The message thread changes the set of states under `mutex` (never taken by
// the audio thread). The audio thread never walks that list: it walks an
// immutable copy that the message thread publishes after every change. A
// replaced copy, and any state removed with it, is freed only once no audio
// pass that could have seen it is still running; the audio side brackets its
// work in an AudioPass, and the message thread compares pass counts. Neither
// side ever waits for the other.
class ModulationEngine
{
public:
    ModulationEngine();
    ~ModulationEngine();
    ModulationEngine(const ModulationEngine&) = delete;
    ModulationEngine& operator=(const ModulationEngine&) = delete;

    // Host transport: written by the audio pass, readable anywhere.
    RelaxedAtomic<double> sampleRate{44100.0};
    RelaxedAtomic<double> bpm{120.0};
    RelaxedAtomic<double> ppqPosition{0.0};
    RelaxedAtomic<bool> isPlaying{false};

    // While set, the audio pass leaves every state alone (raised by the timer
    // tick around the teardown of all modulators after a state restore).
    RelaxedAtomic<bool> skipLfoPass{false};

    // ---- Message thread ----

    // The listed state with this id, marked active, or a new one appended to
    // the list. The pointer stays valid until removeStates for the id.
    ModulatorState* registerState(const juce::String& id);

    // Takes every state with this id off the list (the others keep their
    // order); their memory is freed once no audio pass can still reach it.
    void removeStates(const juce::String& id);

    // The first listed state with this id, or nullptr.
    ModulatorState* findState(const juce::String& id);

    int getNumStates();
    ModulatorState* getState(int index); // registration order; nullptr when out of range

    // Frees replaced lists and removed states that no audio pass can reach
    // any more. Registration and removal call it too; the timer tick may call
    // it so that nothing waits for the next change.
    void reclaimRetired();
    int getNumRetired();

    // ---- Audio thread ----

    // Marks the span in which the audio thread may hold state pointers taken
    // from the engine. Re-entrant on the audio thread: the block's whole
    // evaluation may sit in one pass and the modulator pass inside it.
    class AudioPass
    {
    public:
        explicit AudioPass(ModulationEngine& engine);
        ~AudioPass();
        AudioPass(const AudioPass&) = delete;
        AudioPass& operator=(const AudioPass&) = delete;

    private:
        ModulationEngine& engine;
    };

    // Advances every active state by numSamples using the stored transport,
    // then samples each ready curve into the state's output. Nothing happens
    // while skipLfoPass is set. No allocation, no lock.
    void processModulators(int numSamples);

private:
    using StateList = std::vector<ModulatorState*>;

    struct Retired
    {
        uint64_t passMark = 0;
        std::unique_ptr<const StateList> list;
        std::vector<std::unique_ptr<ModulatorState>> states;
    };

    ModulatorState* findLocked(const juce::String& id) const;
    void publishLocked(std::vector<std::unique_ptr<ModulatorState>> removed);
    void reclaimLocked();
    bool passHasEnded(uint64_t passMark) const;

    std::mutex mutex;
    std::vector<std::unique_ptr<ModulatorState>> states; // guarded by mutex
    std::vector<Retired> retired;                        // guarded by mutex

    std::atomic<const StateList*> published{nullptr};
    // Odd while an audio pass runs; moves by one at each start and end.
    std::atomic<uint64_t> passSequence{0};
    int passDepth = 0;       // audio thread only
    bool wasPlaying = false; // audio thread only: isPlaying of the previous pass
};
