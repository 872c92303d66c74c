#pragma once

// What a page receives of the editor state: the scripts the native side
// sent are run in a real JavaScript engine against a stub window, and the
// documents handed to loadParsedState (Base64 of JSON) and the edge arrays
// handed to refreshEdges are decoded as the page would decode them.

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
inline juce::String decodeBase64Utf8(const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    if (!juce::Base64::convertFromBase64(bytes, text))
        return {};
    return bytes.toUTF8();
}

inline juce::String textArgument(const juce::var& call)
{
    return call["args"][0]["text"].toString();
}
} // namespace page_document

inline PageDocuments documentsReceived(const juce::StringArray& scripts)
{
    PageDocuments received;
    const auto result = page_script::run(scripts);
    if (result.isVoid())
        return received;
    received.ran = true;
    if (const auto* errors = result["errors"].getArray())
        for (const auto& error : *errors)
            received.errors.add(error.toString());
    if (const auto* calls = result["calls"].getArray())
        for (const auto& call : *calls)
        {
            const auto name = call["fn"].toString();
            const auto argument = page_document::textArgument(call);
            if (name == "loadParsedState")
            {
                const auto handOff = json(argument);
                received.sources.add(handOff["source"].toString());
                received.base64.add(handOff["dataBase64"].toString());
                received.documents.add(
                    json(page_document::decodeBase64Utf8(handOff["dataBase64"].toString())));
            }
            else if (name == "refreshEdges")
                received.edgeRefreshes.add(json(argument));
        }
    return received;
}
