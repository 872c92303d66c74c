#pragma once

// An instance with an open (recording) page in a simulated REAPER project,
// whose state tree a test replaces by a small fixture written as XML; the
// export's scripts are run as the page runs them and the document the page
// loads is decoded. Every REAPER call the instance makes is counted.

#include "audio/ReaperCallWrap.h"
#include "support/CarrierProject.h"
#include "extension/instance/Extension.h"
#include "support/PageDocument.h"
#include "support/RecordingWebView.h"

#include <array>
#include <memory>

// Counts the calls of each REAPER function by its binding position.
struct CountedReaperCalls
{
    static inline std::array<int, reaper::functionCount> counts{};

    template <std::size_t index, typename Result, typename... Args>
    static Result call(Result (*real)(Args...), Args... args)
    {
        ++counts[index];
        return real(args...);
    }
};

class EditorStateExport : public CarrierProject
{
protected:
    EditorStateExport();
    ~EditorStateExport() override;

    // Replaces the instance's tree by the "Ferrulo" tree of the XML text
    // (its properties are texts, as in a restored state).
    void load(const juce::String& xml);
    juce::ValueTree macros() const { return extension->macrosTree; }
    juce::ValueTree params() const { return extension->paramsTree; }
    juce::ValueTree child(const juce::String& id) const;

    // Exports and returns what the page received for this export.
    juce::var exported();
    PageDocuments received() const { return documentsReceived(page.scripts); }

    // One node, its data, an edge or a row of a document by id; null when
    // absent.
    static juce::var withId(const juce::var& array, const juce::String& id);
    static juce::var nodeData(const juce::var& document, const juce::String& id);
    static juce::StringArray idsOf(const juce::var& array);

    static int calls(std::size_t index) { return CountedReaperCalls::counts[index]; }
    static void resetCalls() { CountedReaperCalls::counts.fill(0); }

    // Lets the message loop run for that long (timers fire in it).
    static void runMessagesFor(int milliseconds);

    RecordingWebView page;
    std::unique_ptr<Extension> extension;
};
