#pragma once

// A page host on an instance in a simulated REAPER project: the host track
// holds the plug-in, the first slot's track stands below it, and macro, LFO
// and envelope nodes of that slot get carriers on it. Events reach their
// handlers through the registration table, by name.

#include "carriers/CarrierFixture.h"
#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "support/RecordingWebView.h"
#include "support/VarObject.h"

#include <string>

class PageEventProject : public CarrierProject
{
protected:
    PageEventProject();
    ~PageEventProject() override;

    // The registered handler of the page event `name` runs with the payload.
    void send(const char* name, const juce::var& payload);
    // The same with {"macroId": id, key: value}, the key left out when empty.
    void sendFor(const char* name, const juce::String& id, const char* key = "",
                 const juce::var& value = {});

    // A node of "Macros" in the first slot; mode "LFO" or "ENV" gives it
    // Props, an empty mode makes a macro.
    juce::ValueTree addNode(const juce::String& type, const juce::String& id,
                            const juce::String& mode = {});
    // The node's carrier effect on the slot track with its record in the
    // instance's list.
    ParamLinkJSFX& addCarrier(const juce::ValueTree& node);
    int fxOf(const ParamLinkJSFX& carrier) const { return carrier.resolve().fxIndex; }

    // A slot track more, bound to a new slot node typed `type`.
    juce::ValueTree addSlot(const juce::String& type, const juce::String& id);

    // Step names, oldest first.
    juce::StringArray steps() const;

    // The envelope of the carrier's value slider, created when asked; its
    // state chunk as REAPER gives it (up to 1 MiB); `points` more points.
    TrackEnvelope* valueEnvelope(const ParamLinkJSFX& carrier, bool create) const;
    static std::string chunkOf(TrackEnvelope* envelope);
    static void addPoints(TrackEnvelope* envelope, int points);

    RecordingWebView page;
    Extension& extension;
    juce::UndoManager& undoManager;
    MediaTrack* hostTrack = nullptr;
    MediaTrack* slotTrack = nullptr;
    juce::ValueTree slot;
};
