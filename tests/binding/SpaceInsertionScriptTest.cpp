// The script that types a space into the page when REAPER's transport
// command is kept from REAPER, run in a JavaScript engine (node) against a
// small stand-in for the page's focused element.

#include "shell/host/ReaperHooks.h"
#include "unit/PageScriptRunner.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
// Reads the cases (focused elements) from argv[2], runs the script of argv[3]
// once per case and prints, per case, the element's value, caret, how often
// its value was written and the events it got.
const char* elementRunner = R"JS(
const fs = require('fs');
const vm = require('vm');
const cases = JSON.parse(process.argv[2]);
const script = fs.readFileSync(process.argv[3], 'utf8');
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
class Event { constructor(type, init) { this.type = type; this.bubbles = !!(init && init.bubbles); } }
process.stdout.write(JSON.stringify(cases.map(c => {
  const el = c.tagName ? new make[c.tagName](c.tagName, c.value, c.start, c.end) : null;
  try {
    vm.runInNewContext(script, { document: { activeElement: el }, HTMLInputElement, HTMLTextAreaElement, Event });
  } catch (e) { return { error: String(e) }; }
  return el ? { value: el._value, caret: el.selectionStart, caretEnd: el.selectionEnd,
                writes: el.writes, events: el.events } : {};
})));
)JS";

// One result per element, in order; void when node could not run.
juce::var runOnElements(const juce::Array<juce::var>& elements)
{
    // The tests look for node themselves and skip without it, so this void result does not reach
    // their checks as a failure.
    const auto node = page_script::findNode();
    if (node == juce::File())
        return {};
    // Picks a name that is not taken yet, so the scripts of another run are not overwritten or
    // deleted.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("ferrulo-space-script", "", false);
    folder.createDirectory();
    const auto runner = folder.getChildFile("runner.js");
    const auto script = folder.getChildFile("script.js");
    // The flags write UTF-8 without a byte-order mark, and the null line ending leaves the text's
    // own line ends as they are, so node reads the script as the plug-in holds it.
    runner.replaceWithText(elementRunner, false, false, nullptr);
    script.replaceWithText(spaceInsertionScript, false, false, nullptr);

    juce::ChildProcess process;
    juce::var result;
    // node sees itself as argv[0] and the runner as argv[1], which makes the JSON argv[2] and the
    // script's path argv[3], as the runner expects.
    if (process.start(juce::StringArray{node.getFullPathName(), runner.getFullPathName(),
                                        juce::JSON::toString(juce::var(elements), true),
                                        script.getFullPathName()}))
    {
        // Reading comes before waiting: a child with much output would otherwise stall on a full
        // pipe while this side waits for it to end.
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish(30000);
        // Output that is not JSON parses to void, which has size 0 and so fails the callers' size
        // checks.
        result = juce::JSON::parse(output);
    }
    folder.deleteRecursively();
    return result;
}

// The property names are those the runner reads. An empty tagName is falsy in JavaScript and
// stands for a page with nothing focused; start and end are the selection's character offsets.
juce::var element(const char* tagName, const char* value, int start, int end)
{
    auto* object = new juce::DynamicObject();
    object->setProperty("tagName", tagName);
    object->setProperty("value", value);
    object->setProperty("start", start);
    object->setProperty("end", end);
    // The var takes shared ownership of the reference-counted object, so nobody deletes it by
    // hand.
    return juce::var(object);
}
} // namespace

TEST(SpaceInsertionScript, HasItsFixedLength)
{
    // Counts characters without the terminating zero. Any edit that changes the script's length
    // has to change this number too.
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
    // Equal offsets insert and different ones replace. In "hello world", 5 to 11 covers " world",
    // so "hello" plus one space remains with the caret at 5 + 1 = 6; in "ab", 1 to 1 removes
    // nothing and gives "a b" with the caret at 2.
    const Case cases[] = {
        {"INPUT", "hello world", 5, 11, "hello ", 6},
        {"INPUT", "ab", 1, 1, "a b", 2},
        {"INPUT", "", 0, 0, " ", 1},
        {"TEXTAREA", "line one\nline two", 0, 4, "  one\nline two", 1},
        {"TEXTAREA", "end", 3, 3, "end ", 4},
    };
    juce::Array<juce::var> elements;
    for (const auto& c : cases)
        elements.add(element(c.tagName, c.value, c.start, c.end));
    const auto results = runOnElements(elements);
    // Has to stop the test: with no results the loop below would run zero times and pass.
    ASSERT_EQ(results.size(), static_cast<int>(std::size(cases)));

    for (int i = 0; i < results.size(); ++i)
    {
        const auto& c = cases[i];
        const auto& result = results[i];
        SCOPED_TRACE(juce::String(c.tagName) + " " + c.value);
        // The runner sets "error" only when the script throws; a property that is absent reads as
        // empty text.
        EXPECT_EQ(result["error"].toString(), "");
        EXPECT_EQ(result["value"].toString(), c.expected);
        EXPECT_EQ(static_cast<int>(result["caret"]), c.caret);
        // Both ends of the selection must sit behind the space, or the next key typed would
        // replace text.
        EXPECT_EQ(static_cast<int>(result["caretEnd"]), c.caret);
        // The runner counts writes in the setter it puts on the prototypes, and the initial value
        // bypasses that setter, so 1 means the script wrote once.
        EXPECT_EQ(static_cast<int>(result["writes"]), 1);
        ASSERT_EQ(result["events"].size(), 1);
        EXPECT_EQ(result["events"][0]["type"].toString(), "input");
        // An input event that bubbles also reaches listeners on the field's ancestors, not just
        // those on the field.
        EXPECT_TRUE(static_cast<bool>(result["events"][0]["bubbles"]));
    }
}

TEST(SpaceInsertionScript, LeavesOtherElementsAlone)
{
    if (page_script::findNode() == juce::File())
        GTEST_SKIP() << "node is not installed";

    const auto results = runOnElements({element("DIV", "text", 1, 2), element("", "", 0, 0)});
    ASSERT_EQ(results.size(), 2);
    const auto& onDiv = results[0];
    EXPECT_EQ(onDiv["error"].toString(), "");
    EXPECT_EQ(onDiv["value"].toString(), "text");
    EXPECT_EQ(static_cast<int>(onDiv["writes"]), 0);
    EXPECT_EQ(onDiv["events"].size(), 0);
    // For a null element the runner returns an empty object, so the absence of an error is all
    // there is to check.
    EXPECT_EQ(results[1]["error"].toString(), "") << "nothing focused";
}
