#include "TruthWorld.h"

#include "modulation/graph/GraphTreeNames.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/realtime/ModulatorState.h"
#include "platform/reaper/Guid.h"
#include "platform/reaper/State.h"
#include "handlers/events/EventRegistry.h"
#include "handlers/export/StateExport.h"
#include "handlers/host/WebView.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace truth
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// The host's transport as the plug-in reads it.
struct Transport : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setBpm(120.0);
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature{4, 4});
        info.setTimeInSeconds(seconds);
        info.setPpqPosition(seconds * 2.0);
        return info;
    }
    bool playing = false;
    double seconds = 0.0;
};

juce::var object(std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        o->setProperty(key, value);
    return juce::var(o);
}

juce::String number(double value)
{
    return juce::String(value, 5);
}

const PageEventEntry* entryOf(const juce::String& name)
{
    for (const auto& entry : pageEventTable())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// What REAPER holds of a project: tracks in order with their names, GUIDs,
// visibility, automation modes, faders, sends and effects with every
// parameter.
juce::String reaperSide(ReaProject* handle)
{
    auto* state = simreaper::State::active();
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    auto* project = state->project(handle);
    if (project == nullptr)
        return "no project\n";
    std::map<const simreaper::Track*, int> indices;
    int index = 0;
    for (const auto* track : project->tracks)
        if (track->alive)
            indices[track] = index++;
    juce::String text;
    for (const auto* track : project->tracks)
    {
        if (!track->alive)
            continue;
        text << "track " << indices[track] << " \"" << track->name << "\" "
             << simreaper::guidToString(track->guid);
        for (const char* key : {"B_SHOWINTCP", "B_SHOWINMIXER", "I_AUTOMODE", "D_VOL", "D_PAN"})
            if (const auto found = track->info.find(key); found != track->info.end())
                text << " " << key << "=" << number(found->second.get());
        text << "\n";
        for (const auto* send : track->sends)
        {
            text << "  send to " << (indices.count(send->dest) ? indices[send->dest] : -1);
            for (const auto& [key, value] : send->info)
                text << " " << key << "=" << number(value.get());
            text << "\n";
        }
        for (const auto* fx : track->fx.fx)
        {
            if (!fx->alive)
                continue;
            text << "  fx \"" << fx->displayName() << "\"";
            // A carrier's MIDI input slider (parameter 3) mirrors the last
            // controller value; a new carrier starts it from the node's value.
            const bool carrier = fx->typeName == "JS";
            for (int p = 0; p < fx->ownParamCount && p < (int)fx->params.size(); ++p)
                text << " " << (carrier && p == 3 ? "-" : number(fx->params[(size_t)p].normalized));
            text << "\n";
        }
    }
    return text;
}

// A new project tab holding a copy of the project's tracks (GUIDs, names,
// attributes, strings, effects with their parameters, sends) and its master
// track's GUID and attributes; it becomes
// the current project.
ReaProject* copyOf(ReaProject* handle)
{
    auto* state = simreaper::State::active();
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    auto* from = state->project(handle);
    auto* to = state->newProject(from->path);
    to->tempo = from->tempo;
    to->settings = from->settings;
    if (from->master != nullptr && to->master != nullptr)
    {
        to->master->guid = from->master->guid;
        to->master->info = from->master->info;
    }
    std::map<const simreaper::Track*, simreaper::Track*> copies;
    for (const auto* track : from->tracks)
    {
        if (!track->alive)
            continue;
        auto* copy = state->newTrack(to, false);
        copy->guid = track->guid;
        copy->name = track->name;
        copy->info = track->info;
        copy->strings = track->strings;
        for (const auto* fx : track->fx.fx)
        {
            if (!fx->alive)
                continue;
            auto* fxCopy = state->newFx();
            fxCopy->guid = fx->guid;
            fxCopy->kind = fx->kind;
            fxCopy->identity = fx->identity;
            fxCopy->addedAs = fx->addedAs;
            fxCopy->defaultName = fx->defaultName;
            fxCopy->renamedName = fx->renamedName;
            fxCopy->typeName = fx->typeName;
            fxCopy->fileName = fx->fileName;
            fxCopy->params = fx->params;
            fxCopy->ownParamCount = fx->ownParamCount;
            fxCopy->nativeIsNormalized = fx->nativeIsNormalized;
            fxCopy->formatsNormalized = fx->formatsNormalized;
            fxCopy->track = copy;
            fxCopy->ownerChain = &copy->fx;
            copy->fx.fx.push_back(fxCopy);
        }
        to->tracks.push_back(copy);
        copies[track] = copy;
    }
    for (const auto& [original, copy] : copies)
        for (const auto* send : original->sends)
        {
            if (send->dest != nullptr && !copies.count(send->dest))
                continue;
            auto* sendCopy = state->newSend();
            sendCopy->source = copy;
            sendCopy->dest = copies.count(send->dest) ? copies[send->dest] : nullptr;
            sendCopy->info = send->info;
            copy->sends.push_back(sendCopy);
        }
    state->current = to;
    return simreaper::handle(to);
}

// Closes the tab and makes `back` current again.
void closeTab(ReaProject* tab, ReaProject* back)
{
    auto* state = simreaper::State::active();
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    auto* project = state->project(tab);
    project->alive = false;
    state->tabs.erase(std::remove(state->tabs.begin(), state->tabs.end(), project),
                      state->tabs.end());
    state->current = state->project(back);
}

// A modulator's place in time as a new one has it: phase, envelope and
// one-shot positions and the gate's history (no audio pass runs meanwhile).
void rewind(ModulatorState& state)
{
    state.phase = 0.0;
    state.gateHeld = false;
    state.prevGate = false;
    state.envRunning = false;
    state.envPosition = 0.0f;
    state.oneshotRunning = false;
    state.wasPlaying = false;
    state.oneshotPrimed = false;
    state.oneshotLastPosition = 0.0;
}

juce::String curveOf(ModulatorState& state)
{
    CurveSamples samples;
    if (!state.curveTable.copyActive(samples))
        return "none";
    juce::String text;
    for (size_t i = 0; i < samples.size(); i += 32)
        text << " " << juce::String(samples[i], 4);
    return text;
}

// What runs: every modulator's settings and curve table, every binding's
// destination and base value.
juce::String engineSide(Extension& extension)
{
    juce::StringArray lines;
    for (auto* node : extension.modulatorNodes)
    {
        juce::String line = "modulator " + node->id;
        if (auto* s = node->state)
        {
            line << " synced=" << (int)s->synced.get() << " rateHz=" << number(s->rateHz.get())
                 << " bars=" << number(s->barsPerCycle.get())
                 << " envelope=" << (int)s->isEnvelope.get()
                 << " play=" << (int)s->triggerPlay.get()
                 << " retrig=" << (int)s->triggerRetrig.get()
                 << " gate=" << (int)s->triggerGate.get()
                 << " sustainX=" << number(s->sustainX.get()) << " endX=" << number(s->endX.get())
                 << " duration=" << number(s->envDuration.get())
                 << " hold=" << (int)s->holdAtSustain.get() << " oneshot=" << (int)s->oneshot.get()
                 << " curve" << curveOf(*s);
        }
        lines.add(line);
    }
    for (auto* binding : extension.paramLinkManager.bindings)
    {
        juce::String line = "binding " + GraphTreeNames::idOf(binding->tree);
        if (auto* node = binding->node)
        {
            const auto& d = node->destination;
            line << " kind=" << d.destKind.get() << " track=" << d.trackIndex.get()
                 << " fx=" << d.fxIndex.get() << " param=" << d.paramIndex.get()
                 << " item=" << d.itemIndex.get() << " take=" << d.takeIndex.get()
                 << " send=" << d.sendIndex.get() << " " << d.trackGuid() << " " << d.fxGuid()
                 << " base=" << number(node->lastBase.get());
        }
        lines.add(line);
    }
    lines.sort(false);
    return lines.joinIntoString("\n") + "\n";
}

// The document with every number to nine decimals: a setting narrowed to a
// float on the page's side goes through the saved state's text with fewer
// digits than its double has.
juce::var rounded(const juce::var& value)
{
    if (value.isDouble())
        return std::round((double)value * 1e9) / 1e9;
    if (const auto* array = value.getArray())
    {
        juce::Array<juce::var> out;
        for (const auto& element : *array)
            out.add(rounded(element));
        return out;
    }
    if (auto* o = value.getDynamicObject())
    {
        auto* out = new juce::DynamicObject();
        for (const auto& property : o->getProperties())
            out->setProperty(property.name, rounded(property.value));
        return juce::var(out);
    }
    return value;
}

// The document without what a saved state does not hold: a pending MIDI
// learn and the mapping mode.
juce::var withoutPendingModes(const juce::var& document)
{
    const auto copy = document.clone();
    if (auto* o = copy.getDynamicObject())
    {
        o->removeProperty("midiLearnMacroId");
        o->removeProperty("mappingMacroId");
    }
    if (const auto* nodes = copy["nodes"].getArray())
        for (const auto& node : *nodes)
            if (auto* data = node["data"].getDynamicObject())
            {
                data->removeProperty("isMidiLearning");
                data->removeProperty("isMapping");
            }
    return copy;
}

juce::StringArray linesOf(const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    return lines;
}
} // namespace

// A page on the live instance: refreshes go nowhere (the document is built
// afresh for each check). Of its scripts it answers the one the page's
// editor answers without the user: an envelope's new anchors after a stage
// change, which the editor takes and sends back as its curve
// ("LFO_SHAPE_UPDATE" without an undo checkpoint).
struct TruthWorld::Page : WebView
{
    explicit Page(AudioPluginAudioProcessor& owner) : WebView(owner.getExtension()) {}
    void evaluateScript(const juce::String& script) override
    {
        if (!script.contains("'envAnchorsUpdated'"))
            return;
        const auto nodeId = script.fromFirstOccurrenceOf("nodeId: '", false, false)
                                .upToFirstOccurrenceOf("'", false, false);
        const auto anchors =
            juce::JSON::parse(script.fromFirstOccurrenceOf("anchors: ", false, false)
                                  .upToLastOccurrenceOf(" } }", false, false));
        answers.push_back(
            object({{"nodeId", nodeId}, {"anchors", anchors}, {"isUndoCheckpoint", false}}));
    }
    void fullRefresh(const juce::String&) override {}

    // Sends the answers the page owes, in order.
    void answer()
    {
        while (!answers.empty())
        {
            const auto payload = answers.front();
            answers.erase(answers.begin());
            if (const auto* entry = entryOf("LFO_SHAPE_UPDATE"))
                receivePageEvent(*entry, payload, {});
        }
    }
    std::vector<juce::var> answers;
};

namespace
{
Transport liveTransport;
Transport stoppedTransport;
juce::AudioBuffer<float> audio(2, blockSize);
juce::MidiBuffer midi;

void block(AudioPluginAudioProcessor& processor, Transport& transport)
{
    audio.clear();
    midi.clear();
    processor.processBlock(audio, midi);
    if (transport.playing)
        transport.seconds += blockSize / sampleRate;
}
} // namespace

TruthWorld::TruthWorld()
{
    liveTransport = {};
    // Presets and patches of this world only, so that a replay starts
    // without the files an earlier one saved.
    project.extension().presetsFolder = juce::File(project.resource.path()).getChildFile("Presets");
    page = std::make_unique<Page>(*project.processor);
    project.extension().pageUpdates.webView = page.get();
    project.prepare(sampleRate, blockSize, &liveTransport);
    tick();
    project.extension().undoManager.clearUndoHistory();
    noteNewIds();
}

TruthWorld::~TruthWorld()
{
    project.extension().pageUpdates.webView = nullptr;
    page.reset();
}

void TruthWorld::tick()
{
    project.sim.fireTimer();
    page->answer();
    block(*project.processor, liveTransport);
}

void TruthWorld::noteNewIds()
{
    std::function<void(const juce::ValueTree&)> visit = [&](const juce::ValueTree& tree)
    {
        const auto id = tree[IDs::id].toString();
        if (id.isNotEmpty() && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
        for (const auto& child : tree)
            visit(child);
    };
    visit(project.extension().rootTree);
}

namespace
{
// An id's kind: its text before the first '-' ("lfo", "slot", "knob"...).
juce::String kindOfId(const juce::String& id)
{
    return id.upToFirstOccurrenceOf("-", false, false);
}
} // namespace

juce::String TruthWorld::symbol(const juce::String& id) const
{
    const auto kind = kindOfId(id);
    int index = 0;
    for (const auto& known : ids)
    {
        if (known == id)
            return "@" + kind + juce::String(index);
        if (kindOfId(known) == kind)
            ++index;
    }
    return id;
}

juce::String TruthWorld::resolve(const juce::String& text) const
{
    if (!text.startsWith("@"))
        return text;
    const auto kind = text.substring(1).initialSectionNotContaining("0123456789");
    const auto number = text.substring(1 + kind.length());
    if (number.isEmpty() || !number.containsOnly("0123456789"))
        return text;
    // "@<n>": the n-th id of any kind, as sequences were first printed.
    auto index = (size_t)number.getIntValue();
    for (const auto& known : ids)
        if (kind.isEmpty() || kindOfId(known) == kind)
        {
            if (index == 0)
                return known;
            --index;
        }
    return "missing-" + text.substring(1);
}

juce::var TruthWorld::resolve(const juce::var& value) const
{
    if (value.isString())
        return resolve(value.toString());
    if (const auto* array = value.getArray())
    {
        juce::Array<juce::var> out;
        for (const auto& element : *array)
            out.add(resolve(element));
        return out;
    }
    if (auto* o = value.getDynamicObject())
    {
        auto* out = new juce::DynamicObject();
        for (const auto& property : o->getProperties())
            out->setProperty(property.name, resolve(property.value));
        return juce::var(out);
    }
    return value;
}

juce::var TruthWorld::documentOf(AudioPluginAudioProcessor& processor) const
{
    return rounded(buildEditorState(exportInputsOf(processor.getExtension())).document);
}

juce::String TruthWorld::census() const
{
    const auto document = documentOf(*project.processor);
    std::map<juce::String, int> types;
    if (const auto* nodes = document["nodes"].getArray())
        for (const auto& node : *nodes)
            ++types[node["type"].toString()];
    juce::String text;
    for (const auto& [type, count] : types)
        text << type << " " << count << ", ";
    const auto* slots = document["slots"].getArray();
    return text + "slots " + juce::String(slots != nullptr ? slots->size() : 0);
}

PageEvent TruthWorld::draw(std::mt19937& random, const EventMix& mix)
{
    const auto document = documentOf(*project.processor);
    std::vector<juce::String> macros, lfos, freeLfos, envs, knobs, all, comments, slots;
    std::map<juce::String, std::vector<juce::String>> nodesOfSlot;
    if (const auto* nodes = document["nodes"].getArray())
        for (const auto& node : *nodes)
        {
            const auto id = node["id"].toString();
            const auto type = node["type"].toString();
            if (type == "macro")
                macros.push_back(id);
            else if (type == "lfoDrawer" && node["data"]["nodeMode"].toString() == "ENV")
                envs.push_back(id);
            else if (type == "lfoDrawer")
            {
                // The page offers the rate slider only to a free LFO, the
                // division and mode only to an LFO (not an envelope).
                lfos.push_back(id);
                if (node["data"]["mode"].toString() == "FREE")
                    freeLfos.push_back(id);
            }
            else if (type == "knob")
                knobs.push_back(id);
            if (type == "comment")
                comments.push_back(id);
            else
                all.push_back(id);
            nodesOfSlot[node["data"]["slotId"].toString()].push_back(id);
        }
    if (const auto* list = document["slots"].getArray())
        for (const auto& slot : *list)
            slots.push_back(slot["id"].toString());

    const auto pick = [&](const std::vector<juce::String>& from) -> juce::String
    { return from.empty() ? juce::String("none") : symbol(from[random() % from.size()]); };
    const auto unit = [&] { return std::round((random() % 1001) / 10.0) / 100.0; };
    const auto place = [&] { return (int)(random() % 12) * 100; };

    std::vector<std::pair<juce::String, juce::String>> edges;
    if (const auto* list = document["edges"].getArray())
        for (const auto& edge : *list)
            edges.emplace_back(edge["source"].toString(), edge["target"].toString());

    // Kinds of step with their weights.
    enum Kind
    {
        addSource,
        touch,
        addKnob,
        connectMacro,
        connectLfo,
        deleteNode,
        cutEdge,
        move,
        valueGesture,
        lfoGesture,
        envGesture,
        lfoPreset,
        addSlot,
        removeSlot,
        selectSlot,
        renameSlot,
        slotVisibility,
        reorderSlots,
        clearSlot,
        copyNodes,
        pasteNodes,
        savePatch,
        loadPatch,
        addComment,
        editComment,
        midiLearn,
        modulatorLearn,
        midiInput,
        midiClear,
        mapMacro,
        flipChildren,
        undo,
        redo,
        undoMany,
        redoMany,
        selfTest,
        transport,
        clearCanvas
    };
    static const std::vector<std::pair<Kind, int>> weights{
        {addSource, 24},     {touch, 8},        {addKnob, 12},   {connectMacro, 16},
        {connectLfo, 12},    {deleteNode, 10},  {cutEdge, 8},    {move, 10},
        {valueGesture, 16},  {lfoGesture, 12},  {envGesture, 6}, {lfoPreset, 6},
        {addSlot, 6},        {removeSlot, 4},   {selectSlot, 6}, {renameSlot, 4},
        {slotVisibility, 4}, {reorderSlots, 4}, {clearSlot, 2},  {copyNodes, 4},
        {pasteNodes, 4},     {savePatch, 2},    {loadPatch, 2},  {addComment, 4},
        {editComment, 4},    {midiLearn, 3},    {midiInput, 3},  {midiClear, 2},
        {mapMacro, 3},       {flipChildren, 2}, {undo, 10},      {redo, 5},
        {undoMany, 6},       {redoMany, 3},     {selfTest, 1},   {transport, 6},
        {clearCanvas, 1}};
    int total = 0;
    for (const auto& [kind, weight] : weights)
        total += weight;

    for (;;)
    {
        int roll = (int)(random() % (unsigned)total);
        Kind kind = addSource;
        for (const auto& [k, weight] : weights)
            if ((roll -= weight) < 0)
            {
                kind = k;
                break;
            }
        switch (kind)
        {
        case addSource:
        {
            static const char* kinds[] = {"macro", "lfo", "env"};
            return {"requestAddComponent",
                    object({{"type", kinds[random() % 3]}, {"x", place()}, {"y", place()}})};
        }
        case touch:
            return {"@TOUCH", object({{"param", (int)(random() % 4)}})};
        case addKnob:
            return {"requestAddComponent",
                    object({{"type", "lastTouched"}, {"x", place()}, {"y", place()}})};
        case connectMacro:
        case connectLfo:
        {
            const auto& sources = kind == connectMacro ? macros : lfos;
            if (sources.empty() || knobs.empty())
                continue;
            return {"DIRECT_KNOB_CONNECTION",
                    object({{"sourceId", pick(sources)}, {"targetId", pick(knobs)}})};
        }
        case deleteNode:
            if (all.empty())
                continue;
            return {"REQUEST_DELETE_ITEMS",
                    object({{"nodes", juce::Array<juce::var>{object({{"id", pick(all)}})}}})};
        case cutEdge:
        {
            if (edges.empty())
                continue;
            const auto& edge = edges[random() % edges.size()];
            return {"REQUEST_DELETE_ITEMS",
                    object({{"source", symbol(edge.first)}, {"target", symbol(edge.second)}})};
        }
        case move:
            if (all.empty())
                continue;
            return {"NODE_POSITION_CHANGED",
                    object({{"leaderId", pick(all)}, {"leaderX", place()}, {"leaderY", place()}})};
        case valueGesture:
            if (macros.empty())
                continue;
            // Started, one value, ended.
            return {"@GESTURE",
                    object({{"parentId", pick(macros)}, {"nodeType", "macro"}, {"val", unit()}})};
        case lfoGesture:
        {
            if (!mix.lfoSettings || lfos.empty())
                continue;
            static const char* modes[] = {"SYNC", "FREE"};
            static const char* rates[] = {"1/4", "1/8", "1/16", "1"};
            static const char* flags[] = {"triggerPlay", "triggerRetrig", "triggerGate", "oneshot"};
            const auto which = random() % 4;
            if (which == 3)
            {
                // A trigger switch, the one-shot switch or a trigger note.
                const auto flag = random() % 6;
                const juce::String prop = flag < 4    ? flags[flag]
                                          : flag == 4 ? "triggerMidiNoteLow"
                                                      : "triggerMidiNoteHigh";
                const juce::var value =
                    flag < 4 ? juce::var(random() % 2 == 0) : juce::var((int)(random() % 128));
                return {"@LFO_GESTURE",
                        object({{"nodeId", pick(lfos)}, {"prop", prop}, {"val", value}})};
            }
            if (which == 2 && freeLfos.empty())
                continue;
            const juce::var value = which == 0   ? juce::var(modes[random() % 2])
                                    : which == 1 ? juce::var(rates[random() % 4])
                                                 : juce::var(unit());
            const char* prop = which == 0 ? "mode" : which == 1 ? "rate" : "freeRate";
            return {"@LFO_GESTURE", object({{"nodeId", pick(which == 2 ? freeLfos : lfos)},
                                            {"prop", prop},
                                            {"val", value}})};
        }
        case envGesture:
        {
            if (!mix.lfoSettings || envs.empty())
                continue;
            // A stage slider (ms / 2500, the sustain a level), the length,
            // a trigger flag or the one-shot switch.
            static const char* props[] = {"envDelay",    "envAttack",     "envHold",
                                          "envDecay",    "envSustain",    "envRelease",
                                          "envLength",   "triggerRetrig", "triggerGate",
                                          "triggerPlay", "oneshot"};
            const juce::String prop = props[random() % 11];
            const juce::var value = prop.startsWith("trigger") || prop == "oneshot"
                                        ? juce::var(random() % 2 == 0)
                                    : prop == "envLength" ? juce::var(0.25 * (1 + random() % 12))
                                                          : juce::var(unit());
            return {"@LFO_GESTURE",
                    object({{"nodeId", pick(envs)}, {"prop", prop}, {"val", value}})};
        }
        case lfoPreset:
        {
            if (!mix.lfoSettings || (lfos.empty() && envs.empty()))
                continue;
            const bool isEnv = lfos.empty() || (!envs.empty() && random() % 2 == 0);
            return {random() % 2 == 0 ? "SAVE_LFO_PRESET" : "LFO_PRESET_CHANGED",
                    object({{"nodeId", pick(isEnv ? envs : lfos)},
                            {"slotIndex", (int)(random() % 3)},
                            {"isEnv", isEnv}})};
        }
        case addSlot:
            return {"ADD_SLOT", object({})};
        case removeSlot:
            if (slots.size() < 2)
                continue;
            return {"SLOT_REMOVED", object({{"slotId", pick(slots)}})};
        case selectSlot:
            return {"SLOT_SELECTED", object({{"slotId", pick(slots)}})};
        case renameSlot:
            return {"SLOT_RENAMED",
                    object({{"slotId", pick(slots)}, {"name", "S" + juce::String(random() % 9)}})};
        case slotVisibility:
            return {"SLOT_VISIBILITY_CHANGED",
                    object({{"slotId", pick(slots)}, {"alwaysVisible", random() % 2 == 0}})};
        case reorderSlots:
        {
            if (slots.size() < 2)
                continue;
            auto order = slots;
            std::shuffle(order.begin(), order.end(), random);
            juce::Array<juce::var> slotIds;
            for (const auto& id : order)
                slotIds.add(symbol(id));
            return {"SLOTS_REORDERED", object({{"slotIds", slotIds}})};
        }
        case clearSlot:
        {
            // The slot menu's clear: a delete of every node of the slot.
            const auto& members =
                nodesOfSlot[slots.empty() ? juce::String() : slots[random() % slots.size()]];
            if (members.empty())
                continue;
            juce::Array<juce::var> nodes;
            for (const auto& id : members)
                nodes.add(object({{"id", symbol(id)}}));
            return {"REQUEST_DELETE_ITEMS", object({{"nodes", nodes}})};
        }
        case copyNodes:
        case savePatch:
        {
            if (all.empty())
                continue;
            juce::Array<juce::var> nodeIds;
            for (int n = 1 + (int)(random() % 3); n > 0; --n)
                nodeIds.addIfNotAlreadyThere(
                    pick(random() % 4 == 0 && !comments.empty() ? comments : all));
            if (kind == copyNodes)
                return {"COPY_NODES", object({{"nodeIds", nodeIds}})};
            const auto n = juce::String(random() % 3);
            return {"CAPTURE_PATCH_DATA",
                    object({{"nodeIds", nodeIds},
                            {"meta", object({{"id", "patch-" + n}, {"name", "Patch " + n}})}})};
        }
        case pasteNodes:
            return {"PASTE_NODES",
                    object({{"dropX", place()}, {"dropY", place()}, {"loadMode", "on-track"}})};
        case loadPatch:
        {
            static const char* modes[] = {"on-track", "below-track", "new-tracks"};
            return {"LOAD_PATCH_DATA", object({{"patchId", "patch-" + juce::String(random() % 3)},
                                               {"dropX", place()},
                                               {"dropY", place()},
                                               {"loadMode", modes[random() % 3]}})};
        }
        case addComment:
        {
            juce::Array<juce::var> contained;
            for (int n = (int)(random() % 3); n > 0 && !all.empty(); --n)
                contained.addIfNotAlreadyThere(pick(all));
            return {"REQUEST_ADD_COMMENT",
                    object({{"position", object({{"x", place()}, {"y", place()}})},
                            {"width", 200 + place()},
                            {"height", 200 + place()},
                            {"containedNodeIds", contained}})};
        }
        case editComment:
        {
            if (comments.empty())
                continue;
            const auto id = pick(comments);
            switch (random() % 4)
            {
            case 0:
                return {"COMMENT_LABEL_CHANGE",
                        object({{"id", id}, {"label", "C" + juce::String(random() % 9)}})};
            case 1:
                return {"COMMENT_COLLAPSED_CHANGE",
                        object({{"id", id}, {"collapsed", random() % 2 == 0}})};
            case 2:
                return {"COMMENT_RESIZED", object({{"id", id},
                                                   {"x", place()},
                                                   {"y", place()},
                                                   {"width", 200 + place()},
                                                   {"height", 200 + place()}})};
            default:
                return {"REQUEST_DELETE_ITEMS",
                        object({{"nodes", juce::Array<juce::var>{object({{"id", id}})}}})};
            }
        }
        case midiLearn:
        case midiClear:
        case mapMacro:
        case flipChildren:
        {
            if (macros.empty())
                continue;
            const char* name = kind == midiLearn   ? "MACRO_MIDI_LEARN"
                               : kind == midiClear ? "MACRO_MIDI_CLEAR"
                               : kind == mapMacro  ? "MACRO_MAP_CHANGED"
                                                   : "MACRO_FLIP_CHILDREN";
            return {name, object({{"macroId", pick(macros)}})};
        }
        case modulatorLearn:
        {
            // An LFO's trigger note field, an envelope's stage learn button.
            const bool envelope = !envs.empty() && (lfos.empty() || random() % 2 == 0);
            if (!envelope && lfos.empty())
                continue;
            if (!envelope)
                return {"MIDI_NOTE_LISTEN",
                        object({{"nodeId", pick(lfos)},
                                {"field", random() % 2 == 0 ? "low" : "high"}})};
            return {"ENV_CC_LEARN",
                    object({{"nodeId", pick(envs)}, {"paramIdx", (int)(random() % 6)}})};
        }
        case midiInput:
            // A controller change or a note.
            return {"@MIDI", object({{"status", random() % 3 == 0 ? 0x90 : 0xB0},
                                     {"channel", (int)(random() % 2)},
                                     {"cc", 1 + (int)(random() % 3)},
                                     {"value", (int)(random() % 128)}})};
        case undo:
        case redo:
            if (!mix.undo)
                continue;
            return {kind == undo ? "REQUEST_UNDO" : "REQUEST_REDO", object({})};
        case undoMany:
        case redoMany:
            if (!mix.undo)
                continue;
            // Several in a row, as fast as the keys repeat.
            return {kind == undoMany ? "@UNDO" : "@REDO",
                    object({{"times", 2 + (int)(random() % 5)}})};
        case selfTest:
        {
            juce::Array<juce::var> tests;
            for (int id = 0; id < 4; ++id)
                if (random() % 2 == 0)
                    tests.add(id);
            return {"@SELF_TEST", object({{"selectedTests", tests}})};
        }
        case transport:
            return {"@TRANSPORT", object({{"playing", random() % 2 == 0}})};
        case clearCanvas:
            return {"CLEAR_CANVAS", object({})};
        }
    }
}

void TruthWorld::play(const PageEvent& event)
{
    const auto payload = resolve(event.payload);
    // A shortened sequence may name an id its instance never made: the page
    // could not send that, so the event is left out.
    if (juce::JSON::toString(payload, true).contains("\"missing-"))
    {
        tick();
        tick();
        return;
    }
    const auto send = [this](const juce::String& name, const juce::var& p)
    {
        if (const auto* entry = entryOf(name))
        {
            page->receivePageEvent(*entry, p,
                                   entry->kind == PageEventKind::nativeFunction
                                       ? [](juce::var) {}
                                       : juce::WebBrowserComponent::NativeFunctionCompletion{});
            page->answer();
        }
    };
    if (event.name == "@UNDO" || event.name == "@REDO")
    {
        for (int n = payload["times"]; n > 0; --n)
            send(event.name == "@UNDO" ? "REQUEST_UNDO" : "REQUEST_REDO", object({}));
    }
    else if (event.name == "@MIDI")
    {
        const int status = payload.hasProperty("status") ? (int)payload["status"] : 0xB0;
        const auto channel = (std::uint8_t)(int)payload["channel"];
        const auto data = (std::uint8_t)(int)payload["cc"];
        project.sim.injectMidi(
            {(std::uint8_t)(status | channel), data, (std::uint8_t)(int)payload["value"]});
        // A note is let go at once: a held one would gate the live
        // instance's modulators and not the restore's.
        if (status == 0x90)
            project.sim.injectMidi({(std::uint8_t)(0x80 | channel), data, 0});
    }
    else if (event.name == "@SELF_TEST")
    {
        send("RUN_JSFX_TESTS", object({{"selectedTests", payload["selectedTests"]},
                                       {"liveUI", false},
                                       {"ticksBetween", 1}}));
        // The run goes on the timer; it is played to its end.
        for (int n = 0; n < 20000 && project.extension().testRunner != nullptr; ++n)
            tick();
    }
    else if (event.name == "@TRANSPORT")
    {
        playing = payload["playing"];
        liveTransport.playing = playing;
        project.sim.setPlayState(playing ? 1 : 0);
    }
    else if (event.name == "@TOUCH")
        project.sim.touchParam(project.synth, 0, payload["param"]);
    else if (event.name == "@GESTURE")
    {
        const auto start =
            object({{"parentId", payload["parentId"]}, {"nodeType", payload["nodeType"]}});
        send("PARAM_EDIT_STARTED", start);
        send("REACT_PARAM_CHANGED", payload);
        send("PARAM_EDIT_ENDED", start);
    }
    else if (event.name == "@LFO_GESTURE")
    {
        const auto start = object({{"parentId", payload["nodeId"]}, {"nodeType", "lfo"}});
        send("PARAM_EDIT_STARTED", start);
        send("LFO_PROP_CHANGED", payload);
        send("PARAM_EDIT_ENDED", start);
    }
    else
        send(event.name, payload);
    tick();
    tick();
    noteNewIds();
}

juce::String TruthWorld::compareWithRestore()
{
    auto& live = *project.processor;
    auto* liveProject = project.extension().project;

    liveTransport.playing = false;
    project.sim.setPlayState(0);
    // What follows time is not saved: where each LFO and envelope stands
    // (and so what it drives) is put back to where a new one starts.
    for (auto* node : project.extension().modulatorNodes)
        if (node->state != nullptr)
            rewind(*node->state);
    tick();
    tick();
    const auto liveText = engineSide(live.getExtension()) + reaperSide(liveProject) +
                          editorStateJson(withoutPendingModes(documentOf(live))) + "\n";

    juce::MemoryBlock saved;
    live.getStateInformation(saved);
    auto* copy = copyOf(liveProject);
    juce::String freshText;
    {
        auto fresh = std::make_unique<AudioPluginAudioProcessor>();
        fresh->setIHostApplication(project.context.get());
        fresh->setRateAndBufferSizeDetails(sampleRate, blockSize);
        fresh->prepareToPlay(sampleRate, blockSize);
        fresh->setPlayHead(&stoppedTransport);
        fresh->setStateInformation(saved.getData(), (int)saved.getSize());
        for (int i = 0; i < 4; ++i)
        {
            project.sim.fireTimer();
            block(*fresh, stoppedTransport);
        }
        freshText = engineSide(fresh->getExtension()) + reaperSide(copy) +
                    editorStateJson(withoutPendingModes(documentOf(*fresh))) + "\n";
    }
    closeTab(copy, liveProject);

    liveTransport.playing = playing;
    project.sim.setPlayState(playing ? 1 : 0);

    if (liveText == freshText)
        return {};
    const auto a = linesOf(liveText);
    const auto b = linesOf(freshText);
    juce::String report;
    int shown = 0;
    for (int i = 0; i < std::max(a.size(), b.size()) && shown < 6; ++i)
        if (a[i] != b[i])
        {
            // Long lines (the document) from a little before where they part.
            int from = 0;
            while (from < a[i].length() && a[i][from] == b[i][from])
                ++from;
            from = std::max(0, from - 160);
            const auto cut = [from](const juce::String& line) {
                return (from > 0 ? juce::String("...") : juce::String()) +
                       line.substring(from, from + 480);
            };
            report << "live:  " << cut(a[i]) << "\nfresh: " << cut(b[i]) << "\n";
            ++shown;
        }
    return report;
}

juce::String toText(const Sequence& sequence)
{
    juce::String text = "[\n";
    for (size_t i = 0; i < sequence.size(); ++i)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty("name", sequence[i].name);
        o->setProperty("payload", sequence[i].payload);
        text << "  " << juce::JSON::toString(juce::var(o), true)
             << (i + 1 < sequence.size() ? ",\n" : "\n");
    }
    return text + "]";
}

Sequence fromText(const juce::String& text)
{
    Sequence sequence;
    const auto parsed = juce::JSON::parse(text);
    if (const auto* array = parsed.getArray())
        for (const auto& event : *array)
            sequence.push_back({event["name"].toString(), event["payload"]});
    return sequence;
}

std::optional<Failure> replay(const Sequence& sequence)
{
    TruthWorld world;
    for (size_t i = 0; i < sequence.size(); ++i)
    {
        world.play(sequence[i]);
        if (auto report = world.compareWithRestore(); report.isNotEmpty())
            return Failure{i, report};
    }
    return std::nullopt;
}

namespace
{
// What kind of difference a report shows: the first words of its first
// pair of lines ("modulator", "binding", "track", "send", "fx", or
// "document" for the document's line), live's and the fresh one's, and
// whether both lines are of the same thing (the same modulator, track...).
juce::String kindOf(const juce::String& report)
{
    const auto lines = linesOf(report);
    const auto wordOf = [](const juce::String& line)
    {
        const auto text = line.fromFirstOccurrenceOf(":", false, false).trim();
        if (text.startsWith("...") || text.startsWith("{"))
            return juce::String("document");
        return text.upToFirstOccurrenceOf(" ", false, false);
    };
    // The same thing differing, or one side lacking it.
    const auto thing = [](const juce::String& line)
    {
        return line.fromFirstOccurrenceOf(":", false, false)
                   .trim()
                   .upToFirstOccurrenceOf(" ", true, false) +
               line.fromFirstOccurrenceOf(":", false, false)
                   .trim()
                   .fromFirstOccurrenceOf(" ", false, false)
                   .upToFirstOccurrenceOf(" ", false, false);
    };
    return wordOf(lines[0]) + "/" + wordOf(lines[1]) +
           (thing(lines[0]) == thing(lines[1]) ? " same" : " other");
}
} // namespace

Sequence shrink(Sequence failing, int budget)
{
    const auto original = replay(failing);
    if (!original)
        return failing;
    failing.resize(original->step + 1);
    const auto kind = kindOf(original->report);
    // Runs of events left out, halving the run length down to one event.
    for (size_t run = std::max<size_t>(1, failing.size() / 2); run >= 1 && budget > 0; run /= 2)
    {
        for (size_t start = 0; start + run <= failing.size() && budget > 0;)
        {
            Sequence candidate(failing.begin(), failing.begin() + (long)start);
            candidate.insert(candidate.end(), failing.begin() + (long)(start + run), failing.end());
            --budget;
            if (const auto failure = replay(candidate); failure && kindOf(failure->report) == kind)
                failing.assign(candidate.begin(), candidate.begin() + (long)failure->step + 1);
            else
                start += run;
        }
        if (run == 1)
            break;
    }
    return failing;
}
} // namespace truth
