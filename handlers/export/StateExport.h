#pragma once

// The editor state document: the whole editor state of one instance as the
// page loads it (its graph's nodes and edges, the modulation table, the
// slots, the view and the panel flags), built afresh from the state tree,
// the instance's MIDI-learn and mapping state and a few REAPER queries.
// Extension::parseReact sends it; building it changes nothing in the tree.

#include "handlers/export/ExportContext.h"

class Extension;

struct EditorState
{
    juce::var document;
    juce::var edges; // the document's "edges", sent again 100 ms later
};

// What the export reads of an instance.
ExportInputs exportInputsOf(const Extension& extension);

EditorState buildEditorState(const ExportInputs& inputs);

// The document as UTF-8 JSON text (keys in order, one line).
std::string editorStateJson(const juce::var& document);

// The page's load of a document: the document goes as Base64 of its JSON
// text inside {"source": "parseReact", "dataBase64": ...}.
juce::String loadParsedStateScript(const juce::var& document);

// The page's refresh of its edges with the given edge array.
juce::String refreshEdgesScript(const juce::var& edges);

// How long after a document its edges are sent again.
constexpr int edgeRefreshDelayMs = 100;
