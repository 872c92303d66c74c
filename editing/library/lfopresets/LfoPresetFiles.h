#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string_view>

// LFO and envelope preset files: one node's whole Props, settings and curve,
// as XML text in "<kind><slot>.frul" inside the "LFO" or "ENV" folder of the
// presets folder. Slots are integers, so a file name never leaves its
// folder. The page's bank shows slots 0..31.
namespace lfo_presets
{
constexpr int bankSize = 32;

// The folder of one kind: "ENV" or "LFO" in the presets folder; no file
// when the presets folder is unknown.
juce::File kindFolder(const juce::File& presetsFolder, bool isEnv);

// "LFO3.frul" or "ENV3.frul" in the kind's folder (negative slots give
// "LFO-1.frul"); no file when the presets folder is unknown.
juce::File slotFile(const juce::File& presetsFolder, bool isEnv, int slot);

// The file text of Props: the framework's XML text (header line and a blank
// line, attributes wrapped after 60 characters, two spaces of indent, CRLF
// after every line).
juce::String presetText(const juce::ValueTree& props);

// Writes presetText(props) as the file's whole content through a temporary
// file moved into place; creates the folder first. A file in the slot that
// is neither empty nor a preset (see bank) is first set aside whole as
// "<name>.damaged" (the first free name, see setAsideDamagedFile), and the
// console says so; one that cannot be set aside is kept, and nothing is
// written. A folder in the file's place is kept, and the console says so.
// Returns whether the file now holds the preset.
bool writePreset(const juce::File& file, const juce::ValueTree& props);

// The tree in a preset file (attributes as text; a number property that
// does not read as a finite number left out, the grid sizes held to their
// range: see boundStoredNumbers); invalid when the file is
// missing, a folder or not XML.
juce::ValueTree readPreset(const juce::File& file);

// The tree of a preset file's content (its bytes), read as readPreset reads
// the file.
juce::ValueTree readPresetText(std::string_view content);

// The slot a file name (without extension) stands for: its trailing digits,
// negative with a "-" right before them, 0 without digits. Names whose
// number is too long to hold give a slot outside the bank.
int slotOfName(const juce::String& name);

// The bank of one kind's folder: bankSize entries, each null or the curve of
// that slot's file as [{x, y, tension}]. Files that do not parse, lie outside
// the bank or hold no "Anchor" children leave their slot as it was; two files
// of one slot: the later in listing order wins. A file of the bank's slots
// that is damaged (not empty, and not read as a preset) is named on the
// console, once for each content of it in a program run (see
// tellFilePassedOver). Temporary files of a write that never finished are
// left out and deleted.
juce::var bank(const juce::File& folder);

// "LFO_PRESET_BANK_UPDATE" with the bank as Base64 of its JSON text.
juce::String bankScript(const juce::var& bank);
} // namespace lfo_presets
