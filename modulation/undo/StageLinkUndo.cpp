#include "modulation/undo/StageLinkUndo.h"

#include "modulation/timerside/PropertyLinkRelease.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <utility>

// Gives the link entries back the offsets they held in a stage when undone
// or redone; nothing when first done. The stage the user set holds the same
// offsets as the one it replaced: the links put in again what they held,
// and what they put in otherwise joined the step after this, whose redo
// gives it back after this one.
class StageLinkUndo::OffsetsBack final : public juce::UndoableAction
{
public:
    OffsetsBack(StageLinkUndo& owner, std::vector<std::pair<juce::ValueTree, double>> held)
        : links(owner), offsets(std::move(held))
    {
    }

    bool perform() override
    {
        if (std::exchange(done, true))
            giveBack();
        return true;
    }

    bool undo() override
    {
        giveBack();
        return true;
    }

private:
    void giveBack()
    {
        for (auto& [entry, offset] : offsets)
        {
            entry.setProperty(IDs::StageOffset, offset, nullptr);
            links.offsetGivenBack(entry);
        }
    }

    StageLinkUndo& links;
    std::vector<std::pair<juce::ValueTree, double>> offsets;
    bool done = false;
};

StageLinkUndo::StageLinkUndo(Graph links) : graph(std::move(links)) {}

void StageLinkUndo::takenAway(const juce::ValueTree& removed)
{
    for (auto& link : graph.propertyLinks)
        if (link.heldWhenTakenAway == PropertyLink::applyAgain &&
            (link.linkEntry == removed || link.linkEntry.isAChildOf(removed)))
            link.heldWhenTakenAway = link.targetProps[link.prop];
    releaseOffsetsOfUnbuiltEntries(removed);
}

// An entry an undo or redo brought back and takes away again before the
// graph was built with it (several undos in a row) holds the offset its
// stage has in it, which no built link takes out: it goes out here, from
// the stage as it is now (the steps given back after this one hold values
// without it).
void StageLinkUndo::releaseOffsetsOfUnbuiltEntries(const juce::ValueTree& removed)
{
    const auto releaseEntry = [this](const juce::ValueTree& entry)
    {
        if (!entry.hasProperty(IDs::StageOffset))
            return;
        const juce::Identifier prop(entry[IDs::destProp].toString());
        if (entry[IDs::destProp].toString().isEmpty() || envelopeStageOf(prop) < 0)
            return;
        for (const auto& link : graph.propertyLinks)
            if (link.linkEntry == entry)
                return;
        // A link entry is named after its target, a node of "Macros".
        const auto props = graph.rootTree.getChildWithName(IDs::Macros)
                               .getChildWithName(entry.getType())
                               .getChildWithName(IDs::Props);
        if (!props.isValid())
            return;
        PropertyLink link;
        link.linkEntry = entry;
        link.targetProps = props;
        link.prop = prop;
        link.appliedOffset = entry[IDs::StageOffset];
        const auto before = props[prop];
        graph.takeOffsetOut(link);
        if (props[prop] != before)
            writeStageIntoCurve(props, envelopeStageOf(prop), prop);
    };
    releaseEntry(removed);
    for (const auto& child : removed)
        releaseOffsetsOfUnbuiltEntries(child);
}

void StageLinkUndo::broughtBack(const juce::ValueTree& added)
{
    linkEntriesBroughtBack.add(added);
}

void StageLinkUndo::givenBack(const juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == IDs::StageOffset)
        offsetGivenBack(tree);
    if (!linkEntriesBroughtBack.isEmpty() && envelopeStageOf(property) >= 0)
        stagesGivenBack.emplace_back(tree, property);
}

void StageLinkUndo::offsetGivenBack(const juce::ValueTree& entry)
{
    if (!linkEntriesBroughtBack.isEmpty())
        offsetsGivenBack.addIfNotAlreadyThere(entry);
    for (auto& link : graph.propertyLinks)
        if (link.linkEntry == entry && envelopeStageOf(link.prop) >= 0)
        {
            link.appliedOffset = entry.getProperty(IDs::StageOffset, 0.0);
            link.roundingHeld = 0.0;
            link.lastApplied = PropertyLink::applyAgain;
        }
}

StageLinkUndo::StageValues StageLinkUndo::stageValuesOf(const juce::ValueTree& props)
{
    StageValues values;
    for (size_t stage = 0; stage < values.size(); ++stage)
        values[stage] = props[*IDs::envStages[stage]];
    return values;
}

void StageLinkUndo::stagesSetInStep(const juce::ValueTree& props, const StageValues& before)
{
    envelopesSetInStep.addIfNotAlreadyThere(props);
    if (undoManager == nullptr)
        return;
    std::vector<std::pair<juce::ValueTree, double>> held;
    for (const auto& link : graph.propertyLinks)
        if (const int stage = envelopeStageOf(link.prop); stage >= 0 && link.targetProps == props &&
                                                          link.appliedOffset != 0.0 &&
                                                          props[link.prop] != before[(size_t)stage])
            held.emplace_back(link.linkEntry, link.appliedOffset);
    if (!held.empty())
        undoManager->perform(new OffsetsBack(*this, std::move(held)));
}

void StageLinkUndo::stageWrittenInStep(const PropertyLink& writer)
{
    if (undoManager == nullptr)
        return;
    std::vector<std::pair<juce::ValueTree, double>> held;
    for (const auto& link : graph.propertyLinks)
        if (&link != &writer && onSameProperty(link, writer) && link.linkEntry != writer.linkEntry)
            held.emplace_back(link.linkEntry, link.appliedOffset);
    if (!held.empty())
        undoManager->perform(new OffsetsBack(*this, std::move(held)));
}

bool StageLinkUndo::stageHeldItsOffset(const PropertyLink& link) const
{
    const auto given = std::find(stagesGivenBack.begin(), stagesGivenBack.end(),
                                 std::make_pair(link.targetProps, link.prop));
    if (given == stagesGivenBack.end() || offsetsGivenBack.contains(link.linkEntry))
        return false;
    for (const auto& added : linkEntriesBroughtBack)
        if (link.linkEntry == added || link.linkEntry.isAChildOf(added))
            return true;
    return false;
}

void StageLinkUndo::rebuilt()
{
    linkEntriesBroughtBack.clear();
    stagesGivenBack.clear();
    offsetsGivenBack.clear();
}

juce::UndoManager* StageLinkUndo::stepToJoin(const PropertyLink& link) const
{
    const bool joins = undoManager != nullptr && envelopeStageOf(link.prop) >= 0 &&
                       envelopesSetInStep.contains(link.targetProps) &&
                       !undoManager->isPerformingUndoRedo() &&
                       undoManager->getNumActionsInCurrentTransaction() > 0;
    return joins ? undoManager : nullptr;
}

void StageLinkUndo::linksApplied()
{
    envelopesSetInStep.clearQuick();
}
