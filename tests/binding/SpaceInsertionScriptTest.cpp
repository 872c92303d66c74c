// The script that types a space into the page when REAPER's transport
// command is kept from REAPER, run in a JavaScript engine (node) against a
// small stand-in for the page's focused element.

#include "plugin/ReaperHooks.h"
#include "unit/PageScriptRunner.h"

#include <gtest/gtest.h>

namespace
{
// Reads the case from argv[2], runs the script of argv[3] and prints the
// element's value, caret, how its value was written and the events it got.
const char* elementRunner = R"JS(
const fs = require('fs');
const vm = require('vm');
const c = JSON.parse(process.argv[2]);
class Element {
  constructor(tagName, value, start, end) {
    this.tagName = tagName; this._value = value; this.selectionStart = start; this.selectionEnd = end;
    this.writes = 0; this.events = [];
  }
  dispatchEvent(e) { this.events.push({ type: e.type, bubbles: e.bubbles }); return true; }
}
const valueProperty = {
  get() { return this._value; },
  set(v) { this._value = String(v); this.writes++; },
};
class HTMLInputElement extends Element {}
class HTMLTextAreaElement extends Element {}
Object.defineProperty(HTMLInputElement.prototype, 'value', valueProperty);
Object.defineProperty(HTMLTextAreaElement.prototype, 'value', valueProperty);
const make = { INPUT: HTMLInputElement, TEXTAREA: HTMLTextAreaElement, DIV: Element };
const el = c.tagName ? new make[c.tagName](c.tagName, c.value, c.start, c.end) : null;
class Event { constructor(type, init) { this.type = type; this.bubbles = !!(init && init.bubbles); } }
vm.runInNewContext(fs.readFileSync(process.argv[3], 'utf8'),
                   { document: { activeElement: el }, HTMLInputElement, HTMLTextAreaElement, Event });
process.stdout.write(JSON.stringify(el ? { value: el._value, caret: el.selectionStart,
  caretEnd: el.selectionEnd, writes: el.writes, events: el.events } : {}));
)JS";

juce::var runOnElement(const juce::var& element)
{
    const auto node = page_script::findNode();
    if (node == juce::File())
        return {};
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("ferrulo-space-script", "", false);
    folder.createDirectory();
    const auto runner = folder.getChildFile("runner.js");
    const auto script = folder.getChildFile("script.js");
    runner.replaceWithText(elementRunner, false, false, nullptr);
    script.replaceWithText(spaceInsertionScript, false, false, nullptr);

    juce::ChildProcess process;
    juce::var result;
    if (process.start(juce::StringArray{node.getFullPathName(), runner.getFullPathName(),
                                        juce::JSON::toString(element, true),
                                        script.getFullPathName()}))
    {
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish(30000);
        result = juce::JSON::parse(output);
    }
    folder.deleteRecursively();
    return result;
}

juce::var element(const char* tagName, const char* value, int start, int end)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("tagName", tagName);
    object->setProperty("value", value);
    object->setProperty("start", start);
    object->setProperty("end", end);
    return juce::var(object);
}
} // namespace

TEST(SpaceInsertionScript, HasItsFixedLength)
{
    EXPECT_EQ(juce::String(spaceInsertionScript).length(), 585);
}

TEST(SpaceInsertionScript, ReplacesTheSelectionOfTheFocusedFieldByOneSpace)
{
    if (page_script::findNode() == juce::File())
        GTEST_SKIP() << "node is not installed";

    struct Case
    {
        const char* tagName;
        const char* value;
        int start, end;
        const char* expected;
        int caret;
    };
    const Case cases[] = {
        {"INPUT", "hello world", 5, 11, "hello ", 6},
        {"INPUT", "ab", 1, 1, "a b", 2},
        {"INPUT", "", 0, 0, " ", 1},
        {"TEXTAREA", "line one\nline two", 0, 4, "  one\nline two", 1},
        {"TEXTAREA", "end", 3, 3, "end ", 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.tagName) + " " + c.value);
        const auto result = runOnElement(element(c.tagName, c.value, c.start, c.end));
        ASSERT_TRUE(result.isObject());
        EXPECT_EQ(result["value"].toString(), c.expected);
        EXPECT_EQ(static_cast<int>(result["caret"]), c.caret);
        EXPECT_EQ(static_cast<int>(result["caretEnd"]), c.caret);
        EXPECT_EQ(static_cast<int>(result["writes"]), 1);
        ASSERT_EQ(result["events"].size(), 1);
        EXPECT_EQ(result["events"][0]["type"].toString(), "input");
        EXPECT_TRUE(static_cast<bool>(result["events"][0]["bubbles"]));
    }
}

TEST(SpaceInsertionScript, LeavesOtherElementsAlone)
{
    if (page_script::findNode() == juce::File())
        GTEST_SKIP() << "node is not installed";

    const auto onDiv = runOnElement(element("DIV", "text", 1, 2));
    ASSERT_TRUE(onDiv.isObject());
    EXPECT_EQ(onDiv["value"].toString(), "text");
    EXPECT_EQ(static_cast<int>(onDiv["writes"]), 0);
    EXPECT_EQ(onDiv["events"].size(), 0);

    auto* nothingFocused = new juce::DynamicObject();
    nothingFocused->setProperty("tagName", "");
    EXPECT_TRUE(runOnElement(juce::var(nothingFocused)).isObject());
}
