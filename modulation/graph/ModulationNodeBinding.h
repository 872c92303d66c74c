#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cstdint>

class ParamLinkJSFX;

// The texts of a track or send volume (in dB with one decimal) and of a
// track or send pan ("C", "50R", "-50L") at the normalised `value`, as a
// node's formatValue gives them. Message thread.
juce::String volumeText(double value);
juce::String panText(double value);

struct ModulationNode;

// Ties a run-time node to its tree and, for macros, LFOs and envelopes, to
// its carrier. There is one per node, at the node's index.
struct ModulationNodeBinding
{
    juce::ValueTree tree;             // a child of "Params" or "Macros"
    ParamLinkJSFX* carrier = nullptr; // not owned; none for knobs
    ModulationNode* node = nullptr;   // not owned; the node array owns it
    double lastTreeValue = 0.0;
    bool automationWriting = false;
    double lastModulatedValue = -1.0;

    // The text REAPER would show for the node's destination at the
    // normalised `value`: an FX parameter's own formatted text (empty when
    // REAPER gives none, or when a track FX no longer is the node's effect
    // or lacks the parameter), a volume in dB with one decimal, a pan as
    // "C", "50R" or "-50L"; empty for any other node. Message thread.
    juce::String formatValue(double value) const;

    // A text the page was given for one of the node's values, with what it
    // was formatted from: the value and where the destination was.
    struct ShownText
    {
        double value = 0.0;
        std::array<std::int32_t, 6> where{};
        juce::String text;
        bool valid = false;
    };

    // The page's texts for the base and the modulated value, formatted again
    // only when the value or the destination changed, or on the node's turn
    // to have its texts checked (a text can change without its value).
    ShownText shownBase{}, shownModulated{};
    int textCheckTurn = 0;

    // The text for `value` through `shown`: formatValue's, from the last
    // call while nothing changed and `recheck` is false.
    const juce::String& shownText(ShownText& shown, double value, bool recheck) const;
};
