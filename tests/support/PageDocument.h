#pragma once

// What a page receives of the editor state: the scripts the native side
// sent are run in a real JavaScript engine against a stub window, whose
// loadParsedState reads its argument as the page does (JSON, then the
// document from Base64, strict UTF-8 and JSON.parse) and whose refreshEdges
// parses its edge array.

#include "support/JsonMatch.h"
#include "unit/PageScriptRunner.h"

#include <juce_core/juce_core.h>

struct PageDocuments
{
    bool ran = false;          // the scripts could be run at all
    juce::StringArray errors;  // scripts that failed in the page
    juce::StringArray sources; // each load's "source"
    juce::StringArray base64;  // each load's "dataBase64", as sent
    juce::Array<juce::var> documents;
    juce::Array<juce::var> edgeRefreshes;

    const juce::var& lastDocument() const { return documents.getReference(documents.size() - 1); }
};

namespace page_document
{
inline const char* pageStub = R"JS(
window.loads = [];
window.edgeRefreshes = [];
window.loadParsedState = (text) => {
  const handOff = JSON.parse(text);
  const bytes = Uint8Array.from(atob(handOff.dataBase64), c => c.charCodeAt(0));
  window.loads.push({ source: handOff.source, base64: handOff.dataBase64,
                      document: JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes)) });
};
window.refreshEdges = (text) => { window.edgeRefreshes.push(JSON.parse(text)); };
)JS";
} // namespace page_document

inline PageDocuments documentsReceived(const juce::StringArray& scripts)
{
    PageDocuments received;
    auto all = scripts;
    all.insert(0, page_document::pageStub);
    const auto result = page_script::run(all);
    if (result.isVoid())
        return received;
    received.ran = true;
    for (const auto& error : *result["errors"].getArray())
        received.errors.add(error.toString());
    for (const auto& load : *result["globals"]["loads"].getArray())
    {
        received.sources.add(load["source"].toString());
        received.base64.add(load["base64"].toString());
        received.documents.add(load["document"]);
    }
    for (const auto& edges : *result["globals"]["edgeRefreshes"].getArray())
        received.edgeRefreshes.add(edges);
    return received;
}
