#pragma once

// Nodes announced to the page ("handleNodeAdded") that the page has not yet
// placed ("componentAdded"), each with the place of the undo list its add
// took. The page may put such a node into the comment it landed in; that
// belongs to the add, so the change joins the add's step when that step is
// still the newest. Message thread.

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <utility>
#include <vector>

class Extension;

class AnnouncedNodes
{
public:
    void add(const juce::String& id, long long place);
    // The place of the add of `id`, once: the entry is forgotten.
    std::optional<long long> take(const juce::String& id);

private:
    // Newest last. A page that never answers (none open) leaves entries
    // behind: only the newest are kept.
    static constexpr size_t kept = 64;
    std::vector<std::pair<juce::String, long long>> entries;
};

// Tells the page of `node`, added just now (inside the change that adds it,
// or after it), and notes the step it was added in.
void announceAddedNode(Extension& extension, const juce::ValueTree& node);
