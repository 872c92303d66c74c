#include "handlers/events/LfoPropEdit.h"

#include "extension/instance/Extension.h"
#include "modulation/carriers/CarrierSliders.h"
#include "modulation/modulators/ModulatorNode.h"
#include "modulation/modulators/ModulatorProps.h"
#include "modulation/undo/StageLinkUndo.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/NumberProperties.h"
#include "extension/pagemessages/EnvelopeAnchorsMessage.h"
#include "extension/pagemessages/LfoPropMessages.h"

#include <array>

namespace
{
// How a setting reaches the tree and what the page hears back.
enum class Kind
{
    text,      // Props[prop] := val as text
    flag,      // Props[prop] := val as a truth value
    narrowed,  // Props[prop] := val narrowed to single precision, as a double
    noteRange, // both trigger notes, limited to a valid range
    envStage,  // Props[prop] := val as text; the modulator limits the stage
    label,     // the node's Text and Props' "label"
    unlisted   // Props[prop] := val as text; nothing else happens
};

int envStageOf(const juce::String& prop)
{
    for (size_t k = 0; k < IDs::envStages.size(); ++k)
        if (prop == IDs::envStages[k]->toString())
            return (int)k;
    return -1;
}

Kind kindOf(const juce::String& prop)
{
    static const juce::StringArray texts{"rate",  "mode",  "snap",        "drawMode",
                                         "gridX", "gridY", "triggerType", "envTimeUnit"};
    static const juce::StringArray flags{"triggerPlay", "triggerRetrig", "triggerGate",
                                         "showAnchors", "randomY",       "oneshot"};
    static const juce::StringArray narrowed{"freeRate", "triggerSidechainThreshold", "envLength",
                                            "morphValue"};
    if (texts.contains(prop))
        return Kind::text;
    if (flags.contains(prop))
        return Kind::flag;
    if (narrowed.contains(prop))
        return Kind::narrowed;
    if (prop == "triggerMidiNoteLow" || prop == "triggerMidiNoteHigh")
        return Kind::noteRange;
    if (envStageOf(prop) >= 0)
        return Kind::envStage;
    if (prop == "label")
        return Kind::label;
    return Kind::unlisted;
}

// The editor's switches, choices, grid sizes and trigger notes, and the
// label: each is one click or one entry, sent without touch events, and is an
// undo step of its own. A gesture's writes (the free rate, the morph, a
// stage) come between touch events instead, and make one step per drag.
bool isStepOfItsOwn(const juce::String& prop)
{
    static const juce::StringArray props{"mode",
                                         "rate",
                                         "oneshot",
                                         "triggerPlay",
                                         "triggerRetrig",
                                         "triggerGate",
                                         "snap",
                                         "drawMode",
                                         "gridX",
                                         "gridY",
                                         "randomY",
                                         "showAnchors",
                                         "triggerMidiNoteLow",
                                         "triggerMidiNoteHigh",
                                         "label"};
    return props.contains(prop);
}

// The live modulator of the edit: ids compared ignoring case.
ModulatorNode* findModulator(const juce::OwnedArray<ModulatorNode>& nodes, const juce::String& id)
{
    for (auto* node : nodes)
        if (node->id.equalsIgnoreCase(id))
            return node;
    return nullptr;
}

float asSingle(const juce::var& val)
{
    return (float)(double)val;
}

// The modulator's side of the edit.
void applyToModulator(ModulatorNode& modulator, const juce::String& prop, const juce::var& val,
                      const juce::ValueTree& props)
{
    if (prop == "rate")
        modulator.setSyncDivision(val.toString());
    else if (prop == "mode")
        modulator.setModeText(val.toString());
    else if (prop == "freeRate")
    {
        const double v = asSingle(val);
        if (modulator.synced && modulator.state != nullptr)
            modulator.setSyncedRateFromControl(v, props.getProperty(IDs::rate, "Bar").toString());
        else
            modulator.setFreeRate(v);
    }
    else if (prop == "triggerType")
    {
        modulator.triggerType = val.toString();
        modulator.pushTriggerSettings();
    }
    else if (prop == "triggerPlay" || prop == "triggerRetrig" || prop == "triggerGate")
    {
        auto& flag = prop == "triggerPlay"     ? modulator.triggerPlay
                     : prop == "triggerRetrig" ? modulator.triggerRetrig
                                               : modulator.triggerGate;
        flag = (bool)val;
        modulator.pushTriggerSettings();
    }
    else if (prop == "showAnchors")
        modulator.setAnchorsShown((bool)val);
    else if (prop == "triggerSidechainThreshold")
        modulator.sidechainThreshold = asSingle(val);
    else if (prop == "envTimeUnit")
        modulator.envTimeUnit = val.toString();
    else if (prop == "envLength")
    {
        modulator.envLength = asSingle(val);
        if (modulator.isEnvelope)
            modulator.pushTriggerSettings();
    }
    else if (prop == "oneshot")
        modulator.setOneshot((bool)val);
    else if (prop == "morphValue")
        modulator.setMorphValue(asSingle(val));
    else if (const int stage = envStageOf(prop); stage >= 0)
        modulator.applyEnvelopeStage(stage, asSingle(val));
}

// Stores the trigger note range after the edit: through the modulator when
// there is one (which also writes it into Props), otherwise into Props alone.
void storeNoteRange(ModulatorNode* modulator, juce::ValueTree props, const juce::String& prop,
                    int note, juce::UndoManager& undoManager)
{
    const juce::String which = prop == "triggerMidiNoteLow" ? "low" : "high";
    if (modulator != nullptr)
    {
        modulator->setTriggerNoteRange(which, note, &undoManager);
        return;
    }
    const TriggerNoteRange before{(int)props.getProperty(IDs::triggerMidiNoteLow, 0),
                                  (int)props.getProperty(IDs::triggerMidiNoteHigh, 127)};
    const auto range = movedTriggerNoteRange(before, which, note);
    props.setProperty(IDs::triggerMidiNoteLow, range.low, &undoManager);
    props.setProperty(IDs::triggerMidiNoteHigh, range.high, &undoManager);
}

// The settings kept as numbers take only finite ones.
bool numbersAreUsable(EventContext& context, const juce::var& payload, Kind kind)
{
    if (kind == Kind::narrowed || kind == Kind::envStage)
        return numbersAreFinite(context, payload, {"val"}, NumberPrecision::single);
    if (kind == Kind::noteRange)
        return numbersAreFinite(context, payload, {"val"});
    return true;
}

void openUndoStep(EventContext& context, const juce::String& prop)
{
    // A step of its own also ends the step before it for the value edits
    // that come without touch events (a range dragged in the modulation
    // table): the next one opens a step again, instead of joining this one.
    if (isStepOfItsOwn(prop))
    {
        context.beginNamedTransaction("Lfo Change");
        context.startNewTransactionOnNextChange = true;
    }
    else
        beginGestureWrite(context, "Lfo Change");
}

// The node an edit names: its live modulator (when made), its id as the
// modulator spells it, its tree and its Props (either may be invalid).
struct EditedNode
{
    ModulatorNode* modulator = nullptr;
    juce::String id;
    juce::ValueTree node;
    juce::ValueTree props;
};

EditedNode findEditedNode(EventContext& context, const juce::String& nodeId)
{
    EditedNode edited;
    edited.modulator = findModulator(context.modulatorNodes, nodeId);
    edited.id = edited.modulator != nullptr ? edited.modulator->id : nodeId;
    edited.node = context.findMacro(edited.id);
    edited.props = edited.node.getChildWithName(IDs::Props);
    return edited;
}

// The tree's side of the edit, in the open step.
void storeSetting(EventContext& context, const EditedNode& edited, Kind kind,
                  const juce::String& prop, const juce::var& val, const juce::var& payload)
{
    auto* undo = &context.undoManager;
    auto props = edited.props;

    // Props take every setting under its own name; a name that cannot be an
    // XML attribute would leave a state that no longer loads, so it is not
    // stored.
    if (props.isValid() && kind != Kind::noteRange && juce::XmlElement::isValidXmlName(prop))
    {
        const juce::Identifier key(prop);
        const auto stagesBefore = StageLinkUndo::stageValuesOf(props);
        if (kind == Kind::flag)
            props.setProperty(key, (bool)val, undo);
        else if (kind == Kind::narrowed)
            props.setProperty(key, (double)asSingle(val), undo);
        else if (isNumberProperty(key))
            props.setProperty(key, keptNumber(val.toString()), undo);
        else
            props.setProperty(key, val.toString(), undo);
        // The links' offsets in the stage as it was go into the same step.
        if (kind == Kind::envStage)
            context.extension.paramLinkManager.stageLinks.stagesSetInStep(props, stagesBefore);
    }
    if (auto node = edited.node; kind == Kind::label && node.isValid())
        node.setProperty(IDs::Text, val, undo);

    if (kind == Kind::noteRange && (edited.modulator != nullptr || props.isValid()))
        storeNoteRange(edited.modulator, props, prop, readInt(payload, "val"), context.undoManager);
}

// The running modulator's side of the edit, so the next audio block runs
// with it.
void applyToRunningModulator(EventContext& context, const EditedNode& edited, Kind kind,
                             const juce::String& prop, const juce::var& val)
{
    auto& modulator = *edited.modulator;
    applyToModulator(modulator, prop, val, edited.props);
    // A stage moves the curve: its points and the six stage values as the
    // modulator holds them (limited, in single precision) go into the
    // tree in the edit's own step, so that its undo gives back both, as
    // the page's echo of the curve writes them. A page that does not show
    // the envelope sends no echo, a restore reads the stages from the
    // points, and a node made anew from the tree writes its stage values
    // as it holds them.
    if (kind == Kind::envStage && edited.props.isValid())
    {
        writeAnchorPoints(edited.props, modulator.anchors, &context.undoManager);
        modulator.writeEnvelopeProps(&context.undoManager);
    }
    // The running LFO now follows the edited speed unmodulated: a rate
    // link puts its offset back on the next tick, even where the value
    // it picks is the one it picked before (a division of another row in
    // the same column, or a rate held at either end of its range).
    if (prop == "rate" || prop == "freeRate")
        context.extension.paramLinkManager.applyPropertyLinksAgain(modulator.id);
}

// What the page hears back: the rebuilt points for an envelope stage, the
// range for a trigger note (which the carrier takes too), the edit itself
// for the other known settings.
void answerPage(EventContext& context, const EditedNode& edited, Kind kind,
                const juce::var& payload)
{
    switch (kind)
    {
    case Kind::label:
    case Kind::unlisted:
        return;
    case Kind::envStage:
        if (edited.modulator != nullptr)
            context.runInPage(envAnchorsScript(edited.id, edited.modulator->anchors));
        return;
    case Kind::noteRange:
    {
        // Without Props there is no range to tell the carrier or the page.
        if (!edited.props.isValid())
            return;
        const TriggerNoteRange noteRange{
            (int)edited.props.getProperty(IDs::triggerMidiNoteLow, 0),
            (int)edited.props.getProperty(IDs::triggerMidiNoteHigh, 0)};
        setJsfxNoteRange(context.extension.carriers, edited.id, noteRange.low, noteRange.high);
        context.runInPage(midiNoteRangeUpdatedScript(edited.id, noteRange.low, noteRange.high));
        return;
    }
    case Kind::text:
    case Kind::flag:
    case Kind::narrowed:
        context.runInPage(lfoPropEchoScript(payload));
        return;
    }
}
} // namespace

void lfoPropChanged(EventContext& context, const juce::var& payload)
{
    const auto prop = readText(payload, "prop");
    const auto& val = readValue(payload, "val");
    const auto kind = kindOf(prop);
    if (!numbersAreUsable(context, payload, kind))
        return;
    openUndoStep(context, prop);
    const auto edited = findEditedNode(context, readText(payload, "nodeId"));
    if (edited.modulator == nullptr && !edited.node.isValid())
        return;
    storeSetting(context, edited, kind, prop, val, payload);
    if (edited.modulator != nullptr)
        applyToRunningModulator(context, edited, kind, prop, val);
    answerPage(context, edited, kind, payload);
}
