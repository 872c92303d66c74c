// The native theme editor: one sequence of the page's "themeEditorAction"
// requests against a theme folder, each with the result the page receives.

#include "ThemeFixture.h"

using namespace theme_fixture;

namespace
{
// A result as one line of JSON, with "themeJson" (a text the page parses)
// shown parsed, and no result as "no result".
juce::String shown(const juce::var& result)
{
    // An undefined var is not void, so without this check it would slip past the next test and be
    // compared as ordinary text.
    EXPECT_FALSE(result.isUndefined()) << "the framework cannot send undefined to the page";
    if (result.isVoid())
        return "no result";
    // hasProperty is false for anything but an object holding the key, so plain answers such as
    // {"success":true} go straight to the last line.
    if (result.hasProperty("themeJson"))
    {
        const auto text = result["themeJson"].toString();
        // JUCE ends the lines of multi-line JSON with CR LF, and even a theme of nulls spans
        // several lines, so a text without the pair was written in one-line form.
        EXPECT_TRUE(text.contains("\r\n")) << "themeJson in the multi-line form";
        // A copied var shares its object with the original. The clone keeps the replacement below
        // out of the result the caller holds.
        auto copy = result.clone();
        // Setting a key that exists keeps its position, so the expected texts list the keys in the
        // order the editor answered with. The parsed value also spares them a JSON text escaped
        // within JSON.
        copy.getDynamicObject()->setProperty("themeJson", juce::JSON::parse(text));
        return oneLine(copy);
    }
    return oneLine(result);
}

// What undo and redo answer before a selection. The four plain fields become null while
// "variables" stays an empty object, and the record "bare" below shows the same rule for single
// missing fields.
const char* const allNullTheme =
    R"({"id":null,"label":null,"color":null,"factory":null,"variables":{}})";

// The steps depend on each other: each runs on the selection, history and files left by those
// before it, so inserting or moving one can change the expected text of later ones.
struct Step
{
    // Parsed only when the step runs.
    const char* request;
    // An owned string, because many expected texts are joined at run time from shared pieces such
    // as the prefix "mine".
    juce::String expected;
};
} // namespace

TEST_F(ThemeFolderTest, ThemeEditorActionsAnswerAsThePageExpects)
{
    // The three files must exist before the editor is built, since its constructor reads the
    // folder into the map that selection looks in.
    writeFile("cyberpunk.json", R"({"id": "cyberpunk", "label": "Cyberpunk", "color": "#00f0ff",
        "variables": {"--bg-app": "#080808"}, "factory": true})");
    // "plain" lacks the leading dashes and is still kept as a variable, while "extra" at the top
    // level is dropped from the editor's answers and from the saved file.
    writeFile("mine.json", R"({"id": "mine", "label": "Mine", "color": "#123456",
        "variables": {"--bg-app": "#000000", "plain": "x"}, "factory": false,
        "extra": "not kept by the editor"})");
    // Lacks "color", "factory" and "variables", to show how missing fields are answered and saved.
    writeFile("bare.json", R"({"id": "bare", "label": "Bare"})");
    ThemeEditor editor(themes);

    // Ends after the comma so that each step can append its own "variables". It fits only while
    // the colour is #123456, so the steps between the colour edit and its undo spell the record
    // out.
    const juce::String mine = R"({"id":"mine","label":"Mine","color":"#123456","factory":false,)";
    // Four edits build the history: background #111111, background #222222, colour #abcdef, then
    // "--new-var", whose number 5 is stored as the text "5". Three undos take back the variable,
    // the colour and the second background, leaving #111111; one redo brings #222222 again, and
    // that state is saved. Saving keeps the history, so undo and redo both stay possible, whereas
    // save-as starts the new theme with none. Selecting an unknown id answers nothing and leaves
    // the current selection and its history alone.
    const Step steps[] = {
        // Nothing selected yet.
        {R"({"action": "undo"})",
         R"({"themeJson":)" + juce::String(allNullTheme) + R"(,"canUndo":false,"canRedo":false})"},
        {R"({"action": "redo"})",
         R"({"themeJson":)" + juce::String(allNullTheme) + R"(,"canUndo":false,"canRedo":false})"},
        {R"({"action": "getEditorState"})",
         R"({"selectedThemeId":"","canUndo":false,"canRedo":false})"},
        {R"({"action": "editVariable", "key": "--bg-app", "value": "#111111"})", "no result"},
        {R"({"action": "save"})", "no result"},
        {R"({"action": "saveAs", "newId": "x", "newLabel": "X"})", "no result"},
        {R"({"action": "nonsense"})", "no result"},
        {R"({})", "no result"},
        {R"({"action": "selectTheme", "themeId": "nope"})", "no result"},

        // Editing a user theme: one undo step per edit.
        {R"({"action": "selectTheme", "themeId": "mine"})",
         R"({"themeJson":)" + mine +
             R"("variables":{"--bg-app":"#000000","plain":"x"}},"canUndo":false,"canRedo":false})"},
        {R"({"action": "editVariable", "key": "", "value": "#111111"})", "no result"},
        {R"({"action": "editVariable", "key": "--bg-app", "value": "#111111"})",
         R"({"canUndo":true,"canRedo":false})"},
        {R"({"action": "editVariable", "key": "--bg-app", "value": "#222222"})",
         R"({"canUndo":true,"canRedo":false})"},
        {R"({"action": "editVariable", "key": "color", "value": "#abcdef"})",
         R"({"canUndo":true,"canRedo":false})"},
        {R"({"action": "editVariable", "key": "--new-var", "value": 5})",
         R"({"canUndo":true,"canRedo":false})"},
        {R"({"action": "getEditorState"})",
         R"({"selectedThemeId":"mine","canUndo":true,"canRedo":false,"themeJson":{"id":"mine",)"
         R"("label":"Mine","color":"#abcdef","factory":false,"variables":{"--bg-app":"#222222",)"
         R"("plain":"x","--new-var":"5"}}})"},
        {R"({"action": "undo"})",
         R"({"themeJson":{"id":"mine","label":"Mine","color":"#abcdef","factory":false,)"
         R"("variables":{"--bg-app":"#222222","plain":"x"}},"canUndo":true,"canRedo":true})"},
        {R"({"action": "undo"})",
         R"({"themeJson":)" + mine +
             R"("variables":{"--bg-app":"#222222","plain":"x"}},"canUndo":true,"canRedo":true})"},
        {R"({"action": "undo"})",
         R"({"themeJson":)" + mine +
             R"("variables":{"--bg-app":"#111111","plain":"x"}},"canUndo":true,"canRedo":true})"},
        {R"({"action": "redo"})",
         R"({"themeJson":)" + mine +
             R"("variables":{"--bg-app":"#222222","plain":"x"}},"canUndo":true,"canRedo":true})"},
        {R"({"action": "save"})", R"({"success":true})"},
        {R"({"action": "getEditorState"})",
         R"({"selectedThemeId":"mine","canUndo":true,"canRedo":true,"themeJson":)" + mine +
             R"("variables":{"--bg-app":"#222222","plain":"x"}}})"},

        // Save as: the three refusals, then a new theme that becomes the one edited.
        {R"({"action": "saveAs", "newId": "mine-copy"})",
         R"({"success":false,"error":"Missing newId or newLabel"})"},
        {R"({"action": "saveAs", "newLabel": "Copy"})",
         R"({"success":false,"error":"Missing newId or newLabel"})"},
        {R"({"action": "saveAs", "newId": "Mine Copy", "newLabel": "Mine Copy"})",
         R"({"success":false,"error":"Invalid theme id"})"},
        {R"({"action": "saveAs", "newId": "cyberpunk", "newLabel": "Mine"})",
         R"({"success":false,"error":"Can't override factory presets"})"},
        {R"({"action": "saveAs", "newId": "mine", "newLabel": "Mine"})",
         R"({"success":false,"error":"Theme ID already exists"})"},
        {R"({"action": "saveAs", "newId": "mine-copy", "newLabel": "Mine Copy"})",
         R"({"success":true,"newThemeId":"mine-copy"})"},
        {R"({"action": "getEditorState"})",
         R"({"selectedThemeId":"mine-copy","canUndo":false,"canRedo":false,"themeJson":)"
         R"({"id":"mine-copy","label":"Mine Copy","color":"#123456","factory":false,)"
         R"("variables":{"--bg-app":"#222222","plain":"x"}}})"},
        {R"({"action": "saveAs", "newId": "mine-copy", "newLabel": "Again"})",
         R"({"success":false,"error":"Theme ID already exists"})"},

        // Factory themes are not saved over.
        {R"({"action": "selectTheme", "themeId": "cyberpunk"})",
         R"({"themeJson":{"id":"cyberpunk","label":"Cyberpunk","color":"#00f0ff","factory":true,)"
         R"("variables":{"--bg-app":"#080808"}},"canUndo":false,"canRedo":false})"},
        {R"({"action": "save"})", R"({"success":false,"error":"Can't override factory presets"})"},

        // A record without "factory" or "variables" edits and saves.
        {R"({"action": "selectTheme", "themeId": "bare"})",
         R"({"themeJson":{"id":"bare","label":"Bare","color":null,"factory":null,"variables":{}},)"
         R"("canUndo":false,"canRedo":false})"},
        {R"({"action": "editVariable", "key": "label", "value": "Bare Two"})",
         R"({"canUndo":true,"canRedo":false})"},
        {R"({"action": "save"})", R"({"success":true})"},
        {R"({"action": "selectTheme", "themeId": "nope"})", "no result"},
        {R"({"action": "getEditorState"})",
         R"({"selectedThemeId":"bare","canUndo":true,"canRedo":false,"themeJson":)"
         R"({"id":"bare","label":"Bare Two","color":null,"factory":null,"variables":{}}})"},
    };

    for (size_t i = 0; i < std::size(steps); ++i)
    {
        // Numbered from 1 and shown with the request, to find a failing entry in the table.
        SCOPED_TRACE(juce::String((int)i + 1) + ": " + steps[i].request);
        // A mismatch does not stop the loop, so one wrong step can make later ones fail too; start
        // from the lowest number reported.
        EXPECT_EQ(shown(editor.handleThemeEditorAction(record(steps[i].request))),
                  steps[i].expected);
    }

    // Saved files hold the editor's five keys, nothing more; the theme saved
    // from is left as it was by save-as.
    EXPECT_EQ(oneLine(juce::JSON::parse(themes.getChildFile("mine.json"))),
              R"({"id":"mine","label":"Mine","color":"#123456","factory":false,)"
              R"("variables":{"--bg-app":"#222222","plain":"x"}})");
    // The colour is #123456 because its edit had been undone before save-as, which copies the
    // edited state and replaces only id and label.
    EXPECT_EQ(oneLine(juce::JSON::parse(themes.getChildFile("mine-copy.json"))),
              R"({"id":"mine-copy","label":"Mine Copy","color":"#123456","factory":false,)"
              R"("variables":{"--bg-app":"#222222","plain":"x"}})");
    // Saving writes the missing fields out: "color" and "factory" as null and "variables" as an
    // empty object.
    EXPECT_EQ(oneLine(juce::JSON::parse(themes.getChildFile("bare.json"))),
              R"({"id":"bare","label":"Bare Two","color":null,"factory":null,"variables":{}})");
    // "variables" still precedes "factory", as this test wrote it. The editor's own order is the
    // reverse, so the refused save did not rewrite the file.
    EXPECT_EQ(oneLine(juce::JSON::parse(themes.getChildFile("cyberpunk.json"))),
              R"({"id":"cyberpunk","label":"Cyberpunk","color":"#00f0ff",)"
              R"("variables":{"--bg-app":"#080808"},"factory":true})");
    // Save-as also enters the new theme in the map of the running editor, which was built before
    // that file existed.
    EXPECT_EQ(editor.themes.at("mine-copy")["label"].toString(), "Mine Copy");
}

// Each edit is an undo step of the theme editor's own history, and a new
// selection drops what was not saved.
TEST_F(ThemeFolderTest, SelectingAThemeDropsItsUnsavedHistory)
{
    writeFile("one.json", R"({"id": "one", "variables": {"--a": "1"}})");
    writeFile("two.json", R"({"id": "two", "variables": {}})");
    ThemeEditor editor(themes);

    editor.handleThemeEditorAction(record(R"({"action": "selectTheme", "themeId": "one"})"));
    // The values go from "1" to "0", "1" and "2", so each edit differs from the value before it.
    // JUCE records no undo action for setting an equal value, and a repeat could leave fewer
    // steps.
    for (int i = 0; i < 3; ++i)
        editor.handleThemeEditorAction(record(
            R"({"action": "editVariable", "key": "--a", "value": ")" + juce::String(i) + R"("})"));
    juce::StringArray steps;
    // Works on the undo manager directly, since the page's "undo" answer carries no description.
    // The list's length then counts the steps.
    while (editor.undoManager.canUndo())
    {
        // Read before undoing, because the description is that of the step that would be undone
        // next.
        steps.add(editor.undoManager.getUndoDescription());
        editor.undoManager.undo();
    }
    EXPECT_EQ(steps.size(), 3) << "one unnamed step per edit";
    // Leaves one step to undo and two to redo, so the selection below has both kinds of history to
    // drop.
    editor.undoManager.redo();

    const auto selected =
        editor.handleThemeEditorAction(record(R"({"action": "selectTheme", "themeId": "two"})"));
    EXPECT_EQ(shown(selected),
              R"({"themeJson":{"id":"two","label":null,"color":null,)"
              R"("factory":null,"variables":{}},"canUndo":false,"canRedo":false})");
    // Asks the manager itself, in addition to the flags in the answer.
    EXPECT_FALSE(editor.undoManager.canRedo());
    // Compared with the exact text written above; a save would have turned it into multi-line
    // form.
    EXPECT_EQ(themes.getChildFile("one.json").loadFileAsString(),
              R"({"id": "one", "variables": {"--a": "1"}})")
        << "unsaved edits never reach the file";

    // Editing the "Variables" of a tree that lost them recreates the child in
    // the same step.
    editor.workingTheme.removeAllChildren(nullptr);
    editor.handleThemeEditorAction(
        record(R"({"action": "editVariable", "key": "--b", "value": "#fff"})"));
    EXPECT_EQ(oneLine(ThemeEditor::themeTreeToJson(editor.workingTheme)["variables"]),
              R"({"--b":"#fff"})");
    // A single undo has to remove both the value and the child made for it. Were they two steps,
    // an empty "Variables" child would remain.
    editor.handleThemeEditorAction(record(R"({"action": "undo"})"));
    EXPECT_FALSE(editor.workingTheme.getChildWithName("Variables").isValid());
}
