#include "modulation/realtime/ModulatorAdvance.h"

#include "modulation/realtime/ModulatorState.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float defaultEnvelopeSeconds = 2.5f;

struct GateEdges
{
    bool rise = false;
    bool fall = false;
};

GateEdges takeGateEdges(ModulatorState& s)
{
    GateEdges edges;
    if (!s.triggerPlay)
        return edges;
    const bool retrigOrGate = s.triggerRetrig || s.triggerGate;
    const bool held = s.gateHeld;
    const bool before = s.prevGate;
    edges.rise = retrigOrGate && held && !before;
    edges.fall = s.triggerGate && !held && before;
    if (retrigOrGate)
        s.prevGate = held;
    return edges;
}

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// Cycle position of a synced LFO: a bar is four quarter notes.
double syncedCycles(const ModulatorState& s, const BlockTransport& t)
{
    double bars = s.barsPerCycle;
    if (!std::isfinite(bars) || bars <= 0.0)
        bars = 1.0;
    return finiteOr(t.ppqPosition, 0.0) / (4.0 * bars);
}

double freeStep(const ModulatorState& s, const BlockTransport& t)
{
    if (t.sampleRate <= 0.0)
        return 0.0;
    return finiteOr(s.rateHz, 0.0) * (double)t.numSamples / t.sampleRate;
}

void advanceEnvelope(ModulatorState& s, const BlockTransport& t)
{
    if (s.triggerPlay)
    {
        s.wasPlaying = t.playing;
        s.gateHeld = t.playing;
    }
    // Held at sustain only while play opens the gate and the gate holds it;
    // set at every block, so that no earlier setting lingers.
    s.holdAtSustain = s.triggerPlay && s.triggerGate;

    const bool held = s.gateHeld;
    const bool start = held && !s.prevGate;
    s.prevGate = held;

    float position = start ? 0.0f : s.envPosition.get();
    bool running = s.envRunning || start;
    if (running)
    {
        float seconds = s.envDuration;
        if (!(seconds > 0.0f) || !std::isfinite(seconds))
            seconds = defaultEnvelopeSeconds;
        const float step = (float)t.numSamples / (seconds * (float)t.sampleRate);
        const float sustainX = s.sustainX;
        if (held && s.holdAtSustain)
        {
            if (position < sustainX)
                position = std::min(position + step, sustainX);
        }
        else
        {
            position += step;
            if (position >= s.endX)
            {
                position = 0.0f;
                running = false;
            }
        }
    }
    else
    {
        position = 0.0f;
    }
    if (!std::isfinite(position))
    {
        position = 0.0f;
        running = false;
    }

    s.envPosition = position;
    s.envRunning = running;
    s.phase = (double)position;
}

// One-shot LFO: returns after updating phase and oneshotRunning.
void advanceOneshot(ModulatorState& s, const BlockTransport& t, const GateEdges& edges)
{
    const bool retrig = s.triggerRetrig;
    const bool gate = s.triggerGate;
    bool running = s.oneshotRunning;

    auto restart = [&s]
    {
        s.phase = 0.0;
        s.oneshotLastPosition = 0.0;
    };

    // A start: play starting, a gate rising or a retrigger; and the first
    // one-shot block while playing (a loop switched to once goes on from
    // where it is).
    bool starts = false;
    if (!s.oneshotPrimed)
    {
        s.oneshotPrimed = true;
        s.oneshotLastPosition = s.phase.get();
        running = t.playing;
        starts = running;
    }
    if (!t.playing && s.wasPlaying)
    {
        running = false;
        if (retrig)
            restart();
    }
    s.wasPlaying = t.playing;

    if (t.started && !running)
    {
        if (retrig)
            restart();
        else
            s.oneshotLastPosition = s.phase.get();
        running = true;
        starts = true;
    }
    if (gate && edges.rise && !running)
    {
        s.oneshotLastPosition = 0.0;
        running = true;
        starts = true;
    }
    if (retrig && edges.rise)
    {
        restart();
        running = true;
        starts = true;
    }
    if (edges.fall)
    {
        if (retrig && running)
            restart();
        s.oneshotRunning = false;
        return;
    }
    if (!running)
    {
        s.oneshotRunning = false;
        return;
    }

    double next;
    if (s.synced)
    {
        const double c = syncedCycles(s, t);
        const double f = c - std::floor(c);
        // A shot follows the bar from where it starts to the next wrap. The
        // phase it starts from can stand ahead of the bar position (1 after
        // the last shot, or where a loop stood while its gate was closed),
        // which would read as a wrap at once.
        if (starts)
            s.oneshotLastPosition = f;
        if (s.oneshotLastPosition > f)
        {
            next = 1.0; // the cycle wrapped: the shot is over
            running = false;
        }
        else
        {
            next = f;
        }
        s.oneshotLastPosition = next;
    }
    else
    {
        const bool moving = t.playing || (gate && s.gateHeld);
        next = moving ? s.phase + freeStep(s, t) : s.phase.get();
    }
    s.phase = std::min(next, 1.0);
    s.oneshotRunning = running && next < 1.0;
}

void advanceContinuous(ModulatorState& s, const BlockTransport& t, const GateEdges& edges)
{
    s.oneshotPrimed = false;
    const bool moving = s.triggerGate ? s.gateHeld.get() : t.playing;
    double position = s.phase;
    if (moving)
    {
        position = s.synced ? syncedCycles(s, t) : position + freeStep(s, t);
        position = std::fmod(position, 1.0);
        if (position < 0.0)
            position += 1.0;
        if (!std::isfinite(position))
            position = 0.0;
    }
    const bool restart = s.triggerRetrig && (edges.rise || t.started);
    s.phase = restart ? 0.0 : position;
}

void advanceLfo(ModulatorState& s, const BlockTransport& t, GateEdges edges)
{
    // A synced LFO follows the bar, not the gate; only a synced one-shot
    // takes a rising gate as its start.
    if (s.synced)
        edges = {s.oneshot && s.triggerGate && edges.rise, false};
    if (!s.triggerPlay)
        return;
    if (s.oneshot)
        advanceOneshot(s, t, edges);
    else
        advanceContinuous(s, t, edges);
}
} // namespace

void advanceModulator(ModulatorState& state, const BlockTransport& transport)
{
    if (state.isEnvelope)
    {
        // With the play trigger an envelope's gate is the transport alone: a
        // note gate the timer publishes meanwhile waits, untaken, and touches
        // neither gateHeld nor prevGate, so it can start nothing. Envelopes
        // take no edges: their start is found in advanceEnvelope.
        if (!state.triggerPlay)
            state.takeCarrierGate();
        advanceEnvelope(state, transport);
        return;
    }
    state.takeCarrierGate();
    advanceLfo(state, transport, takeGateEdges(state));
}

void sampleModulatorCurve(ModulatorState& state)
{
    float value = 0.0f;
    if (state.curveTable.lookup((float)state.phase.get(), value))
        state.output = (double)value;
}
