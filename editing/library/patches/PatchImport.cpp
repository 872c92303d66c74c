#include "editing/library/patches/PatchImport.h"
#include "modulation/undo/OutsideEdits.h"

#include "extension/tree/LinkEntries.h"
#include "editing/graph/NodeOverlaps.h"
#include "editing/graph/NodePlacement.h"
#include "editing/library/patches/PatchText.h"
#include "foundation/shared/Identifiers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace
{
// Positions beyond this are no place on a canvas; keeps the grid arithmetic
// within integers whatever a patch file says.
constexpr juce::int64 maxCoordinate = 1000000000;

juce::String freshId(const char* prefix)
{
    return prefix + juce::Uuid().toString();
}

// The tree types of a container's children: those in use, which a new
// node's type must not take.
std::set<juce::String> childTypesOf(const juce::ValueTree& tree)
{
    std::set<juce::String> types;
    for (const auto& child : tree)
        types.insert(child.getType().toString());
    return types;
}

// The first of `stem` followed by first, first + 1, ... that is not in
// use. `next` remembers where the last search for this stem ended: types
// only come into use, so none before it is free again.
juce::String firstFreeNumbered(const std::set<juce::String>& inUse, const juce::String& stem,
                               int first, std::map<juce::String, int>& next)
{
    auto& n = next.try_emplace(stem, first).first->second;
    while (inUse.count(stem + juce::String(n)) != 0)
        ++n;
    return stem + juce::String(n);
}

juce::int64 truncated(double v)
{
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<juce::int64>(static_cast<int>(v));
}

int onCanvas(juce::int64 v)
{
    return static_cast<int>(std::clamp(v, -maxCoordinate, maxCoordinate));
}

// A node built from a copy: the copy's properties in order, less its tag.
juce::ValueTree nodeFrom(const juce::ValueTree& copy, const juce::Identifier& type)
{
    juce::ValueTree node{type};
    for (int i = 0; i < copy.getNumProperties(); ++i)
    {
        const auto name = copy.getPropertyName(i);
        if (name != IDs::originalTag)
            node.setProperty(name, copy[name], nullptr);
    }
    return node;
}

struct Fresh
{
    juce::String type;
    juce::String id;
};

class Importer
{
public:
    Importer(juce::ValueTree rootToUse, const juce::ValueTree& patchToLoad,
             const PatchDrop& dropPoint, const PatchTrackPlan& trackPlan, juce::UndoManager& undo)
        : root(rootToUse), patch(patchToLoad), drop(dropPoint), plan(trackPlan), undoManager(undo),
          macros(root.getChildWithName(IDs::Macros)), params(root.getChildWithName(IDs::Params)),
          comments(root.getChildWithName(IDs::Comments)), macroTypes(childTypesOf(macros)),
          knobTypes(childTypesOf(params)), commentTypes(childTypesOf(comments))
    {
    }

    PatchImportResult run()
    {
        OutsideEdits::beginStep(undoManager, "Import Patch");
        sortKnobs();
        mintMacroTypes();
        mintKnobTypes();
        mintCommentIds();
        mintLinkIds();
        // Knobs go first: undoing the step then takes the macros and links
        // out before the knobs they point at, so the instance finds no link
        // to repair when a knob goes, and a redo brings the links back whole.
        importKnobs();
        importMacros();
        importComments();
        moveClearOfTheGraph();
        return result;
    }

private:
    // The imported nodes outside comment boxes, with the boxes (which carry
    // their members along), move as one group, keeping their layout, to the
    // free place nearest to the drop point where the whole group fits clear
    // of the slot's nodes. The imported nodes never stand in their own way. A knob without a
    // position keeps none.
    void moveClearOfTheGraph()
    {
        juce::Array<juce::ValueTree> group, imported;
        for (const auto& node : appended)
        {
            imported.add(node);
            if (!node.hasProperty(IDs::ParentComment) && node.hasProperty(IDs::X))
                group.add(node);
        }
        moveToNearestFreePlace(root, group, imported, root[IDs::selected_slot].toString(),
                               &undoManager);
    }

    // Knobs that cannot be imported: on a take, or on an effect that was
    // not added (they would drive whatever effect holds that index).
    void sortKnobs()
    {
        std::set<std::pair<int, int>> reported;
        for (const auto& knob : patch.getChildWithName(IDs::PatchParams))
        {
            const auto kind = patchKnobKind(knob);
            const int track = patchInt(knob, IDs::Track, 0);
            const int fx = patchInt(knob, IDs::FX, 0);
            const bool missingEffect =
                kind == PatchKnobKind::trackFx && plan.fxMap.count({track, fx}) == 0;
            if (kind == PatchKnobKind::takeFx || missingEffect)
            {
                droppedTypes.insert(knob[IDs::originalTag].toString());
                if (missingEffect && reported.insert({track, fx}).second)
                    result.missingEffects.push_back({track, fx, knob[IDs::Name].toString()});
                continue;
            }
            knobCopies.push_back(knob);
        }
    }

    void mintMacroTypes()
    {
        auto inUse = macroTypes;
        std::map<juce::String, int> next;
        for (const auto& copy : patch.getChildWithName(IDs::PatchMacros))
        {
            if (isLinkEntry(copy))
            {
                macroFresh.push_back({});
                continue;
            }
            const auto tag = copy[IDs::originalTag].toString();
            const bool lfo = tag.startsWith("LFO");
            const juce::String prefix = lfo ? "LFO" : "Macro";
            const auto type = firstFreeNumbered(inUse, prefix, 1, next);
            inUse.insert(type);
            typeMap[tag] = type;
            const auto id = freshId(lfo ? "lfo-" : "macro-");
            idMap[copy[IDs::id].toString()] = id;
            macroFresh.push_back({type, id});
        }
    }

    void mintKnobTypes()
    {
        auto inUse = knobTypes;
        std::map<juce::String, int> next;
        for (const auto& copy : knobCopies)
        {
            const auto tag = copy[IDs::originalTag].toString();
            const auto type = inUse.count(tag) == 0 ? tag : firstFreeNumbered(inUse, tag, 2, next);
            inUse.insert(type);
            typeMap[tag] = type;
            const auto id = freshId("knob-");
            idMap[copy[IDs::id].toString()] = id;
            knobFresh.push_back({type, id});
        }
    }

    void mintCommentIds()
    {
        for (const auto& copy : patch.getChildWithName(IDs::PatchComments))
        {
            const auto id = freshId("comment-");
            const auto old = copy[IDs::id].toString();
            idMap[old] = id;
            commentIdMap[old] = id;
            commentFresh.push_back({{}, id});
        }
    }

    // One fresh id per link: the entries of a link all carry its id.
    void mintLinkIds()
    {
        const auto mint = [this](const juce::ValueTree& entry)
        {
            const auto old = entry[IDs::id].toString();
            if (old.isEmpty())
                return;
            if (linkIdMap.count(old) == 0)
                linkIdMap[old] = freshId("control-");
            idMap[old] = linkIdMap[old];
        };
        for (const auto& copy : patch.getChildWithName(IDs::PatchMacros))
        {
            if (isLinkEntry(copy))
                mint(copy);
            else
                for (const auto& entry : copy)
                    if (entry.getType() != IDs::Props)
                        mint(entry);
        }
    }

    void place(juce::ValueTree node, const juce::ValueTree& copy)
    {
        const auto x = truncated(patchDouble(copy, IDs::X) - drop.originX) + drop.x;
        const auto y = truncated(patchDouble(copy, IDs::Y) - drop.originY) + drop.y;
        setNodePositionSnapped(node, onCanvas(x), onCanvas(y), nullptr);
    }

    // A node of a comment box in the patch stays in the box's copy, where
    // its position is relative; any other node is placed (when asked).
    void keepInCommentOrPlace(juce::ValueTree node, const juce::ValueTree& copy, bool placeOutside)
    {
        const auto comment = copy[IDs::ParentComment].toString();
        if (comment.isNotEmpty())
        {
            if (const auto mapped = commentIdMap.find(comment); mapped != commentIdMap.end())
            {
                node.setProperty(IDs::ParentComment, mapped->second, nullptr);
                return;
            }
            node.removeProperty(IDs::ParentComment, nullptr);
        }
        if (placeOutside)
            place(node, copy);
    }

    // The entries of one link source (a macro, or the patch's free entries)
    // built from their copies. An entry without a target (see
    // towardMissingTarget) goes; a link with no other entry keeps it as its
    // one "UnAssigned" entry.
    std::vector<juce::ValueTree> buildEntries(const std::vector<juce::ValueTree>& copies)
    {
        std::set<juce::String> linksWithTargets;
        for (const auto& copy : copies)
            if (!towardMissingTarget(copy))
                linksWithTargets.insert(copy[IDs::id].toString());

        std::vector<juce::ValueTree> entries;
        std::set<juce::String> unassignedLinks;
        for (const auto& copy : copies)
        {
            const auto oldId = copy[IDs::id].toString();
            const bool dropped = towardMissingTarget(copy);
            if (dropped &&
                (linksWithTargets.count(oldId) != 0 || !unassignedLinks.insert(oldId).second))
                continue;

            const auto originalType = copy.getType().toString();
            const auto mapped = typeMap.find(originalType);
            const juce::Identifier type = dropped ? IDs::UnAssigned
                                          : mapped != typeMap.end()
                                              ? juce::Identifier(mapped->second)
                                              : copy.getType();
            auto entry = nodeFrom(copy, type);
            entry.setProperty(IDs::id, oldId.isEmpty() ? freshId("control-") : linkIdMap[oldId],
                              nullptr);
            entry.removeProperty(IDs::selected_slot, nullptr);
            if (dropped)
            {
                entry.setProperty(IDs::Text, juce::String(), nullptr);
                entry.removeProperty(IDs::destProp, nullptr);
            }
            keepInCommentOrPlace(entry, copy, true);
            const auto target = entry[IDs::target].toString();
            if (const auto t = idMap.find(target); target.isNotEmpty() && t != idMap.end())
                entry.setProperty(IDs::target, idOfImported(t->second), nullptr);
            else
                // The offset a link keeps in an envelope's stage is in the
                // stage of the envelope copied along; one outside the patch
                // never took it, and its user's value would lose it.
                entry.removeProperty(IDs::StageOffset, nullptr);
            entries.push_back(entry);
        }
        return entries;
    }

    // An entry toward a knob left out, or typed after a node that is neither
    // in the patch nor in the graph (its target went before the copy was
    // pasted, a clear of the canvas among the ways). Kept typed so, it would
    // drive whichever node later took that type, and that node's removal,
    // the undo of its add among them, would take the entry along.
    bool towardMissingTarget(const juce::ValueTree& entryCopy) const
    {
        const auto type = entryCopy.getType().toString();
        if (typeMap.count(type) != 0 || entryCopy.getType() == IDs::UnAssigned)
            return false;
        return droppedTypes.count(type) != 0 ||
               (knobTypes.count(type) == 0 && macroTypes.count(type) == 0);
    }

    void append(juce::ValueTree container, juce::ValueTree node)
    {
        if (container.isValid())
        {
            container.appendChild(node, &undoManager);
            if (container == macros)
                macroTypes.insert(node.getType().toString());
            else if (container == params)
                knobTypes.insert(node.getType().toString());
            else if (container == comments)
                commentTypes.insert(node.getType().toString());
        }
        appended.push_back(node);
        if (container == macros)
            for (const auto& entry : node)
                if (entry.getType() != IDs::Props)
                    appended.push_back(entry);
    }

    void importMacros()
    {
        std::vector<juce::ValueTree> freeEntries;
        const auto copies = patch.getChildWithName(IDs::PatchMacros);
        for (int i = 0; i < copies.getNumChildren(); ++i)
        {
            const auto copy = copies.getChild(i);
            if (isLinkEntry(copy))
            {
                freeEntries.push_back(copy);
                continue;
            }
            const auto& [type, id] = macroFresh[static_cast<size_t>(i)];
            auto node = nodeFrom(copy, type);
            node.setProperty(IDs::id, id, nullptr);
            for (const auto& property :
                 {IDs::MidiCC, IDs::MidiChannel, IDs::selected_slot, IDs::Track, IDs::FX})
                node.removeProperty(property, nullptr);
            keepInCommentOrPlace(node, copy, true);
            if (const auto props = copy.getChildWithName(IDs::Props); props.isValid())
                node.appendChild(props.createCopy(), nullptr);

            std::vector<juce::ValueTree> entryCopies;
            for (const auto& entry : copy)
                if (entry.getType() != IDs::Props)
                    entryCopies.push_back(entry);
            for (auto& entry : buildEntries(entryCopies))
                node.appendChild(entry, nullptr);
            append(macros, node);
        }
        for (auto& entry : buildEntries(freeEntries))
            append(macros, entry);
    }

    void importKnobs()
    {
        for (size_t i = 0; i < knobCopies.size(); ++i)
        {
            const auto& copy = knobCopies[i];
            const auto& [type, id] = knobFresh[i];
            auto knob = nodeFrom(copy, type);
            knob.setProperty(IDs::id, id, nullptr);
            const int track = patchInt(copy, IDs::Track, 0);
            const int fx = patchInt(copy, IDs::FX, 0);
            if (const auto mapped = plan.trackMap.find(track); mapped != plan.trackMap.end())
                knob.setProperty(IDs::Track, mapped->second, nullptr);
            if (const auto mapped = plan.fxMap.find({track, fx});
                fx >= 0 && mapped != plan.fxMap.end())
                knob.setProperty(IDs::FX, mapped->second, nullptr);
            // The patch's tracks and effects are its own, placed by the plan:
            // an identity stored with the knob named where it was saved.
            for (const auto& property : {IDs::selected_slot, IDs::TrackGUID, IDs::FXGUID})
                knob.removeProperty(property, nullptr);
            keepInCommentOrPlace(knob, copy, copy.hasProperty(IDs::X));
            append(params, knob);
            // The instance gives a knob added to its graph an id of its own.
            if (const auto kept = knob[IDs::id].toString(); kept != id)
                finalKnobIds[id] = kept;
        }
    }

    void importComments()
    {
        auto inUse = commentTypes;
        std::map<juce::String, int> next;
        const auto copies = patch.getChildWithName(IDs::PatchComments);
        for (int i = 0; i < copies.getNumChildren(); ++i)
        {
            const auto copy = copies.getChild(i);
            const auto tag = copy[IDs::originalTag].toString();
            const auto type = inUse.count(tag) == 0 ? tag : firstFreeNumbered(inUse, tag, 1, next);
            inUse.insert(type);

            auto comment = nodeFrom(copy, type);
            comment.setProperty(IDs::id, commentFresh[static_cast<size_t>(i)].id, nullptr);
            comment.setProperty(IDs::selected_slot, root[IDs::selected_slot], nullptr);
            place(comment, copy);
            const auto parent = copy[IDs::ParentComment].toString();
            if (const auto mapped = commentIdMap.find(parent); mapped != commentIdMap.end())
                comment.setProperty(IDs::ParentComment, mapped->second, nullptr);
            else
                comment.removeProperty(IDs::ParentComment, nullptr);
            append(comments, comment);
        }
    }

    // The id an imported node ended with: the instance gives a knob added
    // to its graph an id of its own.
    juce::String idOfImported(const juce::String& minted) const
    {
        const auto kept = finalKnobIds.find(minted);
        return kept != finalKnobIds.end() ? kept->second : minted;
    }

    juce::ValueTree root;
    const juce::ValueTree& patch;
    const PatchDrop& drop;
    const PatchTrackPlan& plan;
    juce::UndoManager& undoManager;
    juce::ValueTree macros, params, comments;
    // The types of the containers' children, kept up to date as nodes join.
    std::set<juce::String> macroTypes, knobTypes, commentTypes;

    std::vector<juce::ValueTree> knobCopies;
    // Every node appended, and the link entries under each source appended.
    std::vector<juce::ValueTree> appended;
    std::set<juce::String> droppedTypes;
    std::map<juce::String, juce::String> typeMap;
    std::map<juce::String, juce::String> idMap;
    std::map<juce::String, juce::String> commentIdMap;
    std::map<juce::String, juce::String> linkIdMap;
    std::map<juce::String, juce::String> finalKnobIds;
    // The type and id minted for each copy of "PatchMacros" (in child order),
    // knobCopies, and "PatchComments" (an id only).
    std::vector<Fresh> macroFresh, knobFresh, commentFresh;
    PatchImportResult result;
};
} // namespace

PatchImportResult importPatchNodes(juce::ValueTree root, const juce::ValueTree& patch,
                                   const PatchDrop& drop, const PatchTrackPlan& plan,
                                   juce::UndoManager& undoManager)
{
    return Importer(root, patch, drop, plan, undoManager).run();
}
