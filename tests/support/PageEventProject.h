#pragma once

// A page host on an instance in a simulated REAPER project, for the page's
// event handlers. Events reach their handlers through the registration
// table by name, or straight through a handler.
//
// The project is built from named tracks, in this order where a fixture asks
// for them:
//   "Synth"  a filter; an item whose take has a gain effect; a send to "Bus"
//            (addSynthAndBus)
//   "Bus"
//   "Host"   holds the plug-in; "Slot1", the first slot's track, stands below
//            it and is the selected slot (addHostAndSlot)
// Tests find tracks by these names (trackNamed, indexOf), not by position.

#include "support/CarrierProject.h"

#include "extension/instance/Extension.h"
#include "extension/slots/SlotTree.h"
#include "foundation/shared/Identifiers.h"
#include "support/RecordingWebView.h"
#include "support/VarObject.h"
#include "handlers/events/EventRegistry.h"
#include "handlers/events/ValueEditEvents.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// The effects on "Synth" and on its take.
inline const juce::String filterFx = "VST3: SimFilter (Simulated Audio)";
inline const juce::String gainFx = "VST3: SimGain (Simulated Audio)";

class PageEventProject : public CarrierProject
{
protected:
    PageEventProject() : extension(*page.extension), undoManager(extension.undoManager) {}

    ~PageEventProject() override
    {
        extension.pageUpdates.webView = nullptr;
        extension.carriers.clear();
    }

    // "Synth" (a filter as FX 0; an item whose take has a gain effect),
    // sending to "Bus"; and "Macro1" (id "macro-1", value 0.5) on no slot.
    void addSynthAndBus()
    {
        synth = sim.addTrack("Synth");
        addFx(synth, filterFx.toStdString());
        take = sim.addTake(sim.addItem(synth), "Take");
        sim.addTakeFx(take, gainFx.toStdString());
        bus = sim.addTrack("Bus");
        ReaperApi::CreateTrackSend(synth, bus);
        macro = addNode(page.root.getChildWithName(IDs::Macros), "Macro1", "macro-1");
        macro.setProperty(IDs::Value, 0.5, nullptr);
        undoManager.clearUndoHistory();
    }

    // "Host" holding the plug-in, and "Slot1" below it bound to the first
    // slot, which is selected; the instance knows its project and has
    // scanned it, and its page updates go to the page.
    void addHostAndSlot()
    {
        hostTrack = sim.addTrack("Host");
        sim.addHostedFx(hostTrack, pluginFxName, 1);
        slotTrack = sim.addTrack("Slot1");
        slot = slot_tree::slotsOf(extension.rootTree).getChild(0);
        slot.setProperty(IDs::TrackGUID, trackGuidHex(slotTrack), nullptr);
        extension.rootTree.setProperty(IDs::selected_slot, slot[IDs::id], nullptr);
        extension.project = sim.currentProject();
        extension.scanProject();
        extension.pageUpdates.webView = &page;
        undoManager.clearUndoHistory();
    }

    // A slot track more, bound to a new slot node typed `type`.
    juce::ValueTree addSlot(const juce::String& type, const juce::String& id)
    {
        auto* track = sim.addTrack(type.toStdString());
        juce::ValueTree node(type);
        node.setProperty(IDs::id, id, nullptr);
        node.setProperty(IDs::TrackGUID, trackGuidHex(track), nullptr);
        slot_tree::slotsOf(extension.rootTree).appendChild(node, nullptr);
        extension.scanProject();
        return node;
    }

    // The track named `trackName` (the first of that name), or null.
    MediaTrack* trackNamed(const std::string& trackName) const
    {
        for (int i = 0; i < trackCount(); ++i)
            if (name(track(i)) == trackName)
                return track(i);
        return nullptr;
    }
    // The track's index in the project, -1 when it is not there.
    int indexOf(MediaTrack* t) const
    {
        for (int i = 0; i < trackCount(); ++i)
            if (track(i) == t)
                return i;
        return -1;
    }

    // The registration of the page event or native function `name`, null
    // (a failure) when there is none.
    static const PageEventEntry* entryOf(const char* eventName)
    {
        const auto table = pageEventTable();
        const auto entry = std::find_if(table.begin(), table.end(),
                                        [eventName](const PageEventEntry& e)
                                        { return juce::String(e.name) == eventName; });
        if (entry != table.end())
            return &*entry;
        ADD_FAILURE() << eventName << " is not registered";
        return nullptr;
    }

    // The registered handler of the page event `name` runs with the payload.
    void send(const char* eventName, const juce::var& payload)
    {
        if (const auto* entry = entryOf(eventName))
            page.receivePageEvent(*entry, payload, nullptr);
    }

    // The registered native function `name` runs with the argument: its
    // answers, each with the number of scripts the page had been sent when
    // it came.
    struct Answer
    {
        juce::var result;
        int scriptsBefore;
    };
    std::vector<Answer> call(const char* eventName, const juce::var& argument)
    {
        std::vector<Answer> answers;
        if (const auto* entry = entryOf(eventName))
            page.receivePageEvent(*entry, argument,
                                  [this, &answers](juce::var result) {
                                      answers.push_back({result, page.scripts.size()});
                                  });
        return answers;
    }
    // The handler runs with the payload, in a handler frame of its own.
    void send(void (*handler)(EventContext&, const juce::var&), const juce::var& payload)
    {
        EventContext context(page);
        handler(context, payload);
    }
    // The same with {"macroId": id, key: value}, the key left out when empty.
    void sendFor(const char* eventName, const juce::String& id, const char* key = "",
                 const juce::var& value = {})
    {
        auto payload = test_support::object({{"macroId", id}});
        if (*key != 0)
            payload.getDynamicObject()->setProperty(key, value);
        send(eventName, payload);
    }

    // A node of "Macros" in the first slot; mode "LFO" or "ENV" gives it
    // Props, an empty mode makes a macro.
    juce::ValueTree addNode(const juce::String& type, const juce::String& id,
                            const juce::String& mode = {})
    {
        auto node = slotNode(type, id, mode, slot[IDs::id]);
        extension.macrosTree.appendChild(node, nullptr);
        return node;
    }
    // A node typed `type` with the id, appended to `group` as it is.
    static juce::ValueTree addNode(juce::ValueTree group, const juce::String& type,
                                   const juce::String& id)
    {
        juce::ValueTree node{type};
        node.setProperty("id", id, nullptr);
        group.appendChild(node, nullptr);
        return node;
    }

    // A knob toward the track at index `trackIndex` (-1 the master track,
    // "Synth" when not given): FX `fx`, parameter or kind `param`.
    juce::ValueTree addKnob(const juce::String& id, int fx, int param,
                            std::optional<int> trackIndex = std::nullopt)
    {
        auto knob =
            addNode(page.root.getChildWithName(IDs::Params), "Param" + juce::String(++knobs), id);
        knob.setProperty(IDs::Track, trackIndex.value_or(indexOf(synth)), nullptr);
        knob.setProperty(IDs::FX, fx, nullptr);
        knob.setProperty(IDs::Param, param, nullptr);
        knob.setProperty(IDs::BaseValue, 0.125, nullptr);
        // The instance's listener gives a new knob its own id; put ours back.
        knob.setProperty("id", id, nullptr);
        return knob;
    }

    // The node's carrier effect on the slot track with its record in the
    // instance's list.
    ParamLinkJSFX& addCarrier(const juce::ValueTree& node)
    {
        auto record = recordFor(slotTrack, node);
        record->node = node;
        return *extension.carriers.add(record.release());
    }
    int fxOf(const ParamLinkJSFX& carrier) const { return carrier.resolve().fxIndex; }

    // The first parameter of the "Synth" track's filter, as the last touched.
    void touchFilterCutoff()
    {
        auto& capture = extension.parameterCapture;
        capture.touchedTrack = indexOf(synth);
        capture.touchedFx = 0;
        capture.touchedParam = 1;
        capture.pendingKind = TouchKind::fxParameter;
        extension.projectScan = readProjectScan(nullptr);
    }

    // Text typed into a knob's (or another node's) value field.
    void type(const juce::String& id, const juce::String& text, const char* nodeType = "knob")
    {
        send(page_events::onKnobValueTextInput,
             test_support::object({{"parentId", id}, {"rawText", text}, {"nodeType", nodeType}}));
    }

    double volume(MediaTrack* t) const { return info(t, "D_VOL"); }
    double pan(MediaTrack* t) const { return info(t, "D_PAN"); }
    // A value of the send from "Synth" to "Bus".
    double sendInfo(const char* key) const
    {
        return ReaperApi::GetTrackSendInfo_Value(synth, 0, 0, key);
    }

    // Step names, oldest first.
    juce::StringArray steps() const
    {
        auto names = undoManager.getUndoDescriptions();
        std::reverse(names.begin(), names.end());
        return names;
    }

    // The envelope of the carrier's value slider, created when asked; its
    // state chunk as REAPER gives it (up to 16 MiB); `points` more points.
    TrackEnvelope* valueEnvelope(const ParamLinkJSFX& carrier, bool create) const
    {
        return ReaperApi::GetFXEnvelope(slotTrack, fxOf(carrier), 0, create);
    }
    static std::string chunkOf(TrackEnvelope* envelope)
    {
        std::vector<char> buffer(size_t{16} << 20, 0);
        EXPECT_TRUE(
            ReaperApi::GetEnvelopeStateChunk(envelope, buffer.data(), (int)buffer.size(), false));
        return buffer.data();
    }
    static void addPoints(TrackEnvelope* envelope, int points)
    {
        auto chunk = chunkOf(envelope);
        std::string lines;
        for (int i = 0; i < points; ++i)
            lines += "PT " + std::to_string(i) + " 0.25 0\n";
        chunk.insert(chunk.rfind('>'), lines);
        ASSERT_TRUE(ReaperApi::SetEnvelopeStateChunk(envelope, chunk.c_str(), false));
    }

    RecordingWebView page;
    Extension& extension;
    juce::UndoManager& undoManager;
    MediaTrack* synth = nullptr;
    MediaTrack* bus = nullptr;
    MediaItem_Take* take = nullptr;
    MediaTrack* hostTrack = nullptr;
    MediaTrack* slotTrack = nullptr;
    juce::ValueTree slot;
    juce::ValueTree macro;
    int knobs = 0;
};
