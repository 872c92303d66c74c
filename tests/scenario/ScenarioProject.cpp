/*
 * Lays out a simulated REAPER project and writes, as XML, the plug-in state that modulates it,
 * then steps the two together and reads the destinations back. The tracks come first, because the
 * tables of sources and knobs hold their indexes and starting values. Both sides use those tables:
 * the XML writers turn them into the state an instance restores, and valueOf() follows the same
 * knob to its place in REAPER. A scenario loads an instance, restores projectState() into it and
 * then calls tick() repeatedly, feeding back the position it returns. The tracks belong to the
 * project object, so they outlast an instance and a second one can take over.
 */
#include "ScenarioProject.h"

#include "platform/reaper/Guid.h"
#include "platform/vst3host/StateBlob.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace scenario
{
namespace
{
constexpr int synthCount = 4;
// Knobs are dealt out this many to a synth track; four synths give 16 places, enough for the
// fifteen filter knobs.
constexpr int filterParams = 4;
constexpr int firstSynthIndex = 4; // after the host track and three slot tracks

// An id the plug-in would make: a prefix and 32 hexadecimal digits.
std::string makeId(const char* prefix, int number)
{
    // 32 digits and the terminating zero. Decimal digits are valid hexadecimal ones, so 101 simply
    // becomes 29 zeros and "101".
    char digits[33];
    std::snprintf(digits, sizeof digits, "%032d", number);
    return std::string(prefix) + digits;
}

// The value goes in unescaped, so it must hold no quote, ampersand or angle bracket.
std::string attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

std::string attribute(const char* name, double value)
{
    char text[32];
    // Nine significant digits without trailing zeros: 0.3 is written as "0.3".
    std::snprintf(text, sizeof text, "%.9g", value);
    return attribute(name, std::string(text));
}

} // namespace

ScenarioProject::ScenarioProject()
{
    reaper.setProjectPath(reaper.currentProject(), plugin.resource.path() + "/Scenario.RPP");
    // Without the module the tables stay empty, and stateXml() reads slotIds[0]; callers must
    // check loadInstance() for null before asking for projectState().
    if (plugin.module == nullptr)
        return;
    buildTracks();
    describeModulation();
}

// The order of the addTrack() calls fixes the indexes the knobs store: slots at 1 to 3, synths at
// 4 to 7. The bus comes after them so that it shifts none.
void ScenarioProject::buildTracks()
{
    for (int s = 0; s < 3; ++s)
        slotTracks.push_back(reaper.addTrack("Slot " + std::to_string(s + 1)));
    const auto addFx = reaper.function<reaper::fn::TrackFX_AddByName>("TrackFX_AddByName");
    for (int t = 0; t < synthCount; ++t)
    {
        synthTracks.push_back(reaper.addTrack("Synth " + std::to_string(t + 1)));
        addFx(synthTracks.back(), "VST3: SimFilter", false, -1);
    }
    MediaTrack* bus = reaper.addTrack("Bus");
    reaper.function<reaper::fn::CreateTrackSend>("CreateTrackSend")(synthTracks[0], bus);
    take = reaper.addTake(reaper.addItem(synthTracks[0]), "Take");
    reaper.addTakeFx(take, "SimGain");
    const auto trackGuid = reaper.function<reaper::fn::GetTrackGUID>("GetTrackGUID");
    // Each entry is "<slot id>|<track GUID>". The id holds no bar, so the writers can split at the
    // first one.
    for (int s = 0; s < 3; ++s)
        slotIds.push_back(makeId("slot-", s + 1) + "|" +
                          simreaper::guidBytesText(trackGuid(slotTracks[(std::size_t)s])));
}

// LFO1 (synced rising ramp, one cycle per quarter note) in slot 1 drives
// five filter parameters; LFO2 (free) in slot 2 drives the volumes, pans
// and three more; the envelope (started by the transport) in slot 3 drives
// the take effect and two parameters; four macros at 0.5 drive the rest.
void ScenarioProject::describeModulation()
{
    // The order matters: Knob::source is an index into this list, and the scenario test addresses
    // the sources by the same numbers.
    sources = {{makeId("lfo-", 101), "LFO1", 0},     {makeId("lfo-", 102), "LFO2", 1},
               {makeId("lfo-", 103), "LFO3", 2},     {makeId("macro-", 104), "Macro1", 0},
               {makeId("macro-", 105), "Macro2", 1}, {makeId("macro-", 106), "Macro3", 2},
               {makeId("macro-", 107), "Macro4", 0}};
    const auto normalized =
        reaper.function<reaper::fn::TrackFX_GetParamNormalized>("TrackFX_GetParamNormalized");
    auto add = [this](KnobKind kind, int track, int param, double base, int source, double depth)
    {
        // Taken before the knob is added, so numbering starts at 1: the first knob is "Param1"
        // with id number 201, the twentieth "Param20" with 220.
        const int number = (int)knobs.size() + 1;
        knobs.push_back({makeId("knob-", 200 + number), "Param" + std::to_string(number), kind,
                         track, param, base, source, depth});
    };
    // Fifteen filter parameters, in track order: 5 on LFO1, 3 on LFO2, 2 on
    // the envelope, then 5 on the macros (the fourth macro takes two).
    const int fxSources[15] = {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 6};
    // For k = 5 this gives the second synth (5 / 4 = 1), parameter 1 and source 1, LFO2. The last,
    // k = 14, is parameter 2 of the fourth synth.
    for (int k = 0; k < 15; ++k)
    {
        MediaTrack* track = synthTracks[(std::size_t)(k / filterParams)];
        const int param = k % filterParams;
        // Half the filter's present value leaves room for the depth: a parameter at 1.0 gets base
        // 0.5, and with depth 0.5 peaks at exactly 1.0 instead of being clipped.
        add(KnobKind::fxParam, firstSynthIndex + k / filterParams, param,
            normalized(track, 0, param) * 0.5, fxSources[k], k < 5 ? 0.5 : 0.3);
    }
    add(KnobKind::volume, firstSynthIndex, 2, 0.5, 1, 0.3);
    add(KnobKind::pan, firstSynthIndex, 3, 0.5, 1, 0.3);
    add(KnobKind::sendVolume, firstSynthIndex, 4, 0.5, 1, 0.3);
    add(KnobKind::sendPan, firstSynthIndex, 5, 0.5, 1, 0.3);
    add(KnobKind::takeParam, firstSynthIndex, 0, 0.4, 2, 0.4);
}

std::string ScenarioProject::knobXml(const Knob& knob) const
{
    std::string xml = "<" + knob.type + attribute("id", knob.id) +
                      attribute("Track", std::to_string(knob.trackIndex));
    // The kind decides which attributes locate the destination: effect 0 for the track's or take's
    // first effect, -1 for the mixer values, with a send index where a send is meant.
    switch (knob.kind)
    {
    case KnobKind::fxParam:
        xml += attribute("FX", "0");
        break;
    case KnobKind::takeParam:
        xml += attribute("FX", "0") + attribute("Item", "0") + attribute("Take", "0");
        break;
    case KnobKind::sendVolume:
    case KnobKind::sendPan:
        xml += attribute("FX", "-1") + attribute("Sendidx", "0");
        break;
    case KnobKind::volume:
    case KnobKind::pan:
        xml += attribute("FX", "-1");
        break;
    }
    return xml + attribute("Param", std::to_string(knob.param)) +
           attribute("BaseValue", knob.base) + "/>";
}

std::string ScenarioProject::sourceXml(std::size_t index) const
{
    const auto& source = sources[index];
    const auto slot = slotIds[(std::size_t)source.slot];
    std::string xml = "<" + source.type + attribute("id", source.id) +
                      attribute("selected_slot", slot.substr(0, slot.find('|')));
    // The envelope has an "LFO3" tag like the LFOs; its nodeMode sets it apart. Hence the last
    // branch below takes whatever is neither a macro nor one of the two LFOs.
    const bool macro = source.type.rfind("Macro", 0) == 0;
    xml += macro ? attribute("Value", 0.5) + ">" : ">";
    if (source.type == "LFO1")
        xml +=
            "<Props nodeMode=\"LFO\" mode=\"Sync\" rate=\"1/4\" triggerPlay=\"1\">"
            "<Anchor1 x=\"0\" y=\"0\" tension=\"0.5\"/><Anchor2 x=\"1\" y=\"1\" tension=\"0.5\"/>"
            "</Props>";
    else if (source.type == "LFO2")
        xml +=
            "<Props nodeMode=\"LFO\" mode=\"Free\" freeRate=\"0.6\">"
            "<Anchor1 x=\"0\" y=\"0\" tension=\"0.5\"/><Anchor2 x=\"0.5\" y=\"1\" tension=\"0.5\"/>"
            "<Anchor3 x=\"1\" y=\"0\" tension=\"0.5\"/></Props>";
    else if (!macro)
        xml +=
            "<Props nodeMode=\"ENV\" mode=\"Free\" freeRate=\"0.6\" triggerPlay=\"1\">"
            "<Anchor1 x=\"0\" y=\"0\" tension=\"0.5\"/><Anchor2 x=\"0.2\" y=\"1\" tension=\"0.5\"/>"
            "<Anchor3 x=\"0.5\" y=\"0.6\" tension=\"0.5\"/><Anchor4 x=\"0.7\" y=\"0.6\" "
            "tension=\"0.5\"/>"
            "<Anchor5 x=\"1\" y=\"0\" tension=\"0.5\"/></Props>";
    // Every source has twenty id numbers to itself, enough even if it drove all twenty knobs: LFO1
    // starts at 301, LFO2 at 321, Macro4 at 421. A link names its knob by the element's tag alone,
    // so knob types must be unique.
    int entry = 0;
    for (const auto& knob : knobs)
        if (knob.source == (int)index)
            xml += "<" + knob.type +
                   attribute("id", makeId("control-", 300 + (int)index * 20 + ++entry)) +
                   attribute("ModDepth", knob.depth) + "/>";
    return xml + "</" + source.type + ">";
}

std::string ScenarioProject::stateXml() const
{
    // The state opens with the first slot selected; only the id part before the bar is wanted
    // here.
    const auto firstSlot = slotIds[0].substr(0, slotIds[0].find('|'));
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Ferrulo" +
                      attribute("selected_slot", firstSlot) + "><Params>";
    for (const auto& knob : knobs)
        xml += knobXml(knob);
    xml += "</Params><Macros>";
    for (std::size_t s = 0; s < sources.size(); ++s)
        xml += sourceXml(s);
    xml += "</Macros><Comments/><Slots>";
    for (std::size_t s = 0; s < slotIds.size(); ++s)
    {
        // The part after the bar ties the slot to its REAPER track.
        const auto bar = slotIds[s].find('|');
        xml += "<Slot" + std::to_string(s + 1) + attribute("id", slotIds[s].substr(0, bar)) +
               attribute("Name", "Slot" + std::to_string(s + 1)) +
               attribute("TrackGUID", slotIds[s].substr(bar + 1)) + "/>";
    }
    return xml + "</Slots></Ferrulo>";
}

std::vector<std::uint8_t> ScenarioProject::projectState() const
{
    return vst3host::stateBlobOf(stateXml());
}

std::unique_ptr<vst3host::PluginInstance> ScenarioProject::loadInstance()
{
    return plugin.newInstance();
}

double ScenarioProject::tick(vst3host::PluginInstance& instance, bool playing, double ppq)
{
    // Three blocks of 512 frames are 1536 samples, 1/15 of a quarter note at 125 bpm: from 0.0 the
    // position moves to about 0.067, and fifteen ticks make one quarter.
    ppq = HostedPlugin::runBlocks(instance, {.blocks = blocksPerTick,
                                             .frames = blockFrames,
                                             .sampleRate = sampleRate,
                                             .playing = playing,
                                             .bpm = tempo,
                                             .ppq = ppq,
                                             .onAudioThread = {}});
    // Set before the timer fires, so that timer callbacks see the same transport state as the
    // blocks just run.
    reaper.setPlayState(playing ? 1 : 0);
    reaper.fireTimer();
    plugin.host.pump(std::chrono::milliseconds(0));
    return ppq;
}

double ScenarioProject::valueOf(const Knob& knob) const
{
    const auto track = reaper.function<reaper::fn::GetTrack>("GetTrack")(nullptr, knob.trackIndex);
    double volume = 0.0, pan = 0.0;
    switch (knob.kind)
    {
    case KnobKind::fxParam:
        return reaper.function<reaper::fn::TrackFX_GetParamNormalized>(
            "TrackFX_GetParamNormalized")(track, 0, knob.param);
    // The take is reached through its stored pointer; the knob's track index plays no part.
    case KnobKind::takeParam:
        return reaper.function<reaper::fn::TakeFX_GetParamNormalized>("TakeFX_GetParamNormalized")(
            take, 0, knob.param);
    case KnobKind::volume:
    // One call yields both values, and the kind picks the one to return.
    case KnobKind::pan:
        reaper.function<reaper::fn::GetTrackUIVolPan>("GetTrackUIVolPan")(track, &volume, &pan);
        return knob.kind == KnobKind::volume ? volume : pan;
    case KnobKind::sendVolume:
    case KnobKind::sendPan:
        reaper.function<reaper::fn::GetTrackSendUIVolPan>("GetTrackSendUIVolPan")(track, 0, &volume,
                                                                                  &pan);
        return knob.kind == KnobKind::sendVolume ? volume : pan;
    }
    return 0.0;
}

std::size_t ScenarioProject::registeredHooks() const
{
    // A sum over the four kinds, so a total of zero shows that none of them is left.
    std::size_t hooks = 0;
    for (const char* kind : {"timer", "hookcommand2", "accelerator", "custom_action"})
        hooks += reaper.hookCount(kind);
    return hooks;
}

int ScenarioProject::effectCount(MediaTrack* track) const
{
    return reaper.function<reaper::fn::TrackFX_GetCount>("TrackFX_GetCount")(track);
}

std::vector<std::string> ScenarioProject::effectIdentities(MediaTrack* track) const
{
    const auto config =
        reaper.function<reaper::fn::TrackFX_GetNamedConfigParm>("TrackFX_GetNamedConfigParm");
    std::vector<std::string> identities;
    for (int fx = 0; fx < effectCount(track); ++fx)
    {
        // Cleared for each effect, so a query that writes nothing yields an empty string, not the
        // previous effect's identity; the list keeps one entry per effect.
        char text[512] = {};
        config(track, fx, "fx_ident", text, sizeof text);
        identities.push_back(text);
    }
    return identities;
}
} // namespace scenario
