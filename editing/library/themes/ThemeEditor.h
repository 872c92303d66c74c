#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <map>

// The theme store of one instance and the native side of the theme editor.
//
// The store: one file "<id>.json" per theme record in the theme folder, and
// the map `themes` of every record found there, from which slot tracks take
// their colours. The map follows every change this object makes to the
// folder, so a theme written or deleted here is known (or gone) at once.
// A file that does not hold a JSON object or array is left out, and named
// on the console by the first reading that meets it (and again once it
// changes): see tellFilePassedOver.
//
// The editor: one theme at a time loaded into `workingTheme`, a "Theme" tree
// edited one variable at a time through an undo history of its own, saved
// over its file or as a new theme.
//
// Ids become file names only in the form the page gives them: lower-case
// letters, digits and "-", at most 64 characters. Any other id is refused
// and nothing is written or deleted for it.
//
// Message thread only.
class ThemeEditor
{
public:
    // Reads every "*.json" file directly inside `themesFolder` into the map
    // (a write's temporary file left behind is deleted, never read). Writes
    // nothing else; a missing folder leaves the map empty.
    explicit ThemeEditor(const juce::File& themesFolder);

    // --- Theme files -------------------------------------------------------

    // Writes the record to the file named by its "id" (the whole file, in
    // the multi-line JSON form) and, on success, into the map. False, with
    // nothing written, for an empty or refused id.
    bool writeThemeFile(const juce::var& record);

    // The page's factory themes (an array of records): each record with an
    // acceptable id (text) is written over its file, whatever that held.
    // Elements without one are skipped; a payload that is not an array
    // writes nothing.
    void writeFactoryThemes(const juce::var& records);

    // One record from the page, written over its file. Returns whether it
    // was written (an empty or refused id writes nothing; an id that is not
    // text, with a console line).
    bool saveThemePreset(const juce::var& record);

    // Deletes the file of the payload's "themeId". Returns whether a file
    // was deleted (a missing file or a refused id deletes nothing; a file
    // that cannot be deleted is kept, with a console line naming it).
    bool deleteThemePreset(const juce::var& payload);

    // Every record of the folder for the page, in file-name order: each
    // file's content that parses to a JSON object or array. An empty array
    // when the folder is missing.
    juce::var readThemeList() const;

    // The script that sends readThemeList to the page as "themesLoaded".
    juce::String themesLoadedScript() const;

    // --- The theme editor ---------------------------------------------------

    // One request of the page's "themeEditorAction": {action, ...}. Returns
    // the action's result object, or no result (a void var, which reaches the
    // page as null) for an unknown action or an unmet precondition.
    juce::var handleThemeEditorAction(const juce::var& request);

    // A theme record as a "Theme" tree: "id", "label", "color", "factory"
    // (absent keys become properties without value) and a "Variables" child
    // with one text property per variable, named by cssVariableKey.
    static juce::ValueTree themeJsonToTree(const juce::var& record);

    // A "Theme" tree as a record {id, label, color, factory, variables};
    // values the tree lacks become null. An invalid tree gives all nulls and
    // empty variables.
    static juce::var themeTreeToJson(const juce::ValueTree& tree);

    // The tree property name of a CSS variable: "--x" is kept as "css__x",
    // any other name as it is.
    static juce::String cssVariableKey(const juce::String& variableName);

    // Whether an id may name a theme file (see above).
    static bool isAcceptableThemeId(const juce::String& id);

    juce::File folder;
    // Theme id (exact, case-sensitive) to its record, a JSON object.
    std::map<juce::String, juce::var> themes;
    juce::String selectedThemeId;
    juce::ValueTree workingTheme;
    juce::UndoManager undoManager;

private:
    // The file of a theme id inside the folder, or an empty file when the id
    // is refused or would resolve outside the folder.
    juce::File themeFileFor(const juce::String& id) const;
    // Writes one record's multi-line JSON to the file of `id` (creating the
    // folder), through a temporary file and a move.
    bool writeRecordFile(const juce::String& id, const juce::var& record) const;
    // Reads the map anew from the folder.
    void loadThemes();

    juce::var selectTheme(const juce::var& request);
    juce::var editVariable(const juce::var& request);
    juce::var undoOrRedo(bool undo);
    juce::var save();
    juce::var saveAs(const juce::var& request);
    juce::var editorState();

    JUCE_DECLARE_NON_COPYABLE(ThemeEditor)
};
