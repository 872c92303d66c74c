#pragma once

#include "modulation/graph/PropertyLink.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

// The offsets links put into envelope stages, across undos and redos. A
// stage holds the modulated value, and each link onto it its own offset (in
// its entry too): an undo or redo gives back stages and entries each as one
// step left them, several in a row within one tick, before the graph is built
// again. This keeps what the rebuild and the next pass need to tell which
// stage value holds which link's offset.
//
// Message thread only. Owned by the ParamLinkManager, whose property links it
// reads; the tree listeners report what an undo or redo did, the page's
// handlers what the user set in an undo step.
class StageLinkUndo
{
public:
    // What it works on: the built property links (it gives them the offsets
    // an undo or redo brought back), the state tree, under whose "Macros" an
    // entry's envelope is found by the entry's name, and what takes a link's
    // offset out of its stage (the tree without undo, and the running
    // envelope), for an entry no built link holds.
    struct Graph
    {
        std::vector<PropertyLink>& propertyLinks;
        const juce::ValueTree& rootTree;
        std::function<void(const PropertyLink&)> takeOffsetOut;
    };

    explicit StageLinkUndo(Graph graph);
    StageLinkUndo(const StageLinkUndo&) = delete;
    StageLinkUndo& operator=(const StageLinkUndo&) = delete;

    // The instance's undo history, into which a stage's links write what
    // they put in again after the user set it.
    void setUndoManager(juce::UndoManager* undo) noexcept { undoManager = undo; }

    // ---- What an undo or redo did ----

    // It took `removed` out of the tree: the property links whose entry it
    // is or holds note what their property holds now, so that the rebuild
    // takes their offsets out of that only; of the stage-link entries it
    // took, those no built link holds (brought back and taken away again
    // before a rebuild) take the offset they hold out of their stage.
    void takenAway(const juce::ValueTree& removed);

    // It put `added` back into the tree: the link entries it is or holds came
    // back without the offset they had put into a stage (it went out of the
    // stage when they went).
    void broughtBack(const juce::ValueTree& added);

    // It gave `tree` another `property`: a link entry's "StageOffset" is the
    // offset its stage holds, which its link takes and applies again; an
    // envelope stage given back after a link entry came back in the same
    // burst is from a step the link was in, and holds its offset.
    void givenBack(const juce::ValueTree& tree, const juce::Identifier& property);

    // ---- What the user did ----

    // The six envelope stages `props` hold, as they are before an edit.
    using StageValues = std::array<juce::var, 6>;
    static StageValues stageValuesOf(const juce::ValueTree& props);

    // The user set envelope stages of `props` in the open undo step (one
    // stage, or several together: a curve edit, a preset), those that differ
    // from `before` to new values: the offsets the links onto those hold go
    // into the same step, so that its undo and redo give the stage back with
    // the offsets it held then (a moving source's offset has changed since),
    // and the next pass's links onto `props` write what they put in again
    // into that step, so that its undo gives back the offset the stage held
    // before, with the stage.
    void stagesSetInStep(const juce::ValueTree& props, const StageValues& before);

    // ---- The rebuild and the pass ----

    // A link built anew onto a stage an undo or redo gave back after its
    // entry came back before the rebuild: the stage holds its offset. Not
    // when the burst gave the entry back its offset as well: the step that
    // gave both says which offset the stage holds, which the link's source
    // may have moved from since.
    bool stageHeldItsOffset(const PropertyLink& link) const;
    // The rebuild read what the last undos and redos brought back.
    void rebuilt();

    // The undo history a link's write into its stage joins (the step the
    // user just set the stage in, while it is still the open one), or null.
    juce::UndoManager* stepToJoin(const PropertyLink& link) const;
    // `writer` puts another value into its stage within the step it joins:
    // the offsets the other links onto the stage hold go into the step with
    // it, so that its undo and redo give the stage back with the offsets it
    // held then, which those links' sources may have moved since (written
    // without undo).
    void stageWrittenInStep(const PropertyLink& writer);
    // The pass applied the links: the steps the stages were set in are no
    // longer joined.
    void linksApplied();

private:
    void releaseOffsetsOfUnbuiltEntries(const juce::ValueTree& removed);
    void offsetGivenBack(const juce::ValueTree& entry);

    class OffsetsBack;

    Graph graph;
    juce::UndoManager* undoManager = nullptr;
    juce::Array<juce::ValueTree> linkEntriesBroughtBack;
    std::vector<std::pair<juce::ValueTree, juce::Identifier>> stagesGivenBack;
    juce::Array<juce::ValueTree> offsetsGivenBack;
    juce::Array<juce::ValueTree> envelopesSetInStep;
};
