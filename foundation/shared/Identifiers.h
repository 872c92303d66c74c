#pragma once

// Names shared by every native file: tree types, property keys and file
// extensions of the state tree, the gain range of volume destinations and the
// tempo-sync tables. All are built at static initialisation and never change,
// so any thread may read them.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <utility>

namespace IDs
{
inline const juce::Identifier Ferrulo{"Ferrulo"};
inline const juce::Identifier fruExtension{".fru"};
inline const juce::Identifier frulExtension{".frul"};
inline const juce::Identifier jsonExtension{".json"};
inline const juce::Identifier frpatchExtension{".frpatch"};
// Keys of a patch record (one ".frpatch" file): its picture and its patch text.
inline const juce::Identifier patchPreview{"preview"};
inline const juce::Identifier patchData{"data"};
inline const juce::Identifier Params{"Params"};
inline const juce::Identifier Macros{"Macros"};
inline const juce::Identifier Track{"Track"};
inline const juce::Identifier FX{"FX"};
inline const juce::Identifier Param{"Param"};
inline const juce::Identifier Item{"Item"};
inline const juce::Identifier Take{"Take"};
inline const juce::Identifier UserMin{"UserMin"};
inline const juce::Identifier UserMax{"UserMax"};
inline const juce::Identifier Sendidx{"Sendidx"};
inline const juce::Identifier SendCategory{"SendCategory"};
inline const juce::Identifier Assign{"Assign"};
inline const juce::Identifier TableIdx{"TableIdx"};
inline const juce::Identifier Bypass{"Bypass"};
inline const juce::Identifier Value{"Value"};
inline const juce::Identifier Min{"Min"};
inline const juce::Identifier Max{"Max"};
inline const juce::Identifier ModDepth{"ModDepth"};
inline const juce::Identifier BaseValue{"BaseValue"};
inline const juce::Identifier Skew{"Skew"};
inline const juce::Identifier Direction{"Direction"};
inline const juce::Identifier Bipolar{"Bipolar"};
inline const juce::Identifier Norm_Value{"Norm_Value"};
inline const juce::Identifier Text{"Text"};
inline const juce::Identifier Color{"Color"};
inline const juce::Identifier Name{"Name"};
inline const juce::Identifier X{"X"};
inline const juce::Identifier Y{"Y"};
inline const juce::Identifier Props{"Props"};
inline const juce::Identifier Anchor{"Anchor"};
inline const juce::Identifier rate{"rate"};
inline const juce::Identifier mode{"mode"};
inline const juce::Identifier theme{"theme"};
inline const juce::Identifier snap{"snap"};
inline const juce::Identifier drawMode{"drawMode"};
inline const juce::Identifier gridX{"gridX"};
inline const juce::Identifier gridY{"gridY"};
inline const juce::Identifier freeRate{"freeRate"};
inline const juce::Identifier lfoPosition{"lfoPosition"};
inline const juce::Identifier Slots{"Slots"};
inline const juce::Identifier Slot{"Slot"};
inline const juce::Identifier selected_slot{"selected_slot"};
inline const juce::Identifier Zoom{"Zoom"};
inline const juce::Identifier PanX{"PanX"};
inline const juce::Identifier PanY{"PanY"};
inline const juce::Identifier Comments{"Comments"};
inline const juce::Identifier Comment{"Comment"};
inline const juce::Identifier midi_learn{"midi_learn"};
inline const juce::Identifier edgesOnTop{"edgesOnTop"};
inline const juce::Identifier showModTable{"showModTable"};
inline const juce::Identifier showSlotTable{"showSlotTable"};
inline const juce::Identifier showInfoMode{"showInfoMode"};
inline const juce::Identifier Automation{"Automation"};
inline const juce::Identifier AutomationBypassed{"AutomationBypassed"};
inline const juce::Identifier AlwaysVisible{"AlwaysVisible"};
inline const juce::Identifier collapsed{"collapsed"};
inline const juce::Identifier ParentComment{"ParentComment"};
inline const juce::Identifier nodeMode{"nodeMode"};
inline const juce::Identifier triggerType{"triggerType"};
inline const juce::Identifier triggerPlay{"triggerPlay"};
inline const juce::Identifier triggerRetrig{"triggerRetrig"};
inline const juce::Identifier triggerGate{"triggerGate"};
inline const juce::Identifier showAnchors{"showAnchors"};
inline const juce::Identifier randomY{"randomY"};
inline const juce::Identifier triggerMidiNoteLow{"triggerMidiNoteLow"};
inline const juce::Identifier triggerMidiNoteHigh{"triggerMidiNoteHigh"};
inline const juce::Identifier triggerSidechainThreshold{"triggerSidechainThreshold"};
inline const juce::Identifier envTimeUnit{"envTimeUnit"};
inline const juce::Identifier envLength{"envLength"};
inline const juce::Identifier oneshot{"oneshot"};
inline const juce::Identifier morphValue{"morphValue"};
inline const juce::Identifier MorphSnapshots{"MorphSnapshots"};
inline const juce::Identifier Snapshot{"Snapshot"};
inline const juce::Identifier destProp{"destProp"};
// On a link entry onto an envelope stage: the offset the link put into the
// stage, which the stage holds (run-time, written without undo).
inline const juce::Identifier StageOffset{"StageOffset"};
inline const juce::Identifier showModArcs{"showModArcs"};
inline const juce::Identifier envDelay{"envDelay"};
inline const juce::Identifier envAttack{"envAttack"};
inline const juce::Identifier envHold{"envHold"};
inline const juce::Identifier envDecay{"envDecay"};
inline const juce::Identifier envSustain{"envSustain"};
inline const juce::Identifier envRelease{"envRelease"};
// An envelope's stage properties of "Props", in stage order.
inline const std::array<const juce::Identifier*, 6> envStages{&envDelay, &envAttack,  &envHold,
                                                              &envDecay, &envSustain, &envRelease};
// The patch tree: a copy of chosen nodes with the tracks their knobs use.
inline const juce::Identifier Patch{"Patch"};
inline const juce::Identifier originX{"originX"};
inline const juce::Identifier originY{"originY"};
inline const juce::Identifier PatchMacros{"PatchMacros"};
inline const juce::Identifier PatchParams{"PatchParams"};
inline const juce::Identifier PatchTracks{"PatchTracks"};
inline const juce::Identifier PatchComments{"PatchComments"};
inline const juce::Identifier TrackInfo{"TrackInfo"};
inline const juce::Identifier origIndex{"origIndex"};
inline const juce::Identifier nestLevel{"nestLevel"};
inline const juce::Identifier trackName{"trackName"};
inline const juce::Identifier originalTag{"_originalTag"};
// Property and type names read across the tree beyond the groups above.
inline const juce::Identifier id{"id"};
inline const juce::Identifier UnAssigned{"UnAssigned"};
inline const juce::Identifier TrackGUID{"TrackGUID"};
inline const juce::Identifier FXGUID{"FXGUID"};
inline const juce::Identifier Unsaved{"Unsaved"};
inline const juce::Identifier Hidden{"Hidden"};
inline const juce::Identifier Label{"Label"};
inline const juce::Identifier Collapsed{"Collapsed"};
inline const juce::Identifier color{"color"};
inline const juce::Identifier decimals{"decimals"};
inline const juce::Identifier target{"target"};
// MIDI learn and carrier CC mapping.
inline const juce::Identifier MidiCC{"MidiCC"};
inline const juce::Identifier MidiChannel{"MidiChannel"};
inline const juce::Identifier MidiLearnMacro{"MidiLearnMacro"};
// Sizes of the editor window and of comment and source nodes.
inline const juce::Identifier Width{"Width"};
inline const juce::Identifier Height{"Height"};
inline const juce::Identifier MaxWidth{"MaxWidth"};
inline const juce::Identifier MaxHeight{"MaxHeight"};
// Anchor keys of an LFO shape.
inline const juce::Identifier x{"x"};
inline const juce::Identifier y{"y"};
inline const juce::Identifier tension{"tension"};
// Keys of a modulation arc sent to the page.
inline const juce::Identifier controlId{"controlId"};
inline const juce::Identifier maxOffset{"maxOffset"};
inline const juce::Identifier minOffset{"minOffset"};
inline const juce::Identifier themeId{"themeId"};
// A theme tree and the keys of the theme editor's requests.
inline const juce::Identifier Theme{"Theme"};
inline const juce::Identifier Variables{"Variables"};
inline const juce::Identifier variables{"variables"};
inline const juce::Identifier label{"label"};
inline const juce::Identifier factory{"factory"};
inline const juce::Identifier action{"action"};
inline const juce::Identifier key{"key"};
inline const juce::Identifier value{"value"};
inline const juce::Identifier newId{"newId"};
inline const juce::Identifier newLabel{"newLabel"};
} // namespace IDs

// Gain range of track and send volume destinations: normalised 0..1 maps to
// linear gain 0..4 with unity at 0.5.
inline const juce::NormalisableRange<double> volumeRange{0.0, 4.0, 0.01, 0.5, false};

// Tempo-sync divisions and their LFO cycles per bar (a bar is four quarters).
inline const std::map<juce::String, float> SyncRateTable{
    {"4Bar", 1.0f / 4.0f}, {"4Bar D", 1.0f / 6.0f},  {"4Bar T", 3.0f / 8.0f},
    {"3Bar", 1.0f / 3.0f}, {"3Bar D", 2.0f / 9.0f},  {"3Bar T", 1.0f / 2.0f},
    {"2Bar", 1.0f / 2.0f}, {"2Bar D", 1.0f / 3.0f},  {"2Bar T", 3.0f / 4.0f},
    {"Bar", 1.0f},         {"Bar D", 2.0f / 3.0f},   {"Bar T", 3.0f / 2.0f},
    {"1/2", 2.0f},         {"1/2D", 4.0f / 3.0f},    {"1/2T", 3.0f},
    {"1/4", 4.0f},         {"1/4D", 8.0f / 3.0f},    {"1/4T", 6.0f},
    {"1/8", 8.0f},         {"1/8D", 16.0f / 3.0f},   {"1/8T", 12.0f},
    {"1/16", 16.0f},       {"1/16D", 32.0f / 3.0f},  {"1/16T", 24.0f},
    {"1/32", 32.0f},       {"1/32D", 64.0f / 3.0f},  {"1/32T", 48.0f},
    {"1/64", 64.0f},       {"1/64D", 128.0f / 3.0f}, {"1/64T", 96.0f},
};

// The same 30 names as rows (straight, dotted, triplet) of ten columns; a
// column is one division length in every row.
inline const std::array<std::array<juce::String, 10>, 3> SyncNameTable{{
    {"4Bar", "3Bar", "2Bar", "Bar", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64"},
    {"4Bar D", "3Bar D", "2Bar D", "Bar D", "1/2D", "1/4D", "1/8D", "1/16D", "1/32D", "1/64D"},
    {"4Bar T", "3Bar T", "2Bar T", "Bar T", "1/2T", "1/4T", "1/8T", "1/16T", "1/32T", "1/64T"},
}};

// Position {column, row} of a division name in SyncNameTable; exact match,
// first hit in row order. Unknown names give {3, 0} ("Bar").
inline std::pair<int, int> parseSyncName(const juce::String& name)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 10; ++column)
            if (SyncNameTable[(size_t)row][(size_t)column] == name)
                return {column, row};
    return {3, 0};
}
