/*
 * Owns the modulator states and lets the audio thread walk them without a lock. Each change to the
 * owning list builds a fresh pointer list, swaps it in and parks the old one with the pass count
 * read after the swap; parked entries are freed once that count shows that no pass can hold them.
 * processModulators opens a pass, loads the current list once, advances the active states and then
 * samples their curves.
 */
#include "modulation/realtime/ModulationEngine.h"

#include "modulation/realtime/ModulatorAdvance.h"

#include <algorithm>

ModulationEngine::ModulationEngine()
{
    // An empty list is published at once, so the audio pass can dereference the pointer without a
    // null check.
    published.store(new StateList(), std::memory_order_seq_cst);
}

ModulationEngine::~ModulationEngine()
{
    // The owner stops the audio thread before it destroys the engine.
    delete published.load(std::memory_order_seq_cst);
}

ModulatorState* ModulationEngine::registerState(const juce::String& id)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (auto* existing = findLocked(id))
    {
        // The list itself is unchanged, so nothing is published; the audio thread sees the flag
        // through the pointer it already has.
        existing->active = true;
        return existing;
    }

    auto state = std::make_unique<ModulatorState>(id);
    state->active = true;
    auto* raw = state.get();
    states.push_back(std::move(state));
    publishLocked({});
    return raw;
}

void ModulationEngine::removeStates(const juce::String& id)
{
    const std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::unique_ptr<ModulatorState>> removed;
    // A partition rather than std::remove_if, because the tail must still own the removed states
    // for them to be parked.
    auto kept = std::stable_partition(states.begin(), states.end(),
                                      [&id](const auto& s) { return !s->hasId(id); });
    for (auto it = kept; it != states.end(); ++it)
        removed.push_back(std::move(*it));
    states.erase(kept, states.end());

    if (!removed.empty())
        publishLocked(std::move(removed));
    else
        reclaimLocked();
}

ModulatorState* ModulationEngine::findState(const juce::String& id)
{
    const std::lock_guard<std::mutex> lock(mutex);
    return findLocked(id);
}

int ModulationEngine::getNumStates()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return (int)states.size();
}

ModulatorState* ModulationEngine::getState(int index)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (index < 0 || index >= (int)states.size())
        return nullptr;
    return states[(size_t)index].get();
}

void ModulationEngine::reclaimRetired()
{
    const std::lock_guard<std::mutex> lock(mutex);
    reclaimLocked();
}

int ModulationEngine::getNumRetired()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return (int)retired.size();
}

ModulatorState* ModulationEngine::findLocked(const juce::String& id) const
{
    for (const auto& s : states)
        if (s->hasId(id))
            return s.get();
    return nullptr;
}

void ModulationEngine::publishLocked(std::vector<std::unique_ptr<ModulatorState>> removed)
{
    auto next = std::make_unique<StateList>();
    next->reserve(states.size());
    for (const auto& s : states)
        next->push_back(s.get());

    // Sequentially consistent: a pass that starts after this exchange sees the
    // new list, and the pass count read below tells whether one that may
    // hold the old list is still running.
    const StateList* old = published.exchange(next.release(), std::memory_order_seq_cst);
    Retired entry;
    // Read after the exchange: a pass that starts in between only makes the mark odd and delays
    // the freeing, while a count read earlier could be even and miss a pass that then loaded the
    // old list.
    entry.passMark = passSequence.load(std::memory_order_seq_cst);
    entry.list.reset(old);
    entry.states = std::move(removed);
    retired.push_back(std::move(entry));
    reclaimLocked();
}

// A mark of 8 passes at once; a mark of 7 waits until the count has reached 8.
bool ModulationEngine::passHasEnded(uint64_t passMark) const
{
    // Even: no pass was running when the list was replaced. Odd: the pass
    // running then (or a later one) has ended once the count moved on.
    return passMark % 2 == 0 || passSequence.load(std::memory_order_seq_cst) != passMark;
}

void ModulationEngine::reclaimLocked()
{
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [this](const Retired& r) { return passHasEnded(r.passMark); }),
                  retired.end());
}

ModulationEngine::AudioPass::AudioPass(ModulationEngine& e) : engine(e)
{
    // Only the outermost pass moves the count; a nested one would make it even while the outer one
    // still holds pointers.
    if (engine.passDepth++ == 0)
        engine.passSequence.fetch_add(1, std::memory_order_seq_cst);
}

ModulationEngine::AudioPass::~AudioPass()
{
    if (--engine.passDepth == 0)
        engine.passSequence.fetch_add(1, std::memory_order_seq_cst);
}

void ModulationEngine::processModulators(int numSamples)
{
    const AudioPass pass(*this);
    // wasPlaying is left alone here, so playback that began during the skip still counts as
    // started in the first block after it.
    if (skipLfoPass)
        return;

    BlockTransport transport;
    transport.playing = isPlaying;
    transport.started = transport.playing && !wasPlaying;
    wasPlaying = transport.playing;
    transport.ppqPosition = ppqPosition;
    transport.sampleRate = sampleRate;
    transport.numSamples = numSamples;

    const StateList& list = *published.load(std::memory_order_seq_cst);
    for (ModulatorState* state : list)
        if (state->active)
            advanceModulator(*state, transport);
    for (ModulatorState* state : list)
        if (state->active)
            sampleModulatorCurve(*state);
}
