/*
 * Turns a JSON mismatch into a GoogleTest failure that names the place and both values.
 * jsonMatches hands the pair to json_match::difference, which calls itself on object members and
 * array elements, lengthening the path as it goes down, and stops at the first mismatch. An empty
 * string travels back up as the sign of a match. The functions share no state, and json() supplies
 * the expected value from literal text.
 */
#pragma once

// Compares JSON values as the page reads them: objects key by key in their
// order, arrays element by element, numbers by value (an integer and a
// real that are equal match), texts, truth values and null exactly.
//
//     EXPECT_TRUE(jsonMatches(received, json(R"({"id": "a", "x": 10})")));

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>

namespace json_match
{
// Truth values are left out, so true does not match 1.
inline bool isNumber(const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble();
}

inline juce::String describe(const juce::var& value)
{
    // The second argument keeps nested values on one line, so the failure message does too.
    return value.isVoid() ? juce::String("null") : juce::JSON::toString(value, true);
}

inline juce::String keysOf(juce::DynamicObject& object)
{
    juce::StringArray keys;
    for (const auto& property : object.getProperties())
        keys.add(property.name.toString());
    return "[" + keys.joinIntoString(", ") + "]";
}

// Empty when the values match, otherwise where and how they differ.
inline juce::String difference(const juce::var& actual, const juce::var& expected,
                               const juce::String& path)
{
    // One number is enough to enter here: 10 against "10" is reported as a mismatch, and the
    // branches below see no numbers.
    if (isNumber(expected) || isNumber(actual))
    {
        if (!isNumber(expected) || !isNumber(actual))
            return path + ": " + describe(actual) + " where " + describe(expected) +
                   " was expected";
        const double a = actual, e = expected;
        // The tolerance is relative above 1 and absolute below: an expected 1000 accepts a
        // deviation of 1e-9, an expected 0 one of 1e-12. A NaN on either side fails the comparison
        // and so counts as a difference.
        return std::abs(a - e) <= 1e-12 * std::max(1.0, std::abs(e))
                   ? juce::String()
                   : path + ": " + juce::String(a, 17) + " where " + juce::String(e, 17) +
                         " was expected";
    }
    if (auto* expectedObject = expected.getDynamicObject())
    {
        auto* actualObject = actual.getDynamicObject();
        if (actualObject == nullptr)
            return path + ": " + describe(actual) + " where an object was expected";
        // Comparing the key lists first catches missing, extra and reordered keys: [a, b] is not
        // [b, a]. The loop below relies on it, since getProperty gives a void value for an absent
        // key, which would pass for null.
        if (keysOf(*actualObject) != keysOf(*expectedObject))
            return path + ": keys " + keysOf(*actualObject) + " where " + keysOf(*expectedObject) +
                   " were expected";
        for (const auto& property : expectedObject->getProperties())
        {
            const auto inner = difference(actualObject->getProperty(property.name), property.value,
                                          path + "." + property.name.toString());
            if (inner.isNotEmpty())
                return inner;
        }
        return {};
    }
    if (const auto* expectedArray = expected.getArray())
    {
        const auto* actualArray = actual.getArray();
        if (actualArray == nullptr)
            return path + ": " + describe(actual) + " where an array was expected";
        // Equal sizes keep the loop's index within both arrays.
        if (actualArray->size() != expectedArray->size())
            return path + ": " + juce::String(actualArray->size()) + " elements where " +
                   juce::String(expectedArray->size()) + " were expected: " + describe(actual);
        for (int i = 0; i < expectedArray->size(); ++i)
        {
            const auto inner =
                difference(actualArray->getReference(i), expectedArray->getReference(i),
                           path + "[" + juce::String(i) + "]");
            if (inner.isNotEmpty())
                return inner;
        }
        return {};
    }
    // The type of the actual value is tested before it is converted, because juce::var would
    // readily turn other types into a bool or a text.
    const bool same = expected.isVoid()   ? actual.isVoid()
                      : expected.isBool() ? actual.isBool() && (bool)actual == (bool)expected
                      : expected.isString()
                          ? actual.isString() && actual.toString() == expected.toString()
                          : false;
    return same ? juce::String()
                : path + ": " + describe(actual) + " where " + describe(expected) + " was expected";
}
} // namespace json_match

// The keys of a JSON object in their order; none for anything else.
inline juce::StringArray jsonKeys(const juce::var& object)
{
    juce::StringArray keys;
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            keys.add(property.name.toString());
    return keys;
}

// The value of a JSON text; a text that is not JSON fails the test.
inline juce::var json(const juce::String& text)
{
    juce::var value;
    const auto result = juce::JSON::parse(text, value);
    // EXPECT_TRUE rather than ASSERT_TRUE, which cannot be used in a function that returns a
    // value; the caller carries on after the failure.
    EXPECT_TRUE(result.wasOk()) << result.getErrorMessage() << "\n" << text;
    return value;
}

inline testing::AssertionResult jsonMatches(const juce::var& actual, const juce::var& expected)
{
    // The root is "$", so a mismatch in the second element of "items" is reported at $.items[1].
    const auto difference = json_match::difference(actual, expected, "$");
    if (difference.isEmpty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << difference;
}
