// The handler frame's payload reading and node lookup, and the answers of the
// native functions.

#include "foundation/shared/Identifiers.h"
#include "support/RecordingWebView.h"
#include "support/VarObject.h"
#include "handlers/events/EventRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using test_support::object;

namespace
{

// An empty id leaves the property out altogether, so the node is one that has no id, not one whose
// id is the empty text.
juce::ValueTree node(const juce::String& type, const juce::String& id)
{
    juce::ValueTree tree{type};
    if (id.isNotEmpty())
        tree.setProperty(IDs::id, id, nullptr);
    return tree;
}
} // namespace

TEST(EventFrame, PayloadsThatAreNotObjectsReadAsDefaults)
{
    // Six of these are no objects at all, and the last is an object that lacks "key". A handler
    // must not be able to tell the two apart.
    const juce::var payloads[] = {
        {}, 5, 2.5, true, "text", juce::Array<juce::var>{1, "a"}, object({{"other", 1}}),
    };
    for (const auto& payload : payloads)
    {
        SCOPED_TRACE(juce::JSON::toString(payload, true));
        // Only readValue shows that the key is absent, by a void var; the typed readers fall back
        // to their type's zero value.
        EXPECT_TRUE(readValue(payload, "key").isVoid());
        EXPECT_EQ(readText(payload, "key"), "");
        EXPECT_EQ(readInt(payload, "key"), 0);
        EXPECT_EQ(readNumber(payload, "key"), 0.0);
        EXPECT_FALSE(readBool(payload, "key"));
    }
}

TEST(EventFrame, KeysConvertAsTheFrameworkDoesWithIntegersKeptInRange)
{
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto intMin = std::numeric_limits<int>::min();
    // Each row holds a value and what the readers make of it. Integers are cut toward zero, so
    // -2.9 reads as -2, and held at the limits of int: 1 << 40 reads as intMax, where keeping only
    // its low 32 bits would give 0.
    const struct
    {
        juce::var value;
        juce::String text;
        int integer;
        double number;
        bool boolean;
    } cases[] = {
        {12.5, "12.5", 12, 12.5, true},
        {-2.9, "-2.9", -2, -2.9, true},
        {0, "0", 0, 0.0, false},
        {"7", "7", 7, 7.0, true},
        {true, "1", 1, 1.0, true},
        {1e20, "1.0e20", intMax, 1e20, true},
        {-1e20, "-1.0e20", intMin, -1e20, true},
        {(juce::int64)1 << 40, "1099511627776", intMax, 1099511627776.0, true},
    };
    for (const auto& c : cases)
    {
        const auto payload = object({{"key", c.value}});
        SCOPED_TRACE(juce::JSON::toString(payload, true));
        EXPECT_EQ(readText(payload, "key"), c.text);
        EXPECT_EQ(readInt(payload, "key"), c.integer);
        EXPECT_DOUBLE_EQ(readNumber(payload, "key"), c.number);
        EXPECT_EQ(readBool(payload, "key"), c.boolean);
    }
    // NaN has no nearest limit to be held at, so it reads as 0. It stands outside the table
    // because NaN equals nothing, itself included, and the number column could not be compared.
    const auto notANumber = object({{"key", std::numeric_limits<double>::quiet_NaN()}});
    EXPECT_EQ(readInt(notANumber, "key"), 0);
}

TEST(EventFrame, ANodeIsTheFirstDirectChildOfItsGroupWithExactlyThatId)
{
    juce::ValueTree root{IDs::Ferrulo};
    juce::ValueTree macros{IDs::Macros};
    root.appendChild(macros, nullptr);
    // This node's child carries "control-1", and a later sibling repeats "macro-1": the first
    // shows that the search stays on one level, the second that the earlier node wins.
    auto first = node("Macro1", "macro-1");
    first.appendChild(node("Param1", "control-1"), nullptr);
    macros.appendChild(first, nullptr);
    macros.appendChild(node("Macro2", "macro-1"), nullptr);
    macros.appendChild(node("Macro3", ""), nullptr);

    // Comparing two ValueTrees asks whether they refer to the same node, not whether their
    // contents match, so the second "macro-1" would fail here.
    EXPECT_EQ(findNodeInGroup(root, IDs::Macros, "macro-1"), first);
    EXPECT_FALSE(findNodeInGroup(root, IDs::Macros, "Macro-1").isValid()) << "case matters";
    EXPECT_FALSE(findNodeInGroup(root, IDs::Macros, "control-1").isValid()) << "no deeper";
    // "Macro3" has no id property, which reads as empty text, so a plain comparison with "" would
    // wrongly find it.
    EXPECT_FALSE(findNodeInGroup(root, IDs::Macros, "").isValid()) << "an empty id finds none";
    EXPECT_FALSE(findNodeInGroup(root, IDs::Params, "macro-1").isValid()) << "no such group";
}

// Only "themeEditorAction" answers the page, once per call, with or without
// an argument; the four others leave the page's promise pending.
TEST(EventFrame, OnlyTheThemeEditorsNativeFunctionCompletesAndOnlyOnce)
{
    RecordingWebView view;
    const auto options = withPageEvents({}, view);
    for (const auto& [name, function] : options.getNativeFunctions())
    {
        // The second list passes one argument more than the payload, which must not change the
        // number of answers.
        for (const auto& arguments :
             {juce::Array<juce::var>{}, juce::Array<juce::var>{object({{"action", "list"}}), 2}})
        {
            SCOPED_TRACE(name.toString() + " with " + juce::String(arguments.size()) +
                         " arguments");
            juce::Array<juce::var> answers;
            // The count is read as soon as the function returns, so it takes in only answers given
            // during the call.
            function(arguments, [&answers](juce::var result) { answers.add(result); });
            EXPECT_EQ(answers.size(), name.toString() == "themeEditorAction" ? 1 : 0);
        }
    }

    juce::Array<juce::var> answers;
    // A context given a completion stands for a native function call; the one built from the view
    // alone, further down, stands for an event.
    EventContext call(view, [&answers](juce::var result) { answers.add(result); });
    EXPECT_TRUE(call.isNativeFunctionCall());
    call.complete(1);
    call.complete(2);
    // The first answer stays and the second is dropped, neither added nor put in its place.
    EXPECT_EQ(answers, juce::Array<juce::var>{1});
    EventContext event(view);
    EXPECT_FALSE(event.isNativeFunctionCall());
    event.complete(3); // nobody to answer: ignored
}

// Every registered handler takes a payload of any shape without failing.
TEST(EventFrame, EveryHandlerTakesPayloadsThatAreNotObjects)
{
    RecordingWebView view;
    for (const auto& entry : pageEventTable())
        for (const juce::var& payload :
             {juce::var(), juce::var(5), juce::var("text"), juce::var(juce::Array<juce::var>{1})})
        {
            SCOPED_TRACE(entry.name);
            // This stays empty for entries that are not native functions, as their events have
            // nobody to answer.
            juce::WebBrowserComponent::NativeFunctionCompletion completion;
            if (entry.kind == PageEventKind::nativeFunction)
                completion = [](juce::var) {};
            view.receivePageEvent(entry, payload, completion);
        }
    // A handler that raised one of these flags and then left early on an odd payload would leave
    // it raised for the events after it.
    EXPECT_FALSE(view.structuralChangeGuard);
    EXPECT_FALSE(view.batchInProgress);
}
