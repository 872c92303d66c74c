#pragma once

// A user's project in the simulated REAPER with the real plug-in loaded by
// the VST3 host: the host track, three slot tracks, four "Synth" tracks with
// a filter (the first also with a take effect and a send to a "Bus" track).
// The instance's state holds two LFOs, one envelope and four macros spread
// over the three slots, and twenty knobs: fifteen filter parameters, the
// first synth's volume and pan, its send's volume and pan and its take
// effect's gain.

#include "support/HostedPlugin.h"

#include <memory>
#include <string>
#include <vector>

namespace scenario
{
constexpr double sampleRate = 48000.0;
constexpr int blockFrames = 512;
constexpr int blocksPerTick = 3; // about 32 ms: REAPER's timer rate
// At 125 bpm a quarter note is 23,040 samples: 45 blocks, 15 ticks.
constexpr double tempo = 125.0;
constexpr int ticksPerQuarter = 15;

enum class KnobKind
{
    fxParam,
    takeParam,
    volume,
    pan,
    sendVolume,
    sendPan,
};

struct Source
{
    std::string id;
    std::string type; // "LFO1", "Macro2", ...
    int slot = 0;     // 0..2
};

struct Knob
{
    std::string id;
    std::string type; // "Param1" .. "Param20"
    KnobKind kind = KnobKind::fxParam;
    int trackIndex = 0;
    int param = 0;
    double base = 0.0;
    int source = 0; // index into ScenarioProject::sources
    double depth = 0.0;
};

class ScenarioProject
{
public:
    ScenarioProject();

    // A new instance of the plug-in in the host track's FX slot (as REAPER
    // loads it when the project opens); null after a reported failure.
    std::unique_ptr<vst3host::PluginInstance> loadInstance();

    // The state blob of the whole project's modulation, as a saved project
    // holds it.
    std::vector<std::uint8_t> projectState() const;

    // One timer period: blocks on an audio thread of their own with the
    // transport at `ppq` (moving while playing), then REAPER's timer and the
    // host's main loop on this thread. Returns the position afterwards.
    double tick(vst3host::PluginInstance& instance, bool playing, double ppq);

    // A knob's destination as REAPER holds it now (normalised for FX
    // parameters, REAPER's own scale for volume and pan).
    double valueOf(const Knob& knob) const;

    // The carrier effects' identities on a track, in FX order.
    std::vector<std::string> effectIdentities(MediaTrack* track) const;
    int effectCount(MediaTrack* track) const;
    // The hooks registered with REAPER: timer, commands, keys, actions.
    std::size_t registeredHooks() const;
    MediaTrack* slotTrack(int slot) const { return slotTracks[(std::size_t)slot]; }
    std::vector<MediaTrack*> synthTracks;

    std::vector<Source> sources;
    std::vector<Knob> knobs;

private:
    void buildTracks();
    void describeModulation();
    std::string stateXml() const;
    std::string sourceXml(std::size_t index) const;
    std::string knobXml(const Knob& knob) const;

    HostedPlugin plugin{FERRULO_VST3_BUNDLE, HostedPlugin::Host::Reaper,
                        HostedPlugin::Start::later};
    simreaper::SimulatedReaper& reaper = plugin.reaper;
    std::vector<MediaTrack*> slotTracks;
    MediaItem_Take* take = nullptr;
    std::vector<std::string> slotIds;
};
} // namespace scenario
