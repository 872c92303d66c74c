#include "TruthWorld.h"

#include "TruthSupport.h"

#include "support/TemporaryFolder.h"

#include "foundation/host/TrackByGuid.h"
#include "modulation/carriers/AutomationModeRule.h"
#include "modulation/carriers/CarrierSliderAccess.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/carriers/OrphanCarrierScripts.h"
#include "modulation/carriers/ParamLinkJSFX.h"
#include "modulation/graph/GraphTreeNames.h"
#include "modulation/graph/ModulationDestination.h"
#include "modulation/graph/ModulationNode.h"
#include "modulation/graph/ModulationNodeBinding.h"
#include "modulation/modulators/ModulatorLookup.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/modulators/ModulatorProps.h"
#include "modulation/realtime/ModulatorState.h"
#include "modulation/timerside/LfoPositions.h"
#include "modulation/timerside/PropertyLinkRelease.h"
#include "foundation/shared/ChangeThreshold.h"
#include "platform/reaper/Guid.h"
#include "platform/reaper/State.h"
#include "handlers/events/EventRegistry.h"
#include "handlers/export/StateExport.h"
#include "handlers/host/WebView.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace truth
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int blocksPerTick = 6; // 32 ms at 48 kHz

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

// A chain's effects with every parameter.
void chainText(juce::String& text, const simreaper::FxChain& chain, const char* indent)
{
    for (const auto* fx : liveFx(chain))
    {
        text << indent << "fx \"" << fx->displayName() << "\" "
             << simreaper::guidToString(fx->guid);
        // A carrier's MIDI input slider (parameter 3) mirrors the last
        // controller value; a new carrier starts it from the node's value.
        const bool carrier = fx->typeName == "JS";
        for (int p = 0; p < fx->ownParamCount && p < (int)fx->params.size(); ++p)
            text << " " << (carrier && p == 3 ? "-" : number(fx->params[(size_t)p].normalized));
        text << "\n";
        // Its automation lanes as the user sees them (the points follow time).
        for (const auto& [param, envelope] : fx->envelopes)
            if (envelope->alive)
                text << indent << "  envelope " << param << " \"" << envelope->name
                     << "\" visible=" << (int)envelope->visible
                     << " active=" << (int)envelope->active << " armed=" << (int)envelope->armed
                     << "\n";
    }
}

// Every slider of the tracks' effects: what a MIDI message from a device
// moves (the carriers' MIDI input sliders among them, which the comparisons
// leave out).
std::vector<double> trackSliders(ReaProject* handle)
{
    auto* state = simreaper::State::active();
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    std::vector<double> values;
    for (const auto* track : liveTracks(state->project(handle)))
        for (const auto* fx : liveFx(track->fx))
            for (const auto& param : fx->params)
                values.push_back(param.normalized);
    return values;
}

// What REAPER holds of a project: tracks in order with their names, GUIDs,
// visibility, automation modes, faders, sends, effects with every parameter,
// items and their takes' effects.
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
        chainText(text, track->fx, "  ");
        for (const auto* item : track->items)
        {
            if (!item->alive)
                continue;
            text << "  item\n";
            for (const auto* take : item->takes)
                if (take->alive)
                {
                    text << "    take \"" << take->name << "\"\n";
                    chainText(text, take->fx, "      ");
                }
        }
    }
    return text;
}

// The id REAPER gives the plug-in's FX in a copy of the project.
constexpr int copiedHostedId = 2;

// A copy of an automation envelope on the track (its GUID, lane and points).
simreaper::Envelope* copyOfEnvelope(simreaper::State& state, const simreaper::Envelope& envelope,
                                    simreaper::Track* track)
{
    auto* copy = state.newEnvelope(track);
    *copy = envelope;
    copy->track = track;
    track->envelopes.push_back(copy);
    return copy;
}

// Copies of a chain's live effects with their parameters' envelopes (a
// hosted plug-in's as the copy's).
void copyChain(simreaper::State& state, const simreaper::FxChain& from, simreaper::FxChain& to,
               simreaper::Track* track, simreaper::Take* take)
{
    for (const auto* fx : liveFx(from))
    {
        auto* fxCopy = state.newFx();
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
        fxCopy->hostedId = fx->hostedId >= 0 ? copiedHostedId : -1;
        fxCopy->track = track;
        fxCopy->take = take;
        fxCopy->ownerChain = &to;
        for (const auto& [param, envelope] : fx->envelopes)
            if (envelope->alive)
            {
                auto* envelopeCopy = copyOfEnvelope(state, *envelope, track);
                envelopeCopy->fx = fxCopy;
                fxCopy->envelopes[param] = envelopeCopy;
            }
        to.fx.push_back(fxCopy);
    }
}

// The copy of the project has the project's path, so a fresh instance's
// restore there cleans the carrier folder the live instance writes into: it
// deletes the scripts of nodes its state lacks, which the live instance's
// undo list may bring back (with a script written anew from the node's
// label of then). A REAPER user does not restore a second instance of the
// project between two of their own steps; the scripts it took are put back.
class KeptCarrierScripts
{
public:
    explicit KeptCarrierScripts(ReaProject* project) : folder(carrierFolderOfProject(project))
    {
        if (folder.isDirectory())
            for (const auto& script : folder.findChildFiles(juce::File::findFiles, false, "*.jsfx"))
            {
                juce::MemoryBlock bytes;
                if (script.loadFileAsData(bytes))
                    scripts.emplace_back(script, std::move(bytes));
            }
    }

    ~KeptCarrierScripts()
    {
        for (const auto& [script, bytes] : scripts)
            if (!script.existsAsFile())
                script.replaceWithData(bytes.getData(), bytes.getSize());
    }

private:
    juce::File folder;
    std::vector<std::pair<juce::File, juce::MemoryBlock>> scripts;
};

// A new project tab holding a copy of the project's tracks (GUIDs, names,
// attributes, strings, effects with their parameters, the plug-in's own FX,
// items and takes with their effects, sends) and its master track's GUID
// and attributes; it becomes the current project.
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
        copyChain(*state, track->fx, copy->fx, copy, nullptr);
        for (const auto* envelope : track->envelopes)
            if (envelope->alive && envelope->fx == nullptr)
                copyOfEnvelope(*state, *envelope, copy);
        for (const auto* item : track->items)
        {
            if (!item->alive)
                continue;
            auto* itemCopy = state->newItem(copy);
            itemCopy->position = item->position;
            itemCopy->length = item->length;
            for (const auto* take : item->takes)
                if (take->alive)
                {
                    auto* takeCopy = state->newTake(itemCopy, take->name);
                    copyChain(*state, take->fx, takeCopy->fx, copy, takeCopy);
                    itemCopy->takes.push_back(takeCopy);
                }
            copy->items.push_back(itemCopy);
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
                 << " gate=" << (int)s->triggerGate.get();
            // Where the curve sustains and ends, which only an envelope
            // reads.
            if (s->isEnvelope.get())
                line << " sustainX=" << number(s->sustainX.get())
                     << " endX=" << number(s->endX.get())
                     << " duration=" << number(s->envDuration.get())
                     << " hold=" << (int)s->holdAtSustain.get();
            line << " oneshot=" << (int)s->oneshot.get() << " curve" << curveOf(*s);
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

// A stage of an envelope is exchanged with its carrier's slider only when
// one of them moved by more than the exchange threshold, and where a link
// drives it on a slot track in touch mode, or in latch mode before it
// latched, the link's offset does not reach the slider at all (only a
// gesture on the node, or a learned controller, writes it there). A carrier
// attached afresh starts from the stage. So the live slider of such a stage,
// or of one within the threshold of it, is read as the stage, also in the
// undo snapshots: a link that moves its stage by less than that after the
// slider took it (the comparison's rewind of its source, or the source's run
// in a step) leaves the slider where it was, on one side of an undo and not
// on the other; and the slider of a stage a link drives in those modes holds
// what was last exchanged there (the stage before the mode was set, the
// user's stage a link gave back when it went, or what a gesture on the node
// wrote into every stage slider of the carrier), which an undo bringing the
// link back, or giving back the stages the gesture moved, does not write.
bool linkDrivesStage(Extension& extension, const juce::String& nodeId, int stage)
{
    for (const auto& link : extension.paramLinkManager.propertyLinks)
        if (envelopeStageOf(link.prop) == stage &&
            GraphTreeNames::idOf(link.targetProps.getParent()) == nodeId)
            return true;
    return false;
}

juce::String withStagesAsAttached(const juce::String& reaper, Extension& extension)
{
    auto lines = linesOf(reaper);
    for (const auto* carrier : extension.carriers)
    {
        const auto* node = firstModulatorNodeWithId(extension.modulatorNodes, carrier->nodeId);
        const auto at = carrier->resolve();
        const GUID* guid = at.found ? ReaperApi::TrackFX_GetFXGUID(at.track, at.fxIndex) : nullptr;
        if (!carrier->isEnv || node == nullptr || guid == nullptr)
            continue;
        const CarrierSliderAccess sliders(*carrier);
        const auto rule = ruleForAutomationMode(sliders.automationMode());
        const bool linkOffsetsStayOut = rule == AutomationModeRule::touch ||
                                        (rule == AutomationModeRule::latch && !carrier->latched);
        const float stages[] = {node->envDelay, node->envAttack,  node->envHold,
                                node->envDecay, node->envSustain, node->envRelease};
        const juce::String guidText = simreaper::guidToString(*guid);
        for (auto& line : lines)
        {
            if (!line.trimStart().startsWith("fx ") || !line.contains(guidText))
                continue;
            const auto head = line.upToFirstOccurrenceOf(guidText, true, false);
            auto values = juce::StringArray::fromTokens(
                line.fromFirstOccurrenceOf(guidText, false, false), " ", "");
            values.removeEmptyStrings();
            for (int stage = 0; stage < (int)std::size(stages); ++stage)
            {
                const int param = CarrierParam::envFirstStageValue + stage;
                const double slider = sliders.read(param, -1.0);
                if (param < values.size() &&
                    (!changedBeyondThreshold(slider, stages[stage]) ||
                     (linkOffsetsStayOut && linkDrivesStage(extension, carrier->nodeId, stage))))
                    values.set(param, number((double)stages[stage]));
            }
            line = head + " " + values.joinIntoString(" ");
        }
    }
    return lines.joinIntoString("\n");
}
} // namespace

// A page on the live instance. Its refresh is the page host's own (the
// project scanned, slot tracks and carriers made). Of its scripts it answers
// the one the page's editor answers without the user: an envelope's new
// anchors after a stage change, which the editor takes and sends back as
// its curve ("LFO_SHAPE_UPDATE" without an undo checkpoint); with
// `echoOnlyInView`, only for a node the page shows.
struct TruthWorld::Page : WebView
{
    Page(AudioPluginAudioProcessor& owner, std::function<bool(const juce::String&)> showsNode)
        : WebView(owner.getExtension()), shows(std::move(showsNode))
    {
    }
    void evaluateScript(const juce::String& script) override
    {
        // The page is told of a controller learned onto an envelope's stage
        // or an LFO's morph, which the carrier alone holds.
        if (script.contains("'envCCLearnResult'") || script.contains("'morphCCLearnResult'"))
            controllerLearned = true;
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

    // Sends the answers the page owes, in order.
    void answer()
    {
        while (!answers.empty())
        {
            const auto payload = answers.front();
            answers.erase(answers.begin());
            if (!shows(payload["nodeId"].toString()))
                continue;
            if (const auto* entry = entryOf("LFO_SHAPE_UPDATE"))
                receivePageEvent(*entry, payload, {});
        }
    }
    std::function<bool(const juce::String&)> shows;
    std::vector<juce::var> answers;
    bool controllerLearned = false;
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

// Where a modulator stands in time, kept across a check.
struct TimePlace
{
    double phase;
    bool gateHeld, prevGate, envRunning;
    float envPosition;
    bool oneshotRunning, wasPlaying, oneshotPrimed;
    double oneshotLastPosition;
};

TimePlace timePlaceOf(const ModulatorState& s)
{
    return {s.phase.get(),      s.gateHeld.get(),      s.prevGate.get(),
            s.envRunning.get(), s.envPosition.get(),   s.oneshotRunning.get(),
            s.wasPlaying.get(), s.oneshotPrimed.get(), s.oneshotLastPosition.get()};
}

void putBack(ModulatorState& s, const TimePlace& place)
{
    s.phase = place.phase;
    s.gateHeld = place.gateHeld;
    s.prevGate = place.prevGate;
    s.envRunning = place.envRunning;
    s.envPosition = place.envPosition;
    s.oneshotRunning = place.oneshotRunning;
    s.wasPlaying = place.wasPlaying;
    s.oneshotPrimed = place.oneshotPrimed;
    s.oneshotLastPosition = place.oneshotLastPosition;
}

UndoModel::Place placeOf(juce::UndoManager& undo)
{
    return {undo.getUndoDescriptions().size(), undo.getRedoDescriptions().size(),
            undo.getNumberOfUnitsTakenUpByStoredCommands()};
}

// The track a REAPER step names: "track-" and its GUID (an "@track<n>"
// resolved), or its index as sequences were first printed; null for one
// that is gone or was never made.
MediaTrack* trackOf(const juce::var& named)
{
    if (!named.isString())
        return ReaperApi::GetTrack(nullptr, named);
    const auto text = named.toString();
    auto* state = simreaper::State::active();
    if (!text.startsWith("track-") || state == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    for (auto* track : liveTracks(state->current))
        if (simreaper::guidToString(track->guid) == text.substring(6))
            return simreaper::handle(track);
    return nullptr;
}

// The index on `track` of the effect a REAPER step names: "fx-" and its GUID
// (an "@fx<n>" resolved), or its index; -1 for one that is not there.
int fxOf(MediaTrack* track, const juce::var& named)
{
    if (!named.isString())
        return named;
    const auto text = named.toString();
    auto* state = simreaper::State::active();
    if (!text.startsWith("fx-") || state == nullptr || track == nullptr)
        return -1;
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    const auto chain = liveFx(state->track(track)->fx);
    for (size_t i = 0; i < chain.size(); ++i)
        if (simreaper::guidToString(chain[i]->guid) == text.substring(3))
            return (int)i;
    return -1;
}
} // namespace

TruthWorld::TruthWorld(WorldOptions chosen) : options(chosen)
{
    liveTransport = {};
    attachPage();
    project.prepare(sampleRate, blockSize, &liveTransport);
    tick();
    project.extension().undoManager.clearUndoHistory();
    noteNewNames();
    placeBefore = placeOf(project.extension().undoManager);
    // The undo model's first snapshot.
    lastStep = UndoModel::Step::reopened;
    compareWithRestore();
}

TruthWorld::~TruthWorld()
{
    project.extension().pageUpdates.webView = nullptr;
    page.reset();
}

void TruthWorld::attachPage()
{
    auto& extension = project.extension();
    // Presets and patches of this world only, so that a replay starts
    // without the files an earlier one saved.
    extension.presetsFolder = juce::File(project.resource.path()).getChildFile("Presets");
    // Every step stays undoable: the history the undo model keeps is the
    // instance's whole list.
    extension.undoManager.setMaxNumberOfStoredUnits(1 << 30, 1);
    page = std::make_unique<Page>(*project.processor, [this](const juce::String& nodeId)
                                  { return !options.echoOnlyInView || inView(nodeId); });
    extension.pageUpdates.webView = page.get();
}

bool TruthWorld::inView(const juce::String& nodeId) const
{
    // The page's view: the selected slot's pan and zoom over a window of
    // the editor's size.
    const auto document = documentOf(*project.processor);
    const auto view = document["viewport"];
    const double panX = view["x"], panY = view["y"];
    const double zoom = (double)view["zoom"] > 0.0 ? (double)view["zoom"] : 1.0;
    if (const auto* nodes = document["nodes"].getArray())
        for (const auto& node : *nodes)
            if (node["id"].toString() == nodeId)
            {
                if (node["style"]["visibility"].toString() == "hidden" ||
                    (bool)node["data"]["collapsedInComment"])
                    return false;
                const double x = (double)node["position"]["x"] * zoom + panX;
                const double y = (double)node["position"]["y"] * zoom + panY;
                return x > -300.0 && x < 1300.0 && y > -300.0 && y < 747.0;
            }
    return false;
}

namespace
{
juce::String rangeOf(const juce::ValueTree& entry)
{
    return entry[IDs::Min].toString() + " " + entry[IDs::Max].toString();
}
} // namespace

void TruthWorld::tick()
{
    // In mapping mode the tick widens the ranges of the links it made to
    // what their knobs' targets take, without undo.
    std::vector<std::pair<juce::ValueTree, juce::String>> ranges;
    for (const auto& entry : project.extension().parameterCapture.widenTargets)
        ranges.emplace_back(entry, rangeOf(entry));
    project.sim.fireTimer();
    for (const auto& [entry, range] : ranges)
        if (rangeOf(entry) != range)
            rangesWidened = true;
    page->answer();
    // REAPER's timer comes about 30 times a second, so several audio
    // blocks run between two ticks.
    for (int n = 0; n < blocksPerTick; ++n)
        block(*project.processor, liveTransport);
}

namespace
{
// A knob's display text whose parameter stands within the numbers'
// tolerance of a rounding edge of its display (its texts a millionth below
// and above differ) is shown as the text above the edge: a value and its
// restore a float rounding apart (0.8150000000000001 and 0.815) display on
// either side of it, and are alike all the same.
juce::var displayedOffTheEdge(const juce::var& document, ParamLinkManager& graph)
{
    if (const auto* nodes = document["nodes"].getArray())
        for (const auto& node : *nodes)
        {
            auto* data = node["data"].getDynamicObject();
            if (data == nullptr || !data->hasProperty("displayValue"))
                continue;
            const int index = graph.findBindingIndex(data->getProperty("paramId").toString());
            if (index < 0)
                continue;
            const auto* binding = graph.bindings.getUnchecked(index);
            const double value = binding->node != nullptr ? binding->node->read() : -1.0;
            if (value < 0.0)
                continue;
            const auto below = binding->formatValue(std::max(0.0, value - numberTolerance));
            const auto above = binding->formatValue(std::min(1.0, value + numberTolerance));
            const auto shown = data->getProperty("displayValue").toString();
            if (below != above && (shown == below || shown == above))
                data->setProperty("displayValue", above);
        }
    return document;
}
} // namespace

juce::var TruthWorld::documentOf(AudioPluginAudioProcessor& processor) const
{
    auto& extension = processor.getExtension();
    return displayedOffTheEdge(rounded(buildEditorState(exportInputsOf(extension)).document),
                               extension.paramLinkManager);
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

void TruthWorld::play(const PageEvent& event)
{
    names.beginPlay();
    rangesWidened = false;
    page->controllerLearned = false;
    placeBefore = placeOf(project.extension().undoManager);
    lastStep = UndoModel::Step::gesture;
    const auto tracksBefore = slotTracks();
    const auto payload = names.resolve(event.payload);
    if (event.name == "@GESTURE" || event.name == "KNOB_VALUE_TEXT_INPUT")
        lastGestured.emplace(payload["parentId"].toString(), "value");
    else if (event.name == "@LFO_GESTURE")
        lastGestured.emplace(payload["nodeId"].toString(), payload["prop"].toString());
    else if (event.name != "@SLIDER")
        lastGestured.reset();
    // A shortened sequence may name an id its instance never made: the page
    // could not send that, so the event is left out.
    if (juce::JSON::toString(payload, true).contains("\"missing-"))
    {
        lastGestured.reset();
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
    // A gesture: started, each change a tick apart, ended.
    const auto gesture = [&](const juce::var& start, const char* change)
    {
        send("PARAM_EDIT_STARTED", start);
        tick();
        juce::Array<juce::var> values;
        if (const auto* several = payload["vals"].getArray())
            values = *several;
        else
            values.add(payload["val"]);
        for (const auto& value : values)
        {
            auto changed = payload.clone();
            if (auto* o = changed.getDynamicObject())
            {
                o->removeProperty("vals");
                o->setProperty("val", value);
            }
            send(change, changed);
            tick();
        }
        send("PARAM_EDIT_ENDED", start);
    };
    if (event.name == "@UNDO" || event.name == "@REDO")
    {
        // The burst's keys, then those of the other key ("then") before the
        // next tick.
        lastStep = UndoModel::Step::undoRedo;
        const bool undoFirst = event.name == "@UNDO";
        for (int n = payload["times"]; n > 0; --n)
            send(undoFirst ? "REQUEST_UNDO" : "REQUEST_REDO", object({}));
        for (int n = payload["then"]; n > 0; --n)
            send(undoFirst ? "REQUEST_REDO" : "REQUEST_UNDO", object({}));
    }
    else if (event.name == "@MIDI")
    {
        const int status = payload.hasProperty("status") ? (int)payload["status"] : 0xB0;
        const auto channel = (std::uint8_t)(int)payload["channel"];
        const auto data = (std::uint8_t)(int)payload["cc"];
        const auto sliders = trackSliders(project.extension().project);
        project.sim.injectMidi(
            {(std::uint8_t)(status | channel), data, (std::uint8_t)(int)payload["value"]});
        // A note is let go at once: a held one would gate the live
        // instance's modulators and not the restore's.
        if (status == 0x90)
            project.sim.injectMidi({(std::uint8_t)(0x80 | channel), data, 0});
        // A carrier's slider that follows the message moved: what it drives
        // moves without undo, also beside a learn the message completes.
        lastStep = trackSliders(project.extension().project) != sliders
                       ? UndoModel::Step::midiFollowed
                       : UndoModel::Step::midi;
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
    else if (event.name == "@TOUCH" && !payload.hasProperty("track"))
        project.sim.touchParam(project.synth, 0, payload["param"]);
    else if (event.name == "@TOUCH")
    {
        auto* track = trackOf(payload["track"]);
        if (const int fx = fxOf(track, payload["fx"]); track != nullptr && fx >= 0)
            project.sim.touchParam(track, fx, payload["param"]);
    }
    else if (event.name == "@GESTURE")
        gesture(object({{"parentId", payload["parentId"]}, {"nodeType", payload["nodeType"]}}),
                "REACT_PARAM_CHANGED");
    else if (event.name == "@LFO_GESTURE")
        gesture(object({{"parentId", payload["nodeId"]}, {"nodeType", "lfo"}}), "LFO_PROP_CHANGED");
    else if (event.name == "@REOPEN")
    {
        lastStep = UndoModel::Step::reopened;
        reopen();
    }
    else if (event.name.startsWith("@"))
    {
        lastStep = UndoModel::Step::reaperEdit;
        reaperEdit(event.name, payload);
    }
    else
    {
        if (event.name == "REQUEST_UNDO" || event.name == "REQUEST_REDO")
            lastStep = UndoModel::Step::undoRedo;
        else if (event.name == "PASTE_NODES" || event.name == "LOAD_PATCH_DATA")
            lastStep = UndoModel::Step::patchLoad;
        else if (event.name == "KNOB_VALUE_TEXT_INPUT")
            lastStep = UndoModel::Step::typedValue;
        send(event.name, payload);
    }
    tick();
    tick();
    noteNewNames();

    slotsMadeAnew.clear();
    if (lastStep == UndoModel::Step::undoRedo)
        for (const auto& [slot, guid] : slotTracks())
            if (const auto was = tracksBefore.find(slot);
                was == tracksBefore.end() || was->second != guid)
                slotsMadeAnew.insert(slot);
}

std::map<juce::String, juce::String> TruthWorld::slotTracks() const
{
    std::map<juce::String, juce::String> tracks;
    auto* state = simreaper::State::active();
    if (state == nullptr)
        return tracks;
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    for (const auto& slot : project.processor->getExtension().rootTree.getChildWithName(IDs::Slots))
        if (const auto* track = state->track(findSlotTrack(slot)))
            tracks[symbol(slot[IDs::id].toString())] = simreaper::guidToString(track->guid);
    return tracks;
}

void TruthWorld::noteNewNames()
{
    names.noteNew(project.extension().rootTree);
    std::vector<juce::String> tracks, effects;
    if (auto* state = simreaper::State::active())
    {
        std::lock_guard<std::recursive_mutex> hold(state->mutex);
        for (const auto* track : liveTracks(state->project(project.extension().project)))
        {
            tracks.push_back(simreaper::guidToString(track->guid));
            for (const auto* fx : liveFx(track->fx))
                effects.push_back(simreaper::guidToString(fx->guid));
        }
    }
    names.noteNew("track", tracks);
    names.noteNew("fx", effects);
}

PageEvent TruthWorld::withTracksNamed(const PageEvent& event) const
{
    const auto payload = event.payload;
    if (!event.name.startsWith("@") || !payload.hasProperty("track") || payload["track"].isString())
        return event;
    auto* state = simreaper::State::active();
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    const auto tracks = liveTracks(state->current);
    const int index = payload["track"];
    if (index < 0 || index >= (int)tracks.size())
        return event;
    auto named = payload.clone();
    auto* object = named.getDynamicObject();
    object->setProperty("track",
                        symbol("track-" + simreaper::guidToString(tracks[(size_t)index]->guid)));
    if (payload.hasProperty("fx") && !payload["fx"].isString())
        if (const auto chain = liveFx(tracks[(size_t)index]->fx);
            (int)payload["fx"] >= 0 && (int)payload["fx"] < (int)chain.size())
            object->setProperty("fx", symbol("fx-" + simreaper::guidToString(
                                                         chain[(size_t)(int)payload["fx"]]->guid)));
    return {event.name, named};
}

void TruthWorld::reaperEdit(const juce::String& name, const juce::var& payload)
{
    MediaTrack* const track = trackOf(payload["track"]);
    const int fx = payload.hasProperty("fx") ? fxOf(track, payload["fx"]) : 0;
    if (name == "@TRACK_INSERT")
    {
        ReaperApi::InsertTrackAtIndex(payload["index"], true);
        auto text = payload["name"].toString().toStdString();
        ReaperApi::GetSetMediaTrackInfo_String(ReaperApi::GetTrack(nullptr, payload["index"]),
                                               "P_NAME", text.data(), true);
    }
    else if (track == nullptr || fx < 0)
        return;
    else if (name == "@TRACK_DELETE")
        ReaperApi::DeleteTrack(track);
    else if (name == "@TRACK_MOVE")
    {
        ReaperApi::SetOnlyTrackSelected(track);
        ReaperApi::ReorderSelectedTracks(payload["index"], 0);
    }
    else if (name == "@FX_ADD")
        ReaperApi::TrackFX_AddByName(track, payload["name"].toString().toRawUTF8(), false, -1);
    else if (name == "@FX_REMOVE")
        ReaperApi::TrackFX_Delete(track, fx);
    else if (name == "@FX_MOVE")
        project.sim.moveFx(track, fx, payload["index"]);
    else if (name == "@SLIDER")
    {
        // The user drags it: it becomes the last touched parameter.
        project.sim.touchParam(track, fx, payload["param"]);
        ReaperApi::TrackFX_SetParamNormalized(track, fx, payload["param"], payload["value"]);
        const int param = payload["param"];
        if (param == CarrierParam::midiCc || param == CarrierParam::midiChannel)
            for (const auto* carrier : project.extension().carriers)
                if (const auto at = carrier->resolve();
                    at.found && at.track == track && at.fxIndex == fx)
                    handSetControllers.insert(carrier->nodeId);
    }
    else if (name == "@AUTOMATION")
    {
        ReaperApi::SetTrackAutomationMode(track, payload["mode"]);
        for (const auto& slot : project.extension().rootTree.getChildWithName(IDs::Slots))
            if (findSlotTrack(slot) == track)
                handSetModes.insert(slot[IDs::id].toString());
    }
}

void TruthWorld::reopen()
{
    juce::MemoryBlock saved;
    project.processor->getStateInformation(saved);
    project.extension().pageUpdates.webView = nullptr;
    page.reset();
    // The carriers stay in the project as the instance goes.
    project.processor.reset();
    project.processor = std::make_unique<AudioPluginAudioProcessor>();
    project.processor->setIHostApplication(project.context.get());
    project.prepare(sampleRate, blockSize, &liveTransport);
    project.processor->setStateInformation(saved.getData(), (int)saved.getSize());
    attachPage();
    // Comments get new ids in a restore: symbols count anew, in tree order.
    names.countAnew();
}

namespace
{
// A knob's target as REAPER names what its writes reach: the track (GUID
// and name), the effect and parameter or the send, or where its indices
// lead instead of the track and effect it was set up for.
juce::String targetOf(const ModulationDestination& d)
{
    auto* state = simreaper::State::active();
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    const auto target = d.locate();
    juce::String text;
    const auto* track = state->track(target.track);
    if (track == nullptr)
        return "no track";
    text << "track " << simreaper::guidToString(track->guid) << " \"" << track->name << "\"";
    if (!target.trackStored)
        text << " (not the stored track)";
    const int kind = d.destKind.get();
    if (kind == DestinationKind::fxParameter)
    {
        const auto* take = state->take(target.take);
        const auto chain = liveFx(take != nullptr ? take->fx : track->fx);
        if (take != nullptr)
            text << " take \"" << take->name << "\"";
        if (target.fx < 0 || target.fx >= (int)chain.size())
            return text + " no fx " + juce::String(target.fx);
        const auto* fx = chain[(size_t)target.fx];
        text << " fx \"" << fx->displayName() << "\" " << simreaper::guidToString(fx->guid);
        if (!target.fxStored)
            text << " (not the stored fx)";
        if (target.param >= 0 && target.param < (int)fx->params.size())
            text << " param \"" << fx->params[(size_t)target.param].name << "\"";
        else
            text << " no param " << target.param;
    }
    else if (kind == DestinationKind::sendVolume || kind == DestinationKind::sendPan)
    {
        const int send = d.sendIndex.get();
        text << (kind == DestinationKind::sendVolume ? " send volume" : " send pan");
        if (send >= 0 && send < (int)track->sends.size() && track->sends[(size_t)send]->dest)
            text << " to \"" << track->sends[(size_t)send]->dest->name << "\"";
        else
            text << " no send " << send;
    }
    else
        text << (kind == DestinationKind::trackVolume ? " volume"
                 : kind == DestinationKind::trackPan  ? " pan"
                                                      : " kind " + juce::String(kind));
    return text;
}

// A curve point's coordinate as the product holds it: in single precision.
double asCurvePoint(double value)
{
    return (double)(float)value;
}

// The saved state as the user sees it, a line for each node with its
// properties in name order: without the indices that REAPER's own edits
// shift (a knob's track, effect, item, take and send), the GUIDs (a slot
// track is made anew when its slot comes back), the view (pan and zoom,
// kept without undo), where an LFO's playhead stands and a pending MIDI
// learn (the macro learning, or none: kept without undo, left out of the
// document as well), and the offset each link keeps in a stage: see
// stageOffsetsText. A curve point is compared in single precision, as the
// envelope reads it: the curve a link that went gave back is written from the
// envelope's floats, without undo, where the tree held it in the wider form
// it was made in.
void treeText(const juce::ValueTree& tree, juce::String& text, int depth)
{
    static const juce::StringArray shifting{
        "Track", "FX",   "Item", "Take",        "Sendidx",
        "Zoom",  "PanX", "PanY", "lfoPosition", "MidiLearnMacro"};
    juce::StringArray properties;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName(i).toString();
        if (!shifting.contains(name) && !name.containsIgnoreCase("guid") && name != "StageOffset")
            properties.add(name + "=" +
                           (isCurveAnchor(tree) && (name == "x" || name == "y" || name == "tension")
                                ? juce::String(asCurvePoint(tree[name]))
                                : tree[tree.getPropertyName(i)].toString()));
    }
    properties.sort(false);
    text << juce::String::repeatedString(" ", depth) << tree.getType().toString() << " "
         << properties.joinIntoString(" ") << "\n";
    for (const auto& child : tree)
        treeText(child, text, depth + 1);
}

// The offsets the links onto each envelope stage keep in it (in their
// entries, for a restore), summed for the stage, on the stages' grid of a
// millionth: the stage less them is the user's value. How the sum is shared
// between links that the clamp to 0..1 cut short hangs on the order they
// applied in (and the float step of a stage's rounding on which applied
// last); no stage, now or once a link goes, tells one share from another, as
// a link left takes up the room another leaves.
juce::String stageOffsetsText(const std::vector<PropertyLink>& links,
                              const std::function<juce::String(const juce::String&)>& symbolOf)
{
    std::map<juce::String, double> sums;
    for (const auto& link : links)
        if (envelopeStageOf(link.prop) >= 0 && link.linkEntry.hasProperty(IDs::StageOffset))
            sums[symbolOf(GraphTreeNames::idOf(link.targetProps.getParent())) + " " +
                 link.prop.toString()] += (double)link.linkEntry[IDs::StageOffset];
    juce::String text;
    for (const auto& [stage, sum] : sums)
        text << "stage offsets " << stage << " " << juce::String(std::round(sum * 1e6) / 1e6)
             << "\n";
    return text;
}

// REAPER's side without the carriers' GUIDs: a carrier made anew (its node
// back by an undo) has a new one. A carrier of a node in `carriers` (GUID
// by the node's symbol) is named by its node, "{carrier of @lfo0}".
juce::String withoutCarrierGuids(const juce::String& reaper,
                                 const std::map<juce::String, juce::String>& carriers)
{
    std::map<juce::String, juce::String> nodes;
    for (const auto& [node, guid] : carriers)
        nodes[guid] = node;
    juce::StringArray lines;
    for (auto line : linesOf(reaper))
    {
        if (line.trimStart().startsWith("fx \"JS: "))
        {
            const auto guid = "{" +
                              line.fromFirstOccurrenceOf("\" {", false, false)
                                  .upToFirstOccurrenceOf("}", false, false) +
                              "}";
            const auto node = nodes.find(guid);
            line = line.replace(guid, node != nodes.end() ? "{carrier of " + node->second + "}"
                                                          : juce::String("{carrier}"));
        }
        lines.add(line);
    }
    return lines.joinIntoString("\n");
}

// Without the lanes the instance does not make. It makes and shows the lane
// of a carrier's value slider only; a lane on a knob's effect, or on a
// carrier's other sliders (an envelope's stages, say), is REAPER's, recorded
// from the instance's writes in a writing mode while the transport runs (or
// made by the user in REAPER), and an undo in the instance does not take it
// back.
juce::String withoutRecordedLanes(const juce::String& reaper)
{
    juce::StringArray lines;
    bool carrier = false;
    for (const auto& line : linesOf(reaper))
    {
        const auto trimmed = line.trimStart();
        if (trimmed.startsWith("fx \""))
            carrier = trimmed.startsWith("fx \"JS: ");
        else if (trimmed.startsWith("envelope ") &&
                 !(carrier &&
                   trimmed.startsWith("envelope " + juce::String(CarrierParam::value) + " ")))
            continue;
        lines.add(line);
    }
    return lines.joinIntoString("\n");
}

// The curve points (an LFO's or envelope's, a link's copy of its source's,
// the morph snapshots') within the document, each coordinate in single
// precision.
void narrowCurvePoints(const juce::var& value, bool curve)
{
    static const juce::StringArray curveKeys{"anchors", "lfoAnchors", "morphSnapshots"};
    if (const auto* items = value.getArray())
        for (const auto& item : *items)
            narrowCurvePoints(item, curve);
    else if (auto* o = value.getDynamicObject())
    {
        if (curve)
            for (const char* key : {"x", "y", "tension"})
                if (o->hasProperty(key) && o->getProperty(key).isDouble())
                    o->setProperty(key, asCurvePoint(o->getProperty(key)));
        for (const auto& [name, child] : o->getProperties())
            narrowCurvePoints(child, curveKeys.contains(name.toString()));
    }
}

// The document without what follows REAPER's track list (a knob's track
// index and the text of its value, read through those indices) and the
// view, its curve points as the product holds them.
juce::var withoutShifting(const juce::var& document)
{
    const auto copy = document.clone();
    narrowCurvePoints(copy, false);
    if (auto* o = copy.getDynamicObject())
        o->removeProperty("viewport");
    if (const auto* slots = copy["slots"].getArray())
        for (const auto& slot : *slots)
            if (auto* o = slot.getDynamicObject())
                for (const char* key : {"zoom", "panX", "panY"})
                    o->removeProperty(key);
    return copy;
}
} // namespace

juce::String TruthWorld::carrierGuid(const juce::String& nodeId) const
{
    const auto* carrier = findCarrier(project.processor->getExtension().carriers, nodeId);
    const auto at = carrier != nullptr ? carrier->resolve() : CarrierLocation{};
    if (auto* state = simreaper::State::active(); state != nullptr && at.found)
    {
        std::lock_guard<std::recursive_mutex> hold(state->mutex);
        if (const auto* track = state->track(at.track))
            if (const auto chain = liveFx(track->fx); at.fxIndex < (int)chain.size())
                return simreaper::guidToString(chain[(size_t)at.fxIndex]->guid);
    }
    return {};
}

std::map<juce::String, TruthWorld::CarrierLanes> TruthWorld::carrierLanes() const
{
    std::map<juce::String, CarrierLanes> lanes;
    auto* state = simreaper::State::active();
    if (state == nullptr)
        return lanes;
    std::lock_guard<std::recursive_mutex> hold(state->mutex);
    for (const auto* carrier : project.processor->getExtension().carriers)
    {
        const auto at = carrier->resolve();
        const auto* track = at.found ? state->track(at.track) : nullptr;
        if (track == nullptr)
            continue;
        const auto chain = liveFx(track->fx);
        if (at.fxIndex >= (int)chain.size())
            continue;
        const auto* fx = chain[(size_t)at.fxIndex];
        auto& carrierLanes = lanes[carrier->nodeId];
        carrierLanes.guid = simreaper::guidToString(fx->guid);
        for (const auto& [param, envelope] : fx->envelopes)
            if (envelope->alive)
                carrierLanes.recorded[param] = envelope->recorded;
    }
    return lanes;
}

void TruthWorld::noteRecordedLanes()
{
    auto lanes = carrierLanes();
    for (const auto& [nodeId, carrier] : lanes)
    {
        const auto seen = lanesSeen.find(nodeId);
        const bool sameEffect = seen != lanesSeen.end() && seen->second.guid == carrier.guid;
        for (auto lane = recordedLanes.begin(); lane != recordedLanes.end();)
        {
            // Gone with its carrier's effect, or cleared.
            if (lane->first == nodeId && carrier.recorded.count(lane->second) == 0)
                lane = recordedLanes.erase(lane);
            else
                ++lane;
        }
        for (const auto& [param, recorded] : carrier.recorded)
            if (recorded)
                recordedLanes.insert({nodeId, param});
            else if (sameEffect && seen->second.recorded.count(param) != 0 &&
                     seen->second.recorded.at(param))
                recordedLanes.erase({nodeId, param}); // the instance asked for it
    }
    lanesSeen = std::move(lanes);
}

std::map<juce::String, juce::String> TruthWorld::carrierEffects() const
{
    std::map<juce::String, juce::String> effects;
    for (const auto* carrier : project.processor->getExtension().carriers)
        if (const auto guid = carrierGuid(carrier->nodeId); guid.isNotEmpty())
            effects[symbol(carrier->nodeId)] = guid;
    return effects;
}

// REAPER's side with the controller sliders of the carriers whose node is
// in `handSetControllers` shown as "-"; with `learnedOnly`, only of those
// whose node has a learned controller.
juce::String TruthWorld::withoutHandSetControllers(const juce::String& reaper,
                                                   bool learnedOnly) const
{
    auto lines = linesOf(reaper);
    for (const auto& nodeId : handSetControllers)
    {
        const auto* carrier = findCarrier(project.processor->getExtension().carriers, nodeId);
        if (learnedOnly && (carrier == nullptr || !(carrier->node.hasProperty(IDs::MidiCC) ||
                                                    carrier->node.hasProperty(IDs::MidiChannel))))
            continue;
        const auto guid = carrierGuid(nodeId);
        if (guid.isEmpty())
            continue;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(guid))
            {
                // The parameters follow the GUID: the value, then the two
                // controller sliders.
                const auto& line = lines[i];
                const auto head = line.upToFirstOccurrenceOf("} ", true, false);
                auto values = juce::StringArray::fromTokens(
                    line.fromFirstOccurrenceOf("} ", false, false), " ", "");
                for (const int param : {CarrierParam::midiCc, CarrierParam::midiChannel})
                    if (param < values.size())
                        values.set(param, "-");
                lines.set(i, head + values.joinIntoString(" "));
                // Their lanes, which REAPER wrote from those moves in a
                // writing mode, are REAPER's too.
                for (int lane = i + 1;
                     lane < lines.size() && lines[lane].trimStart().startsWith("envelope ");)
                {
                    const int param = lines[lane]
                                          .trimStart()
                                          .fromFirstOccurrenceOf(" ", false, false)
                                          .getIntValue();
                    if (param == CarrierParam::midiCc || param == CarrierParam::midiChannel)
                        lines.remove(lane);
                    else
                        ++lane;
                }
            }
    }
    return lines.joinIntoString("\n");
}

Snapshot TruthWorld::snapshot(const juce::String& engine, const juce::String& reaper,
                              const juce::var& document) const
{
    auto& extension = project.processor->getExtension();
    Snapshot parts;
    juce::StringArray modulators;
    for (const auto& line : linesOf(engine))
        if (line.startsWith("modulator "))
            modulators.add(line);
    parts["modulator"] = modulators.joinIntoString("\n");

    juce::StringArray targets;
    for (auto* binding : extension.paramLinkManager.bindings)
        if (binding->node != nullptr && binding->tree.getParent() == extension.paramsTree)
            targets.add(symbol(GraphTreeNames::idOf(binding->tree)) + " " +
                        targetOf(binding->node->destination) +
                        " base=" + number(binding->node->lastBase.get()));
    targets.sort(false);
    parts["target"] = targets.joinIntoString("\n");

    juce::String tree;
    treeText(extension.rootTree, tree, 0);
    parts["tree"] = tree + stageOffsetsText(extension.paramLinkManager.propertyLinks,
                                            [this](const juce::String& id) { return symbol(id); });
    // The lanes REAPER recorded on carriers, and the value lane shown on
    // the page where such a lane alone shows it.
    std::set<juce::String> recordedLines;
    auto shown = document.clone();
    for (const auto& [nodeId, param] : recordedLanes)
    {
        recordedLines.insert(symbol(nodeId) + " " + juce::String(param));
        if (const auto* nodes = shown["nodes"].getArray(); nodes != nullptr && param == 0)
            for (const auto& node : *nodes)
                if (auto* data = node["data"].getDynamicObject();
                    data != nullptr && node["id"].toString() == nodeId)
                    data->setProperty("automationLaneVisible", false);
    }
    parts["document"] = editorStateJson(withoutShifting(shown));

    // A slot track made anew has a new GUID: named by its slot. The GUIDs
    // go apart, for the undo model to tell which tracks went since.
    const auto carriers = carrierEffects();
    juce::StringArray kept;
    juce::String carrierNode;
    for (const auto& line : linesOf(withoutRecordedLanes(withoutCarrierGuids(
             withStagesAsAttached(withoutHandSetControllers(reaper), extension), carriers))))
    {
        const auto trimmed = line.trimStart();
        if (!trimmed.startsWith("envelope "))
            carrierNode = line.fromFirstOccurrenceOf(" {carrier of ", false, false)
                              .upToFirstOccurrenceOf("}", false, false);
        else if (carrierNode.isNotEmpty() &&
                 recordedLines.count(carrierNode + " " +
                                     trimmed.fromFirstOccurrenceOf(" ", false, false)
                                         .upToFirstOccurrenceOf(" ", false, false)) != 0)
            continue;
        kept.add(line);
    }
    auto text = kept.joinIntoString("\n");
    juce::String slotTracks;
    for (const auto& slot : extension.rootTree.getChildWithName(IDs::Slots))
        if (auto* state = simreaper::State::active())
        {
            std::lock_guard<std::recursive_mutex> hold(state->mutex);
            if (const auto* track = state->track(findSlotTrack(slot)))
            {
                const auto guid = simreaper::guidToString(track->guid);
                const auto name = symbol(slot[IDs::id].toString());
                text = text.replace(guid, "slot track of " + name);
                slotTracks << name << " " << guid << "\n";
            }
        }
    // A slot track's automation mode set in REAPER: an undo or redo of an
    // automation mode change puts every slot's mode from the tree back on
    // its track, so what REAPER was given is not held.
    auto lines = linesOf(text);
    for (int i = 0; i < lines.size(); ++i)
        for (const auto& slot : handSetModes)
            if (lines[i].startsWith("track ") &&
                lines[i].contains("slot track of " + symbol(slot) + " "))
            {
                const auto mode = lines[i]
                                      .fromFirstOccurrenceOf(" I_AUTOMODE=", false, false)
                                      .upToFirstOccurrenceOf(" ", false, false);
                lines.set(i, lines[i].replace(" I_AUTOMODE=" + mode + " ", " I_AUTOMODE=- "));
            }
    parts["reaper"] = lines.joinIntoString("\n");
    parts[UndoModel::slotTracksPart] = slotTracks;
    juce::String carrierGuids;
    for (const auto& [node, guid] : carriers)
        carrierGuids << node << " " << guid << "\n";
    parts[UndoModel::carriersPart] = carrierGuids;
    return parts;
}

std::set<juce::String> TruthWorld::writtenWithoutUndo() const
{
    std::set<juce::String> parts;
    if (rangesWidened)
        parts.insert({"tree", "document"});
    // A controller learned onto a stage or a morph is written into its
    // carrier alone, also in a step whose other writes join the undo step
    // still open (the page's echo of an envelope's curve).
    if (page->controllerLearned)
        parts.insert("reaper");
    return parts;
}

juce::String TruthWorld::compareWithRestore(bool withRestore)
{
    auto& live = *project.processor;
    auto* liveProject = project.extension().project;

    // What follows time is not saved: where each LFO and envelope stands
    // (and so what it drives) is put back to where a new one starts for the
    // comparison, and comes back after it.
    std::map<juce::String, TimePlace> places;
    for (auto* node : project.extension().modulatorNodes)
        if (node->state != nullptr)
        {
            places[node->id] = timePlaceOf(*node->state);
            rewind(*node->state);
        }
    liveTransport.playing = false;
    project.sim.setPlayState(0);
    // In mapping mode the tick publishes no positions, so the links from
    // LFOs and envelopes onto settings go on reading the ones published
    // before it; a restore ends mapping mode, and its ticks publish them.
    // Here a tick publishes them as it does outside mapping mode (they stay
    // as published until mapping mode ends).
    auto& extension = project.extension();
    const bool mapping = extension.parameterCapture.isMapping();
    const auto comparisonTick = [&]
    {
        if (mapping)
            publishLfoPositions(extension.modulatorNodes, extension.macrosTree,
                                extension.pageUpdates);
        tick();
    };
    comparisonTick();
    // What they drive is written anew once they stand there, as a restore
    // writes it: a total the rewind moved by less than the write threshold
    // would keep the value written before it.
    for (auto* node : project.extension().paramLinkManager.nodes)
        if (node->linkCount > 0)
            node->lastWritten = ModulationNode::notYet;
    // So is the rate a link gives an LFO: one the rewind moved by less than
    // the threshold of a link's apply kept the rate applied before it. And so
    // is the stage a link drives, which kept the offset from where its source
    // stood before (-1, which no stage holds, has the link apply; the
    // applyAgain mark would keep the stage as it stands).
    for (auto& link : project.extension().paramLinkManager.propertyLinks)
        if (link.prop == IDs::freeRate)
            link.lastApplied = PropertyLink::applyAgain;
        else if (envelopeStageOf(link.prop) >= 0)
            link.lastApplied = -1.0;
    comparisonTick();
    // A carrier's stage slider follows its stage on the tick after a link
    // moved it. Two links onto one stage may take a tick more to settle from
    // the rewind: each sees the other's offset from before it, and one that
    // its total then keeps within the threshold waits for the next tick.
    for (int more = 0; more < 3 && !project.extension().paramLinkManager.envStageUpdates.empty();
         ++more)
        comparisonTick();
    const auto engine = engineSide(live.getExtension());
    const auto reaper = reaperSide(liveProject);
    const auto document = withoutPendingModes(documentOf(live));
    // A controller slider moved in REAPER on the carrier of a node with a
    // learned controller: the tree holds the controller and a restore writes
    // it there, so both sides show those sliders as "-".
    const auto liveText = withRestore
                              ? engine +
                                    withStagesAsAttached(withoutHandSetControllers(reaper, true),
                                                         live.getExtension()) +
                                    editorStateJson(document) + "\n"
                              : juce::String();
    noteRecordedLanes();
    const auto now = options.undoModel ? snapshot(engine, reaper, document) : Snapshot{};

    auto* copy = copyOf(liveProject);
    juce::String freshEngine, freshReaper, freshDocument;
    if (!withRestore)
    {
        // The live instance's timer runs as often as beside a restore, with
        // the copy current as then.
        for (int i = 0; i < 4; ++i)
            project.sim.fireTimer();
    }
    else
    {
        juce::MemoryBlock saved;
        live.getStateInformation(saved);
        const KeptCarrierScripts keptScripts(liveProject);
        // REAPER hosts the restore on the copy's host track.
        vst3host::ReaperServices services = project.services;
        services.getParent = [this](vst3host::uint32 what)
        { return project.sim.hostedFxParent(copiedHostedId, what); };
        vst3host::HostContext context(&services);
        auto fresh = std::make_unique<AudioPluginAudioProcessor>();
        fresh->setIHostApplication(&context);
        fresh->setRateAndBufferSizeDetails(sampleRate, blockSize);
        fresh->prepareToPlay(sampleRate, blockSize);
        fresh->setPlayHead(&stoppedTransport);
        fresh->setStateInformation(saved.getData(), (int)saved.getSize());
        for (int i = 0; i < 4; ++i)
        {
            project.sim.fireTimer();
            block(*fresh, stoppedTransport);
        }
        freshEngine = engineSide(fresh->getExtension());
        freshReaper = reaperSide(copy);
        freshDocument = editorStateJson(withoutPendingModes(documentOf(*fresh)));
    }
    closeTab(copy, liveProject);
    const auto freshText =
        freshEngine + withoutHandSetControllers(freshReaper, true) + freshDocument + "\n";

    for (auto* node : project.extension().modulatorNodes)
        if (const auto place = places.find(node->id);
            node->state != nullptr && place != places.end())
            putBack(*node->state, place->second);
    liveTransport.playing = playing;
    project.sim.setPlayState(playing ? 1 : 0);

    auto report = !withRestore || liveText == freshText
                      ? juce::String()
                      : differingLines(liveText, freshText, "live:  ", "fresh: ", 6);
    if (options.undoModel)
        report << undoModel.after(lastStep, placeBefore, placeOf(project.extension().undoManager),
                                  now, slotsMadeAnew, writtenWithoutUndo());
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

std::optional<Failure> replay(const Sequence& sequence, const WorldMaker& make,
                              std::size_t restoreFrom)
{
    const auto world = make();
    for (size_t i = 0; i < sequence.size(); ++i)
    {
        world->play(sequence[i]);
        if (auto report = world->check(i >= restoreFrom); report.isNotEmpty())
            return Failure{i, report};
    }
    return std::nullopt;
}

WorldMaker worldOf(WorldOptions options)
{
    return [options]() -> std::unique_ptr<ReplayedWorld>
    { return std::make_unique<TruthWorld>(options); };
}

Sequence withTracksNamed(const Sequence& sequence, WorldOptions options)
{
    TruthWorld world(options);
    Sequence named;
    for (const auto& event : sequence)
    {
        named.push_back(world.withTracksNamed(event));
        world.play(named.back());
        world.check(false);
    }
    return named;
}

std::optional<Failure> replay(const Sequence& sequence, WorldOptions options,
                              std::size_t restoreFrom)
{
    return replay(sequence, worldOf(options), restoreFrom);
}

} // namespace truth
