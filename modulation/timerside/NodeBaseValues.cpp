// Base values of knobs and of macros that links modulate, kept in step
// between the tree, the page and the audio pass. A value the audio pass saw
// changed in REAPER (or a learned controller's input) goes into the tree;
// otherwise the tree's value is handed to the audio pass.

#include "modulation/timerside/TimerSideModulation.h"

#include "modulation/graph/GraphTreeNames.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/ChangeThreshold.h"

namespace
{
void handBase(ModulationNode& node, double base)
{
    node.pendingBase = base;
    node.pendingBaseSet.raise();
}
} // namespace

// Every active knob sends its base on every tick, with its total while links
// modulate it and -1 otherwise.
void TimerSideModulation::followDestinationBase(ModulationNode& node,
                                                ModulationNodeBinding& binding)
{
    const auto id = GraphTreeNames::idOf(binding.tree);
    const double modulated = node.linkCount > 0 ? node.total.get() : -1.0;
    const bool fromReaper = node.externalValueSet.take();
    const double base =
        fromReaper ? node.externalValue.get() : (double)binding.tree[IDs::BaseValue];

    if (fromReaper)
        graph.outsideEdits.note(binding.tree, IDs::BaseValue, binding.tree[IDs::BaseValue], base);
    binding.lastTreeValue = base;
    queueTreeWrite(binding.tree, IDs::BaseValue, base);
    graph.pushValueUpdate(id, base, modulated);
    binding.lastModulatedValue = modulated;
    if (!fromReaper)
        handBase(node, base);
}

// The macro's carrier slider carries base plus links and is written by the
// audio pass; here only its base travels.
void TimerSideModulation::followLinkedMacroBase(ModulationNode& node,
                                                ModulationNodeBinding& binding)
{
    const auto id = GraphTreeNames::idOf(binding.tree);
    const double modulated = node.total;

    // A learned controller's value, as one REAPER set, is kept over undo and
    // redo.
    if (node.midiValueSet.take())
    {
        const double value = node.midiValue;
        node.externalValueSet.clear();
        graph.outsideEdits.note(binding.tree, IDs::Value, binding.tree[IDs::Value], value);
        binding.lastTreeValue = value;
        queueTreeWrite(binding.tree, IDs::Value, value);
        graph.pushValueUpdate(id, value, modulated);
        binding.lastModulatedValue = modulated;
        handBase(node, value);
        return;
    }
    if (node.externalValueSet.take())
    {
        const double value = node.externalValue;
        graph.outsideEdits.note(binding.tree, IDs::Value, binding.tree[IDs::Value], value);
        binding.lastTreeValue = value;
        queueTreeWrite(binding.tree, IDs::Value, value);
        graph.pushValueUpdate(id, value, modulated);
        binding.lastModulatedValue = modulated;
        return;
    }

    // A tree value that changed at all is handed over, as a knob's base is:
    // the audio pass writes it however little it moved.
    const double value = binding.tree[IDs::Value];
    if (value != binding.lastTreeValue)
    {
        binding.lastTreeValue = value;
        graph.pushValueUpdate(id, value, modulated);
        binding.lastModulatedValue = modulated;
        handBase(node, value);
    }
    else if (changedBeyondThreshold(modulated, binding.lastModulatedValue))
    {
        binding.lastModulatedValue = modulated;
        graph.pushValueUpdate(id, binding.lastTreeValue, modulated);
    }
}
