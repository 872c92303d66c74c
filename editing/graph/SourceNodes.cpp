#include "editing/graph/SourceNodes.h"
#include "modulation/undo/OutsideEdits.h"

#include "extension/slots/SlotTree.h"
#include "editing/graph/NodeSettings.h"
#include "foundation/shared/Identifiers.h"

namespace
{

constexpr int envelopeWidth = 574;
constexpr int envelopeHeight = 222;

struct Point
{
    double x, y, tension;
};

// An LFO's first curve: a smooth wave through the middle, top and bottom.
constexpr Point lfoCurve[] = {
    {0.0, 0.5, 0.62}, {0.25, 1.0, 0.38}, {0.5, 0.5, 0.62}, {0.75, 0.0, 0.38}, {1.0, 0.5, 0.62},
};

// The points of the envelope's first stages (delay 0, attack and hold 0.15,
// decay 0.25 to a sustain of 0.6, release 0.45), stored exactly; the running
// envelope reads them in single precision.
constexpr Point envelopeCurve[] = {
    {0.0, 0.0, 0.5}, {0.15, 1.0, 0.5}, {0.3, 1.0, 0.5}, {0.55, 0.6, 0.5}, {1.0, 0.0, 0.5},
};

// The running envelope keeps its stage lengths in single precision; the
// tree holds them as that value widened, as the envelope reads them back.
double stageLength(float seconds)
{
    return static_cast<double>(seconds);
}

// A source node typed kind + N, N the smallest number from 1 up that no
// child of "Macros" carries, with its "Value" and its "Text" (label + N).
juce::ValueTree newSource(const juce::ValueTree& macros, const juce::String& kind,
                          const juce::String& label)
{
    int number = 1;
    while (macros.getChildWithName(kind + juce::String(number)).isValid())
        ++number;
    juce::ValueTree node{kind + juce::String(number)};
    node.setProperty(IDs::Value, 0.5, nullptr);
    node.setProperty(IDs::Text, label + juce::String(number), nullptr);
    return node;
}

void setPosition(juce::ValueTree& node, int x, int y)
{
    node.setProperty(IDs::X, x, nullptr);
    node.setProperty(IDs::Y, y, nullptr);
}

// A fresh id, the selected slot's theme and the arcs as the user wants them.
void setIdentity(juce::ValueTree& node, const juce::String& idPrefix, const juce::ValueTree& root)
{
    node.setProperty(IDs::id, idPrefix + juce::Uuid().toString(), nullptr);
    node.setProperty(IDs::theme, slot_tree::selectedSlotTheme(root), nullptr);
    node.setProperty(IDs::showModArcs, newNodesShowModArcs(), nullptr);
}

template <typename Points> void appendCurve(juce::ValueTree& props, const Points& points)
{
    int i = 0;
    for (const auto& point : points)
    {
        juce::ValueTree anchor{IDs::Anchor.toString() + juce::String(i++)};
        anchor.setProperty("x", (double)point.x, nullptr);
        anchor.setProperty("y", (double)point.y, nullptr);
        anchor.setProperty("tension", (double)point.tension, nullptr);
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

juce::ValueTree envelopeProps()
{
    juce::ValueTree props{IDs::Props};
    props.setProperty(IDs::snap, false, nullptr);
    props.setProperty(IDs::showAnchors, 1, nullptr);
    props.setProperty(IDs::nodeMode, "ENV", nullptr);
    props.setProperty(IDs::envDelay, 0.0, nullptr);
    props.setProperty(IDs::envAttack, stageLength(0.15f), nullptr);
    props.setProperty(IDs::envHold, stageLength(0.15f), nullptr);
    props.setProperty(IDs::envDecay, 0.25, nullptr);
    props.setProperty(IDs::envSustain, stageLength(0.6f), nullptr);
    props.setProperty(IDs::envRelease, stageLength(0.45f), nullptr);
    appendCurve(props, envelopeCurve);
    return props;
}

void append(const juce::ValueTree& macros, const juce::ValueTree& node,
            juce::UndoManager& undoManager)
{
    if (macros.isValid())
        juce::ValueTree(macros).appendChild(node, &undoManager);
}
} // namespace

void requestAddMacro(const juce::ValueTree& root, juce::UndoManager& undoManager, int x, int y)
{
    const auto macros = root.getChildWithName(IDs::Macros);
    auto macro = newSource(macros, "Macro", "Macro ");
    macro.setProperty(IDs::Color, "FFFFFFFF", nullptr);
    setPosition(macro, x, y);
    setIdentity(macro, "macro-", root);
    append(macros, macro, undoManager);
}

void requestAddLfo(const juce::ValueTree& root, juce::UndoManager& undoManager, int x, int y)
{
    const auto macros = root.getChildWithName(IDs::Macros);
    auto lfo = newSource(macros, "LFO", "LFO ");
    setPosition(lfo, x, y);
    setIdentity(lfo, "lfo-", root);
    lfo.appendChild(lfoProps(), nullptr);
    OutsideEdits::beginStep(undoManager, "Add LFO");
    append(macros, lfo, undoManager);
}

void requestAddEnv(const juce::ValueTree& root, juce::UndoManager& undoManager, int x, int y)
{
    const auto macros = root.getChildWithName(IDs::Macros);
    auto envelope = newSource(macros, "LFO", "ENV ");
    setPosition(envelope, x, y);
    envelope.setProperty(IDs::Width, envelopeWidth, nullptr);
    envelope.setProperty(IDs::Height, envelopeHeight, nullptr);
    setIdentity(envelope, "lfo-", root);
    envelope.appendChild(envelopeProps(), nullptr);
    OutsideEdits::beginStep(undoManager, "Add ENV");
    append(macros, envelope, undoManager);
}
