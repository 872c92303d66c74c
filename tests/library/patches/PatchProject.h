/*
 * Builds patches in memory, sends them through the real load as XML text and gives access to the
 * page and tracks that result. The builders make loose nodes, `Contents` gathers them, and `patch`
 * copies them into one root, which `load` turns into text for `applyPatch`. The page's tree and
 * the REAPER project are shared by all loads within a test, so whatever one load adds is there for
 * the next. Tracks must exist before they are selected, so grow the project first.
 */
#pragma once

// Patches against a page host over the page-event project's "Synth" and "Bus"
// (track 0 "Synth" with a filter and a take, track 1 "Bus", "Macro1"), with
// builders for patch trees and helpers to load them.

#include "support/PageEventProject.h"

#include "editing/library/patches/ApplyPatch.h"
#include "foundation/shared/Identifiers.h"

#include <vector>

class PatchProject : public PageEventProject
{
protected:
    PatchProject() { addSynthAndBus(); }

    // These return handles onto the page's own data, not copies: removing children through them
    // changes the page itself.
    juce::ValueTree macros() const { return page.root.getChildWithName(IDs::Macros); }
    juce::ValueTree params() const { return page.root.getChildWithName(IDs::Params); }
    juce::ValueTree comments() const { return page.root.getChildWithName(IDs::Comments); }

    // Adds tracks up to `count` in all ("Track N" names stay empty).
    void growProjectTo(int count)
    {
        // Inserting at the current count appends, so existing indices stay valid. A project that
        // already has `count` tracks or more is left as it is.
        while (trackCount() < count)
            ReaperApi::InsertTrackAtIndex(trackCount(), true);
    }

    // Replaces the selection instead of adding to it; an empty list leaves nothing selected.
    // Indices must lie within the project.
    void selectTracks(const std::vector<int>& indices)
    {
        for (int i = 0; i < trackCount(); ++i)
            ReaperApi::SetTrackSelected(track(i), false);
        for (int i : indices)
            ReaperApi::SetTrackSelected(track(i), true);
    }

    juce::Result load(const juce::ValueTree& patch, int dropX = 0, int dropY = 0,
                      const juce::String& mode = "on-track")
    {
        // Going through text means that a test also covers the reading of the patch, not only its
        // application.
        return loadText(patch.toXmlString(), dropX, dropY, mode);
    }

    // Takes raw text, so a test can also load something that is no valid patch. The page's undo
    // manager must exist, as it is passed by reference.
    juce::Result loadText(const juce::String& text, int dropX = 0, int dropY = 0,
                          const juce::String& mode = "on-track")
    {
        return applyPatch(page.root, text, dropX, dropY, *page.undoManager, mode);
    }

    // The last `n` children of `tree`, in order.
    static std::vector<juce::ValueTree> lastChildren(const juce::ValueTree& tree, int n)
    {
        std::vector<juce::ValueTree> result;
        // With fewer than `n` children the index starts below zero, for which JUCE returns invalid
        // trees; the result still has `n` entries, and their properties read as 0 or empty.
        for (int i = tree.getNumChildren() - n; i < tree.getNumChildren(); ++i)
            result.push_back(tree.getChild(i));
        return result;
    }
};

// Patch trees as capturePatch writes them.
namespace patch_builder
{
inline juce::ValueTree copy(const juce::String& type, const juce::String& id)
{
    juce::ValueTree node{type};
    node.setProperty("id", id, nullptr);
    node.setProperty(IDs::originalTag, type, nullptr);
    return node;
}

// A ValueTree parameter shares its data with the caller's, so this moves the node passed in and
// returns the same node for chaining.
inline juce::ValueTree at(juce::ValueTree node, int x, int y)
{
    node.setProperty(IDs::X, x, nullptr);
    node.setProperty(IDs::Y, y, nullptr);
    return node;
}

inline juce::ValueTree knob(const juce::String& type, int track, int fx,
                            const juce::String& name = filterFx, int item = -2)
{
    // The id derives from the type ("Param1" gives "knob-param1"), so knobs of one patch need
    // different types to have different ids.
    auto node = copy(type, "knob-" + type.toLowerCase());
    node.setProperty(IDs::Track, track, nullptr);
    node.setProperty(IDs::FX, fx, nullptr);
    node.setProperty(IDs::Param, 0, nullptr);
    node.setProperty(IDs::Name, name, nullptr);
    // Item and Take are written only for an item index of 0 or more; the default -2 leaves both
    // out, which makes it a knob on a track.
    if (item >= 0)
    {
        node.setProperty(IDs::Item, item, nullptr);
        node.setProperty(IDs::Take, 0, nullptr);
    }
    return node;
}

// A link entry toward a node of type `targetType`, of the link `linkId`.
inline juce::ValueTree entry(const juce::String& targetType, const juce::String& linkId)
{
    juce::ValueTree node{targetType};
    // Entries with the same id under one node form a single link with several targets.
    node.setProperty("id", linkId, nullptr);
    node.setProperty(IDs::ModDepth, 0.5, nullptr);
    node.setProperty(IDs::Text, "Control", nullptr);
    return node;
}

// `origIndex` ties the record to knobs with the same Track value. `nestLevel` is an absolute
// level, not REAPER's change of depth.
inline juce::ValueTree trackInfo(int origIndex, int nestLevel, const juce::String& name)
{
    juce::ValueTree record{IDs::TrackInfo};
    record.setProperty(IDs::origIndex, origIndex, nullptr);
    record.setProperty(IDs::nestLevel, nestLevel, nullptr);
    record.setProperty(IDs::trackName, name, nullptr);
    return record;
}

struct Contents
{
    std::vector<juce::ValueTree> macros, knobs, comments, tracks;
    double originX = 0, originY = 0;
};

inline juce::ValueTree patch(const Contents& contents)
{
    juce::ValueTree root{IDs::Patch};
    root.setProperty(IDs::originX, contents.originX, nullptr);
    root.setProperty(IDs::originY, contents.originY, nullptr);
    const auto group =
        [&root](const juce::Identifier& type, const std::vector<juce::ValueTree>& nodes)
    {
        juce::ValueTree g{type};
        // A node can have only one parent, so copies are added; the caller's nodes stay loose and
        // can go into another patch.
        for (const auto& n : nodes)
            g.appendChild(n.createCopy(), nullptr);
        root.appendChild(g, nullptr);
    };
    group(IDs::PatchMacros, contents.macros);
    group(IDs::PatchParams, contents.knobs);
    // The track group is left out when there are no records, while the other groups are written
    // even when empty.
    if (!contents.tracks.empty())
        group(IDs::PatchTracks, contents.tracks);
    group(IDs::PatchComments, contents.comments);
    return root;
}

// A patch of macros and knobs only, at origin (0, 0).
inline juce::ValueTree patchOf(std::vector<juce::ValueTree> macros,
                               std::vector<juce::ValueTree> knobs)
{
    Contents contents;
    contents.macros = std::move(macros);
    contents.knobs = std::move(knobs);
    return patch(contents);
}
} // namespace patch_builder
