// The batch JSON is written as text, not through juce::var: the page must
// still parse it, with its own JSON.parse, to the object the var-built batch
// described, whatever the keys and texts hold.

#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"
#include "pagechannel/protocol/PageUpdateBatch.h"

#include "PageScriptRunner.h"
#include "support/RecordingWebView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
const auto notANumber = std::numeric_limits<double>::quiet_NaN();
const auto infinity = std::numeric_limits<double>::infinity();

// The batch object as the page is meant to see it, built the way the batch
// once built it: values first, then each non-empty section.
template <typename Section> juce::var objectOf(const Section& map)
{
    auto* object = new juce::DynamicObject();
    for (auto it = map.begin(); it != map.end(); ++it)
        object->setProperty(it.getKey(), juce::var(it.getValue()));
    return juce::var(object);
}

juce::var expectedBatch(const PageUpdateBatch& batch)
{
    auto result = objectOf(batch.values);
    auto& object = *result.getDynamicObject();
    const auto addSection = [&object](const char* key, juce::var section)
    {
        if (section.getDynamicObject()->getProperties().size() > 0)
            object.setProperty(key, section);
    };
    addSection("__displayValues__", objectOf(batch.displayValues));
    addSection("__modDepths__", objectOf(batch.modDepths));
    addSection("__modulatedDisplayValues__", objectOf(batch.modulatedDisplayValues));
    addSection("__modArcs__", objectOf(batch.modArcs));
    return result;
}

// Deep comparison in JSON terms: numbers by value (a non-finite number is
// expected as null), objects by keys in order.
void expectSameJson(const juce::var& expected, const juce::var& actual, const juce::String& path)
{
    SCOPED_TRACE(path.toStdString());
    if (expected.isDouble() || expected.isInt() || expected.isInt64())
    {
        const auto value = (double)expected;
        if (!std::isfinite(value))
            EXPECT_TRUE(actual.isVoid()) << juce::JSON::toString(actual);
        else
            EXPECT_EQ((double)actual, value) << juce::JSON::toString(actual);
    }
    else if (const auto* array = expected.getArray())
    {
        ASSERT_TRUE(actual.isArray());
        ASSERT_EQ(actual.size(), array->size());
        for (int i = 0; i < array->size(); ++i)
            expectSameJson(array->getReference(i), actual[i], path + "[" + juce::String(i) + "]");
    }
    else if (auto* object = expected.getDynamicObject())
    {
        auto* actualObject = actual.getDynamicObject();
        ASSERT_NE(actualObject, nullptr);
        const auto& properties = object->getProperties();
        ASSERT_EQ(actualObject->getProperties().size(), properties.size());
        for (int i = 0; i < properties.size(); ++i)
        {
            const auto name = properties.getName(i);
            EXPECT_EQ(actualObject->getProperties().getName(i), name) << "key order";
            expectSameJson(properties.getValueAt(i), actualObject->getProperty(name),
                           path + "." + name.toString());
        }
    }
    else
    {
        EXPECT_EQ(actual.toString(), expected.toString());
        EXPECT_EQ(actual.isString(), expected.isString());
    }
}

// The page's own parse of a recorded batch call: the script's argument is
// handed to JSON.parse in the engine.
juce::var parsedInPage(const juce::String& batchScript)
{
    const juce::String call = "window.handleReaperParamChangeBatch && "
                              "window.handleReaperParamChangeBatch(";
    if (!batchScript.startsWith(call))
        return {};
    const auto literal =
        batchScript.fromFirstOccurrenceOf(call, false, false).dropLastCharacters(1);
    const auto page = page_script::run({"window.parsed(JSON.parse(" + literal + "))"});
    if (!page.isObject() || page["errors"].size() != 0 || page["calls"].size() != 1)
        return juce::JSON::toString(page); // shows what went wrong
    return page["calls"][0]["args"][0];
}

const std::vector<juce::String>& hostileTexts()
{
    static const std::vector<juce::String> texts{
        "it's 5\" a\\b",
        "line\nbreak\r\ttab",
        juce::String::fromUTF8("\x01\x07\x08\x0b\x0c\x1b\x1f\x7f"),
        juce::String::fromUTF8("sep \xe2\x80\xa8 para \xe2\x80\xa9"),
        "</script><script>alert(1)</script>",
        "');alert(1);//",
        juce::String::fromUTF8("Gr\xc3\xbc\xc3\x9f"
                               "e \xe2\x80\x93 \xe6\x97\xa5 \xf0\x9f\x8e\x9b"),
        "\\u0041 \\n",
        "",
    };
    return texts;
}

const std::vector<double>& numbers()
{
    static const std::vector<double> values{
        0.0,   1.0,    0.1,   1e-7,    0.1 + 0.2,  1.0 / 3.0, 123456789012.5,
        1e300, -0.125, -42.0, -1e-300, notANumber, infinity,  -infinity};
    return values;
}
} // namespace

TEST(PageBatchJson, PageParsesTheSameObjectForHostileKeysTextsAndNumbers)
{
    RecordingWebView view;
    PageUpdateBatch batch;
    batch.webView = &view;

    const auto& texts = hostileTexts();
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const auto key = texts[i] + "#" + juce::String((int)i); // keys must differ
        batch.values.set(key, numbers()[i % numbers().size()]);
        batch.displayValues.set(key, texts[(i + 1) % texts.size()]);
        batch.modulatedDisplayValues.set(key, texts[i]);
    }
    for (size_t i = 0; i < numbers().size(); ++i)
        batch.modDepths.set("depth-" + juce::String((int)i), numbers()[i]);

    auto* arc = new juce::DynamicObject();
    arc->setProperty(texts[0], texts[4]);
    arc->setProperty("maxOffset", notANumber);
    arc->setProperty("minOffset", -0.25);
    arc->setProperty("count", 3);
    arc->setProperty("on", true);
    batch.modArcs.set(texts[3], juce::Array<juce::var>{juce::var(arc), juce::var()});

    const auto expected = expectedBatch(batch);
    batch.flushPageUpdates();

    ASSERT_EQ(view.scripts.size(), 1);
    expectSameJson(expected, parsedInPage(view.scripts[0]), "batch");
}

// Each number alone, written and read back by both parsers.
TEST(PageBatchJson, NumbersReadBackAsTheSameDoubleAndNonFiniteAsNull)
{
    for (const auto value : numbers())
    {
        SCOPED_TRACE(value);
        std::string text;
        json_text::appendNumber(text, value);
        const auto parsed = juce::JSON::parse("[" + juce::String(text) + "]")[0];
        if (std::isfinite(value))
            EXPECT_EQ((double)parsed, value) << text;
        else
            EXPECT_EQ(text, "null");
    }
}

// The multi-line form (theme files, settings and theme replies) is the
// framework's layout, and still standard JSON where the framework's writer is
// not: every hostile text and number reads back in the page as it was.
TEST(PageBatchJson, MultiLineTextHasTheFrameworksLayoutAndParsesInThePage)
{
    const auto plain = juce::JSON::parse(R"({"id": "ruby", "count": 3, "factory": true,
        "none": null, "list": [1, "a", [], {}, [false]], "empty": {},
        "nested": {"variables": {"--bg-app": "#000000", "--text": "#fff"}}})");
    ASSERT_TRUE(plain.isObject());
    const auto plainText = json_text::toMultiLineString(plain);
    EXPECT_EQ(plainText, juce::JSON::toString(plain, false));
    EXPECT_EQ(json_text::toMultiLineString(juce::Array<juce::var>()), "[]");
    EXPECT_EQ(json_text::toMultiLineString(juce::var(new juce::DynamicObject())), "{\r\n}");

    auto* object = new juce::DynamicObject();
    const juce::var value(object);
    const auto& texts = hostileTexts();
    juce::Array<juce::var> list;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        object->setProperty(texts[i] + "#" + juce::String((int)i), texts[(i + 1) % texts.size()]);
        list.add(numbers()[i % numbers().size()]);
    }
    object->setProperty("numbers", list);

    const auto text = json_text::toMultiLineString(value);
    const auto literal = scriptStringLiteral(text);
    const auto page = page_script::run({"window.parsed(JSON.parse(" + literal + "))"});
    ASSERT_TRUE(page.isObject()) << "node could not be run";
    ASSERT_EQ(page["errors"].size(), 0) << juce::JSON::toString(page["errors"]);
    ASSERT_EQ(page["calls"].size(), 1);
    expectSameJson(value, page["calls"][0]["args"][0], "multi-line");
}
