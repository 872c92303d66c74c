/*
 * Turns the change pending in a ParameterCapture into a short text and a number, and builds the
 * script that hands both to the page. touchedDescriptor and touchedDescriptorValue choose by the
 * same pendingKind, so call both on the same capture state or the text and the number may belong
 * to different targets. The text gives way to "None" once the parameter tree holds a knob with the
 * same target. The capture, the scan and the tree are taken as const and only read.
 */
#include "extension/capture/TouchedDescriptor.h"

#include "foundation/host/InstanceFxName.h"
#include "foundation/shared/Identifiers.h"
#include "pagechannel/protocol/PageScript.h"

#include <cmath>

namespace
{
juce::String fxParameterDescriptor(const ParameterCapture& capture, const ProjectScan& scan)
{
    const ProjectFxInfo* fx =
        findScannedFx(scan, capture.touchedTrack, capture.touchedItem, capture.touchedFx);
    if (fx == nullptr)
        return {};
    // A parameter index outside the scanned list still gives a descriptor, such as "Synth: ?",
    // while an unknown FX gives an empty one.
    const auto param = capture.touchedParam;
    const juce::String paramName = param >= 0 && (size_t)param < fx->params.size()
                                       ? fx->params.name((size_t)param)
                                       : juce::String("?");
    // The prefix test is case-sensitive and applies to a parameter of whichever FX was touched.
    if (isMakersFxName(fx->name) || paramName.startsWith("Quorvel"))
        return {};
    return fx->name + ": " + paramName;
}

// Indices count from 0 and the text from 1, so index 2 reads "Track 3"; -1 stands for the master
// track.
juce::String trackPrefix(std::int32_t trackIndex)
{
    return trackIndex == -1 ? juce::String("Master") : "Track " + juce::String(trackIndex + 1);
}

juce::String levelSuffix(std::int32_t kind)
{
    // Any kind but the two volumes reads as pan, so callers must pass only track and send kinds.
    return kind == TouchKind::trackVolume || kind == TouchKind::sendVolume ? ": Vol" : ": Pan";
}

// The target a knob would have for the pending change: track, FX, parameter
// and send.
struct TargetKey
{
    std::int32_t track, fx, param, send;
};

// Track and send levels have no FX parameter, so fx is -1 and param carries the touch kind, which
// is compared with the knob's Param. Volume on track index 2 gives {2, -1, trackVolume, -2}. The
// -2 is a filler that knobExistsFor does not compare.
TargetKey pendingTarget(const ParameterCapture& capture)
{
    switch (capture.pendingKind)
    {
    case TouchKind::fxParameter:
        return {capture.touchedTrack, capture.touchedFx, capture.touchedParam, -2};
    case TouchKind::trackVolume:
    case TouchKind::trackPan:
        return {capture.lastTrackIndex, -1, capture.pendingKind, -2};
    default:
        return {capture.lastSendTrack, -1, capture.pendingKind, capture.lastSendIndex};
    }
}

bool knobExistsFor(const ParameterCapture& capture, const juce::ValueTree& params)
{
    const TargetKey key = pendingTarget(capture);
    const bool send =
        capture.pendingKind == TouchKind::sendVolume || capture.pendingKind == TouchKind::sendPan;
    for (const auto& knob : params)
        if ((int)knob[IDs::Track] == key.track && (int)knob[IDs::FX] == key.fx &&
            (int)knob[IDs::Param] == key.param && (!send || (int)knob[IDs::Sendidx] == key.send))
            return true;
    return false;
}

juce::String describePending(const ParameterCapture& capture, const ProjectScan& scan)
{
    switch (capture.pendingKind)
    {
    case TouchKind::fxParameter:
        return fxParameterDescriptor(capture, scan);
    case TouchKind::trackVolume:
    case TouchKind::trackPan:
        return trackPrefix(capture.lastTrackIndex) + levelSuffix(capture.pendingKind);
    case TouchKind::sendVolume:
    case TouchKind::sendPan:
        return trackPrefix(capture.lastSendTrack) + " Send " +
               juce::String(capture.lastSendIndex + 1) + levelSuffix(capture.pendingKind);
    default:
        return {};
    }
}

// The stored level of the last changed send, or none when it is out of range.
const double* storedSendLevel(const ParameterCapture& capture,
                              const std::vector<std::vector<double>>& levels)
{
    // The outer index is the track, the inner one the send. The returned pointer points into the
    // capture's own vector and lasts only until that vector changes.
    const auto r = capture.lastSendTrack;
    const auto s = capture.lastSendIndex;
    if (r < 0 || (size_t)r >= levels.size() || s < 0 || (size_t)s >= levels[(size_t)r].size())
        return nullptr;
    return &levels[(size_t)r][(size_t)s];
}

double panToUnit(double pan)
{
    // Maps -1 to 0, centre to 0.5 and 0.5 to 0.75, without clamping.
    return (pan + 1.0) * 0.5;
}
} // namespace

juce::String touchedDescriptor(const ParameterCapture& capture, const ProjectScan& scan,
                               const juce::ValueTree& params)
{
    const juce::String descriptor = describePending(capture, scan);
    // The range test relies on fxParameter being the lowest and sendPan the highest kind. It also
    // keeps pendingTarget's default branch to the two send kinds.
    const bool knownKind =
        capture.pendingKind >= TouchKind::fxParameter && capture.pendingKind <= TouchKind::sendPan;
    return knownKind && knobExistsFor(capture, params) ? juce::String("None") : descriptor;
}

double touchedDescriptorValue(const ParameterCapture& capture)
{
    switch (capture.pendingKind)
    {
    case TouchKind::fxParameter:
        return capture.touchedValue;
    case TouchKind::trackVolume:
        return capture.lastTrackVolume;
    case TouchKind::trackPan:
        return panToUnit(capture.lastTrackPan);
    case TouchKind::sendVolume:
        // A send without a stored level leaves the switch and gets the neutral 0.5 below.
        if (const double* volume = storedSendLevel(capture, capture.sendVolumes))
            return *volume;
        break;
    case TouchKind::sendPan:
        if (const double* pan = storedSendLevel(capture, capture.sendPans))
            return panToUnit(*pan);
        break;
    default:
        break;
    }
    return 0.5;
}

juce::String lastTouchedScript(const juce::String& descriptor, double value)
{
    const juce::String text = scriptStringLiteral(descriptor);
    // A number the page cannot parse would drop the whole notice.
    if (!std::isfinite(value))
        value = 0.5;
    // Both globals are set before the event is dispatched, because listeners run during the
    // dispatch and the event's detail carries only the descriptor.
    return "window.__lastTouchedParam = " + text +
           ";window.__lastTouchedValue = " + juce::String(value, 6) +
           ";window.dispatchEvent(new CustomEvent('lastTouchedChanged', "
           "{ detail: " +
           text + " }));";
}
