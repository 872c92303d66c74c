/*
 * Builds new macro, LFO and envelope nodes and adds them to the tree's Macros group. Each node is
 * completed while detached, with no undo manager, and only the final append is undoable, so a
 * single undo action carries the finished node. LFOs and envelopes draw on one number series and
 * differ in their label, size and Props child.
 */
#include "graph/SourceNodes.h"

#include "extension/slots/SlotTree.h"
#include "graph/NodeSettings.h"
#include "plugin/shared/Identifiers.h"

namespace
{
const juce::Identifier idProperty{"id"};
const juce::Identifier widthProperty{"Width"};
const juce::Identifier heightProperty{"Height"};

constexpr int envelopeWidth = 574;
constexpr int envelopeHeight = 222;

// Here x runs from 0 to 1 along the curve, and y from 0 at the bottom to 1 at the top.
struct Point
{
    double x, y, tension;
};

// An LFO's first curve: a smooth wave through the middle, top and bottom.
constexpr Point lfoCurve[] = {
    {0.0, 0.5, 0.62}, {0.25, 1.0, 0.38}, {0.5, 0.5, 0.62}, {0.75, 0.0, 0.38}, {1.0, 0.5, 0.62},
};

// The points of the envelope's first stages: delay 0, attack and hold
// 0.15, decay 0.25 to a sustain of 0.6, release 0.45.
constexpr Point envelopeCurve[] = {
    {0.0, 0.0, 0.5}, {0.15, 1.0, 0.5}, {0.3, 1.0, 0.5}, {0.55, 0.6, 0.5}, {1.0, 0.0, 0.5},
};

// The running envelope keeps its stage lengths in single precision; the
// tree holds them as that value widened, as the envelope reads them back.
double stageLength(float seconds)
{
    // 0.15f widened is about 0.150000006, not the double 0.15, so a plain double literal would
    // differ from what the envelope reads back.
    return static_cast<double>(seconds);
}

// Takes the lowest free number, so gaps are filled: with Macro1 and Macro3 present the result is
// Macro2. An invalid group has no children and gives number 1.
juce::Identifier numberedType(const juce::ValueTree& macros, const juce::String& kind)
{
    int number = 1;
    while (macros.getChildWithName(kind + juce::String(number)).isValid())
        ++number;
    return kind + juce::String(number);
}

// The type must start with the kind, as numberedType builds it: "LFO12" with kind "LFO" gives
// "12".
juce::String numberOf(const juce::Identifier& type, const juce::String& kind)
{
    return type.toString().substring(kind.length());
}

// A number can come back after its node is removed, but the random part gives each node an id of
// its own.
juce::String newNodeId(const juce::String& prefix)
{
    return prefix + juce::Uuid().toString();
}

// Stores the coordinates as given, without rounding them to the grid.
void setPosition(juce::ValueTree& node, int x, int y)
{
    node.setProperty(IDs::X, x, nullptr);
    node.setProperty(IDs::Y, y, nullptr);
}

// Both values are read once, when the node is made: the theme from the selected slot in the root,
// the arcs from the setting for new nodes.
void setThemeAndArcs(juce::ValueTree& node, const juce::ValueTree& root)
{
    node.setProperty(IDs::theme, slot_tree::selectedSlotTheme(root), nullptr);
    node.setProperty(IDs::showModArcs, newNodesShowModArcs(), nullptr);
}

// The array's size is deduced, so a curve can gain points without a count to update. The index
// becomes part of each child's type, running from 0 to 4 for the five-point curves above.
template <size_t count> void appendCurve(juce::ValueTree& props, const Point (&points)[count])
{
    for (size_t i = 0; i < count; ++i)
    {
        juce::ValueTree anchor{IDs::Anchor.toString() + juce::String((int)i)};
        anchor.setProperty("x", points[i].x, nullptr);
        anchor.setProperty("y", points[i].y, nullptr);
        anchor.setProperty("tension", points[i].tension, nullptr);
        props.appendChild(anchor, nullptr);
    }
}

juce::ValueTree lfoProps()
{
    juce::ValueTree props{IDs::Props};
    props.setProperty(IDs::rate, "Bar", nullptr);
    props.setProperty(IDs::mode, "FREE", nullptr);
    props.setProperty(IDs::snap, false, nullptr);
    props.setProperty(IDs::drawMode, "GATE", nullptr);
    props.setProperty(IDs::gridX, "4", nullptr);
    props.setProperty(IDs::gridY, "4", nullptr);
    props.setProperty(IDs::freeRate, 0.25, nullptr);
    props.setProperty(IDs::morphValue, 0.5, nullptr);
    props.setProperty(IDs::triggerGate, 0, nullptr);
    props.setProperty(IDs::triggerRetrig, 0, nullptr);
    props.setProperty(IDs::triggerPlay, 1, nullptr);
    props.setProperty(IDs::oneshot, 0, nullptr);
    props.setProperty(IDs::showAnchors, 1, nullptr);
    props.setProperty(IDs::randomY, 0, nullptr);
    appendCurve(props, lfoCurve);
    return props;
}

// The stage lengths and envelopeCurve describe one shape and must change together. The anchors
// stand at the running sums: 0.15, then 0.15 + 0.15 = 0.3, then 0.3 + 0.25 = 0.55, then 0.55 +
// 0.45 = 1.0. The sustain of 0.6 is the height of the fourth anchor.
juce::ValueTree envelopeProps()
{
    juce::ValueTree props{IDs::Props};
    props.setProperty(IDs::snap, false, nullptr);
    props.setProperty(IDs::showAnchors, 1, nullptr);
    // The node's type and id prefix are those of an LFO, and lfoProps sets no such property, so
    // this is what marks the Props as an envelope's.
    props.setProperty(IDs::nodeMode, "ENV", nullptr);
    props.setProperty(IDs::envDelay, 0.0, nullptr);
    props.setProperty(IDs::envAttack, stageLength(0.15f), nullptr);
    props.setProperty(IDs::envHold, stageLength(0.15f), nullptr);
    // 0.25 is exact in single precision, as is the 0.0 of the delay, so neither needs stageLength.
    props.setProperty(IDs::envDecay, 0.25, nullptr);
    props.setProperty(IDs::envSustain, stageLength(0.6f), nullptr);
    props.setProperty(IDs::envRelease, stageLength(0.45f), nullptr);
    appendCurve(props, envelopeCurve);
    return props;
}

void append(const juce::ValueTree& macros, const juce::ValueTree& node,
            juce::UndoManager& undoManager)
{
    // A ValueTree is a handle to shared data, so the copy changes the same group; it is made
    // because appendChild cannot be called on a const tree. With an invalid group the new node is
    // dropped.
    if (macros.isValid())
        juce::ValueTree(macros).appendChild(node, &undoManager);
}
} // namespace

// Begins no transaction of its own, unlike the two functions below, so the append joins the one
// that is current in the undo manager.
void requestAddMacro(const juce::ValueTree& root, juce::UndoManager& undoManager, int x, int y)
{
    const auto macros = root.getChildWithName(IDs::Macros);
    const auto type = numberedType(macros, "Macro");
    juce::ValueTree macro{type};
    macro.setProperty(IDs::Value, 0.5, nullptr);
    macro.setProperty(IDs::Text, "Macro " + numberOf(type, "Macro"), nullptr);
    macro.setProperty(IDs::Color, "FFFFFFFF", nullptr);
    setPosition(macro, x, y);
    macro.setProperty(idProperty, newNodeId("macro-"), nullptr);
    setThemeAndArcs(macro, root);
    append(macros, macro, undoManager);
}

void requestAddLfo(const juce::ValueTree& root, juce::UndoManager& undoManager, int x, int y)
{
    const auto macros = root.getChildWithName(IDs::Macros);
    const auto type = numberedType(macros, "LFO");
    juce::ValueTree lfo{type};
    lfo.setProperty(IDs::Value, 0.5, nullptr);
    lfo.setProperty(IDs::Text, "LFO " + numberOf(type, "LFO"), nullptr);
    setPosition(lfo, x, y);
    lfo.setProperty(idProperty, newNodeId("lfo-"), nullptr);
    lfo.appendChild(lfoProps(), nullptr);
    setThemeAndArcs(lfo, root);
    // The steps above bypass the undo manager, so the new transaction starts with the append
    // alone.
    undoManager.beginNewTransaction("Add LFO");
    append(macros, lfo, undoManager);
}

void requestAddEnv(const juce::ValueTree& root, juce::UndoManager& undoManager, int x, int y)
{
    const auto macros = root.getChildWithName(IDs::Macros);
    // Envelopes are numbered together with LFOs: when LFO1 exists, the new envelope has type LFO2
    // and the label "ENV 2".
    const auto type = numberedType(macros, "LFO");
    juce::ValueTree envelope{type};
    envelope.setProperty(IDs::Value, 0.5, nullptr);
    envelope.setProperty(IDs::Text, "ENV " + numberOf(type, "LFO"), nullptr);
    setPosition(envelope, x, y);
    envelope.setProperty(widthProperty, envelopeWidth, nullptr);
    envelope.setProperty(heightProperty, envelopeHeight, nullptr);
    envelope.setProperty(idProperty, newNodeId("lfo-"), nullptr);
    envelope.appendChild(envelopeProps(), nullptr);
    setThemeAndArcs(envelope, root);
    undoManager.beginNewTransaction("Add ENV");
    append(macros, envelope, undoManager);
}
