/*
 * Carries a page event from raw JSON to typed values, tree nodes and undo steps. EventContext
 * gathers references to one WebView's state, so a flag set through it is seen by the next event
 * too. The number checks are meant to run before the readers, because the readers report no error
 * and turn bad input into some value. The gesture functions share startNewTransactionOnNextChange
 * to decide whether a write opens a step, and the two scope classes raise a flag and put its
 * earlier value back.
 */
#include "handlers/events/EventFrame.h"
#include "modulation/undo/OutsideEdits.h"

#include "extension/instance/Extension.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/NumberProperties.h"
#include "foundation/shared/NumberText.h"
#include "handlers/host/WebView.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{

// Text is tested before it is converted, since the readers in this frame do not share one
// conversion: readNumber uses number_text, while readInt uses the framework's for text.
bool isFinite(const juce::var& value, NumberPrecision precision)
{
    // Handlers convert a checked value with the framework's conversions:
    // text those would read as another number (an exponent of ten digits or
    // more among others) counts as no finite number.
    if (value.isString() && !number_text::frameworkReadsAlike(value.toString()))
        return false;
    if (!readsAsFiniteNumber(value))
        return false;
    // The narrower limit matters only for values stored as float: 1e39 is finite as a double and
    // passes at full precision, but exceeds the float maximum of about 3.4e38 and fails at single.
    return precision == NumberPrecision::full ||
           std::abs(number_text::numberOf(value)) <= std::numeric_limits<float>::max();
}

// Only reports. The caller still has to return false so that its handler stops before the first
// write.
void refuse(const EventContext& context, const juce::String& why)
{
    showConsoleMessage(
        "Page event " +
        (context.eventName.isEmpty() ? juce::String("(unnamed)") : context.eventName) +
        " refused: " + why + ".");
}

// Walks lists and objects to any depth and stops at the first bad number. Text such as "inf"
// passes here, because only the handler knows which of its keys are read as numbers.
bool holdsNonFiniteJsonNumber(const juce::var& value)
{
    if (value.isDouble())
        return !std::isfinite(static_cast<double>(value));
    if (const auto* array = value.getArray())
        return std::any_of(array->begin(), array->end(), holdsNonFiniteJsonNumber);
    if (auto* object = value.getDynamicObject())
        for (const auto& property : object->getProperties())
            if (holdsNonFiniteJsonNumber(property.value))
                return true;
    return false;
}

// Converting a double outside the int range is undefined in C++, so the value is limited first:
// 3e9 gives 2147483647, and 2.9 gives 2 because the cast drops the fraction.
int clampedToInt(double value)
{
    // NaN compares false with both limits and would reach the cast unchanged, so it has to leave
    // here.
    if (std::isnan(value))
        return 0;
    constexpr auto lowest = (double)std::numeric_limits<int>::min();
    constexpr auto highest = (double)std::numeric_limits<int>::max();
    return (int)juce::jlimit(lowest, highest, value);
}
} // namespace

// The extension, undo manager and modulator node pointers of the view are dereferenced here, so
// they must be set before a context is built. The references also mean that a context must not
// outlive its view.
EventContext::EventContext(WebView& view, Completion completionIn, juce::String eventNameIn)
    : webView(view), eventName(std::move(eventNameIn)), extension(*view.extension), root(view.root),
      undoManager(*view.undoManager), modulatorNodes(*view.modulatorNodes),
      pageUpdates(view.extension->pageUpdates), structuralChangeGuard(view.structuralChangeGuard),
      batchInProgress(view.batchInProgress),
      startNewTransactionOnNextChange(view.startNewTransactionOnNextChange),
      clipboardPatch(view.clipboardPatch), completion(std::move(completionIn))
{
}

juce::ValueTree EventContext::group(const juce::Identifier& groupType) const
{
    return root.getChildWithName(groupType);
}

juce::ValueTree EventContext::findInGroup(const juce::Identifier& groupType,
                                          const juce::String& id) const
{
    return findNodeInGroup(root, groupType, id);
}

juce::ValueTree EventContext::findParam(const juce::String& id) const
{
    return findInGroup(IDs::Params, id);
}

juce::ValueTree EventContext::findMacro(const juce::String& id) const
{
    return findInGroup(IDs::Macros, id);
}

juce::ValueTree EventContext::findComment(const juce::String& id) const
{
    return findInGroup(IDs::Comments, id);
}

juce::ValueTree EventContext::findSlot(const juce::String& id) const
{
    return findInGroup(IDs::Slots, id);
}

void EventContext::beginNamedTransaction(const juce::String& name)
{
    OutsideEdits::beginStep(undoManager, name);
}

void EventContext::beginUnnamedTransaction()
{
    OutsideEdits::beginStep(undoManager);
}

void EventContext::runInPage(const juce::String& script)
{
    webView.evaluateScript(script);
}

void EventContext::fullRefresh(const juce::String& reason)
{
    webView.fullRefresh(reason);
}

bool EventContext::isNativeFunctionCall() const
{
    return completion != nullptr;
}

void EventContext::complete(const juce::var& result)
{
    if (completion == nullptr || completed)
        return;
    // Set before the call, so that a completion which leads back into complete() is not run a
    // second time.
    completed = true;
    completion(result);
}

const juce::var& readValue(const juce::var& payload, const char* key)
{
    // A payload that is not an object has no keys.
    return payload[key];
}

juce::String readText(const juce::var& payload, const char* key)
{
    return readValue(payload, key).toString();
}

int readInt(const juce::var& payload, const char* key)
{
    const auto& value = readValue(payload, key);
    // Doubles and 64-bit integers are the numeric kinds that can exceed an int. Clamping them
    // turns 4294967296 into 2147483647, where a plain narrowing would keep the low 32 bits and
    // give 0.
    if (value.isDouble() || value.isInt64())
        return clampedToInt((double)value);
    return (int)value;
}

double readNumber(const juce::var& payload, const char* key)
{
    return number_text::numberOf(readValue(payload, key));
}

bool readBool(const juce::var& payload, const char* key)
{
    return (bool)readValue(payload, key);
}

// Checks the keys in the order given and reports only the first bad one, so a refused event gives
// one console line.
bool numbersAreFinite(EventContext& context, const juce::var& payload,
                      std::initializer_list<const char*> keys, NumberPrecision precision)
{
    for (const auto* key : keys)
        if (!isFinite(readValue(payload, key), precision))
        {
            refuse(context, "\"" + juce::String(key) + "\" is not a finite number");
            return false;
        }
    return true;
}

bool numbersAreFiniteInEach(EventContext& context, const juce::var& list, const char* listName,
                            std::initializer_list<const char*> keys, NumberPrecision precision)
{
    const auto* elements = list.getArray();
    if (elements == nullptr)
        return true;
    for (const auto& element : *elements)
        for (const auto* key : keys)
            if (!isFinite(readValue(element, key), precision))
            {
                refuse(context, "\"" + juce::String(key) + "\" of an element of \"" +
                                    juce::String(listName) + "\" is not a finite number");
                return false;
            }
    return true;
}

bool jsonNumbersAreFinite(EventContext& context, const juce::var& payload)
{
    if (!holdsNonFiniteJsonNumber(payload))
        return true;
    refuse(context, "it holds a number beyond the range of numbers");
    return false;
}

juce::ValueTree findNodeInGroup(const juce::ValueTree& root, const juce::Identifier& groupType,
                                const juce::String& id)
{
    // A child without an "id" reads as empty text, so without this test an empty id would match
    // such a child.
    if (id.isEmpty())
        return {};
    for (const auto& child : root.getChildWithName(groupType))
        if (child[IDs::id].toString() == id)
            return child;
    return {};
}

void gestureStarted(EventContext& context)
{
    // A flag already set means that the next gesture write opens its own step, so there is nothing
    // to begin here.
    if (context.startNewTransactionOnNextChange)
        return;
    context.startNewTransactionOnNextChange = true;
    context.beginUnnamedTransaction();
}

// After a grab has set the flag, the first write clears it, begins the step and returns true. The
// second write finds it cleared, returns false and joins that step, until gestureEnded sets the
// flag again.
bool beginGestureWrite(EventContext& context, const juce::String& name)
{
    if (!context.startNewTransactionOnNextChange)
        return false;
    context.startNewTransactionOnNextChange = false;
    context.beginNamedTransaction(name);
    return true;
}

void gestureEnded(EventContext& context)
{
    context.startNewTransactionOnNextChange = true;
}

bool inBatch(const EventContext& context)
{
    return context.batchInProgress;
}

// The exchange stores the old value and raises the flag in one go. With two nested scopes the
// outer one keeps false and the inner one true, so the inner destructor leaves the flag raised and
// the outer one lowers it.
BatchScope::BatchScope(EventContext& context)
    : flag(context.batchInProgress), outer(std::exchange(context.batchInProgress, true))
{
}

BatchScope::~BatchScope()
{
    flag = outer;
}

StructuralChangeScope::StructuralChangeScope(EventContext& context)
    : flag(context.structuralChangeGuard), outer(std::exchange(context.structuralChangeGuard, true))
{
}

StructuralChangeScope::~StructuralChangeScope()
{
    flag = outer;
}

GraphEditContext graphEditContextOf(WebView& view)
{
    auto refresh = [&view](const juce::String& reason) { view.fullRefresh(reason); };
    return {*view.extension,      view.root,         *view.undoManager, view.structuralChangeGuard,
            view.batchInProgress, std::move(refresh)};
}

GraphEditContext graphEditContextOf(EventContext& context)
{
    // Captures the context by reference, so the returned object can refresh only while that
    // context exists.
    auto refresh = [&context](const juce::String& reason) { context.fullRefresh(reason); };
    return {context.extension,       context.root,
            context.undoManager,     context.structuralChangeGuard,
            context.batchInProgress, std::move(refresh)};
}
