/*
 * Walks the modulation links from a node, a link entry or a list of ids and writes a theme into
 * what it reaches. Two methods call each other in turn: one themes a node's entries, the other
 * follows an entry to its target. Both read the theme from the tree node they start at, so that
 * node must be themed before the walk goes on.
 */
#include "handlers/events/ThemePropagation.h"

#include "editing/graph/NodeLookup.h"
#include "foundation/shared/Identifiers.h"

#include <vector>

namespace
{
// One propagation: the macros, LFOs and envelopes it has themed already.
class ThemePropagation
{
public:
    explicit ThemePropagation(EventContext& c) : context(c) {}

    void themeNode(const juce::var& payload)
    {
        const auto id = readText(payload, "id");
        const auto& theme = readValue(payload, "theme");

        if (id.startsWith("macro") || id.startsWith("lfo"))
        {
            auto node = context.findMacro(id);
            if (node.isValid())
            {
                setTheme(node, theme);
                children(node);
            }
        }
        else if (id.startsWith("control"))
        {
            auto entry = findControlById(context.group(IDs::Macros), id);
            if (entry.isValid())
            {
                setTheme(entry, theme);
                linked(entry);
            }
        }
        else if (id.startsWith("knob"))
        {
            setTheme(context.findParam(id), theme);
        }
        else if (id.startsWith("comment"))
        {
            setTheme(context.findComment(id), theme);
        }
        context.fullRefresh("nodeThemeChanged");
    }

    void children(juce::ValueTree node)
    {
        if (!node.isValid() || isVisited(node))
            return;
        // Marked before its entries are followed, so a loop ends: with A linked to B and B back to
        // A, the walk themes B and B's entry for A, then stops because A is marked.
        visited.push_back(node);
        const auto theme = node[IDs::theme].toString();
        // An empty theme ends the walk, so clearing a macro's theme leaves its entries as they
        // were.
        if (theme.isEmpty())
            return;
        for (int i = 0; i < node.getNumChildren(); ++i)
        {
            auto child = node.getChild(i);
            if (child.hasType(IDs::Props))
                continue;
            setTheme(child, theme);
            linked(child);
        }
    }

    void linked(juce::ValueTree entry)
    {
        if (!entry.isValid())
            return;
        const auto type = entry.getType();
        // Passed on even when empty: the target's theme is then cleared too, but nothing below it
        // changes.
        const auto theme = entry[IDs::theme];
        auto knob = context.group(IDs::Params).getChildWithName(type);
        if (knob.isValid())
        {
            setTheme(knob, theme);
            return;
        }
        auto source = context.group(IDs::Macros).getChildWithName(type);
        if (!source.isValid() || isVisited(source))
            return;
        setTheme(source, theme);
        children(source);
    }

private:
    void setTheme(juce::ValueTree node, const juce::var& theme)
    {
        if (node.isValid())
            node.setProperty(IDs::theme, theme, &context.undoManager);
    }

    bool isVisited(const juce::ValueTree& node) const
    {
        // Tree handles compare equal when they refer to the same node, not when their contents
        // match.
        for (const auto& v : visited)
            if (v == node)
                return true;
        return false;
    }

    EventContext& context;
    std::vector<juce::ValueTree> visited;
};

// The step and the batch flag every entry point shares.
struct ThemeStep
{
    // The comma operator fixes the order: the check for a running batch must come before the scope
    // raises the flag, or the outermost call would begin no step.
    explicit ThemeStep(EventContext& context) : batch((beginIfOutermost(context), context)) {}

    static void beginIfOutermost(EventContext& context)
    {
        if (!inBatch(context))
            context.beginNamedTransaction("Theme Change");
    }

    BatchScope batch;
};
} // namespace

void nodeThemeChanged(EventContext& context, const juce::var& payload)
{
    ThemeStep step(context);
    const auto& ids = readValue(payload, "ids");
    if (ids.isArray())
    {
        for (const auto& id : *ids.getArray())
        {
            auto* single = new juce::DynamicObject();
            single->setProperty("id", id);
            single->setProperty("theme", readValue(payload, "theme"));
            // Joins the step held here, but starts with an empty visited list, so a node below two
            // of the ids is walked twice.
            nodeThemeChanged(context, juce::var(single));
        }
        return;
    }
    ThemePropagation(context).themeNode(payload);
}

void applyThemeToChildren(EventContext& context, juce::ValueTree node)
{
    ThemeStep step(context);
    ThemePropagation(context).children(node);
}

void applyThemeToLinked(EventContext& context, juce::ValueTree entry)
{
    ThemeStep step(context);
    ThemePropagation(context).linked(entry);
}
