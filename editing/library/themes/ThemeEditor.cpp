#include "editing/library/themes/ThemeEditor.h"

#include "foundation/files/DamagedFiles.h"
#include "foundation/files/ReplaceFile.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/state/SafeJson.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

namespace
{
// The record keys carried into a theme tree, in their order.
const juce::Identifier* const themeRecordKeys[] = {&IDs::id, &IDs::label, &IDs::color,
                                                   &IDs::factory};

const juce::String cssPrefix{"--"};
const juce::String cssKeyPrefix{"css__"};
const juce::String themeFileExtension{".json"};
constexpr int longestThemeId = 64;

const juce::String factoryOverrideError{"Can't override factory presets"};

// Result objects keep their keys in the order they are set.
struct Result
{
    Result& with(const juce::Identifier& key, const juce::var& value)
    {
        object->setProperty(key, value);
        return *this;
    }
    operator juce::var() const { return juce::var(object.get()); }

    juce::DynamicObject::Ptr object{new juce::DynamicObject()};
};

juce::var failure(const juce::String& error)
{
    return Result().with("success", false).with("error", error);
}

// Only a JSON true counts: "factory" as text or number is not a factory mark.
bool isFactoryRecord(const juce::var& value)
{
    return value.isBool() && (bool)value;
}

juce::String themeJsonText(const juce::ValueTree& tree)
{
    return json_text::toMultiLineString(ThemeEditor::themeTreeToJson(tree));
}

// The file's content when it parses to a JSON object or array; void, and
// the file named on the console (once for each content of it), when not.
juce::var readThemeFile(const juce::File& file)
{
    const auto stamp = fileStampOf(file);
    auto content = safe_json::parse(file);
    if (content.isObject() || content.isArray())
        return content;
    tellFilePassedOver(file, stamp, "the themes", "a theme");
    return {};
}

// Every "*.json" file directly inside the folder, sorted by name so that the
// order does not depend on the file system; temporary files of a write that
// never finished are left out and deleted.
juce::Array<juce::File> themeFilesIn(const juce::File& folder)
{
    auto files = savedFilesIn(folder, "*" + themeFileExtension);
    files.sort();
    return files;
}
} // namespace

ThemeEditor::ThemeEditor(const juce::File& themesFolder) : folder(themesFolder)
{
    loadThemes();
}

void ThemeEditor::loadThemes()
{
    themes.clear();
    for (const auto& file : themeFilesIn(folder))
    {
        const auto record = readThemeFile(file);
        if (!record.isObject())
            continue;
        const auto id = record.getProperty(IDs::id, {}).toString();
        if (id.isNotEmpty())
            themes[id] = record;
    }
}

// --- Theme files ---------------------------------------------------------------

bool ThemeEditor::isAcceptableThemeId(const juce::String& id)
{
    return id.isNotEmpty() && id.length() <= longestThemeId &&
           id.containsOnly("abcdefghijklmnopqrstuvwxyz0123456789-");
}

juce::File ThemeEditor::themeFileFor(const juce::String& id) const
{
    if (folder == juce::File() || !isAcceptableThemeId(id))
        return {};
    const auto file = folder.getChildFile(id + themeFileExtension);
    return file.getParentDirectory() == folder ? file : juce::File();
}

bool ThemeEditor::writeRecordFile(const juce::String& id, const juce::var& record) const
{
    const auto file = themeFileFor(id);
    if (file == juce::File())
        return false;
    folder.createDirectory();
    return saveFileContent(file, json_text::toMultiLineString(record));
}

bool ThemeEditor::writeThemeFile(const juce::var& record)
{
    const auto id = record.getProperty(IDs::id, {}).toString();
    if (!writeRecordFile(id, record))
        return false;
    themes[id] = record;
    return true;
}

void ThemeEditor::writeFactoryThemes(const juce::var& records)
{
    folder.createDirectory();
    if (const auto* array = records.getArray())
        for (const auto& record : *array)
            if (const auto& id = record.getProperty(IDs::id, {}); id.isString())
                writeRecordFile(id.toString(), record);
    loadThemes();
}

bool ThemeEditor::saveThemePreset(const juce::var& record)
{
    if (const auto& given = record.getProperty(IDs::id, {}); !given.isVoid() && !given.isString())
    {
        showConsoleMessage("A theme was not saved: its \"id\" must be text.");
        return false;
    }
    const auto id = record.getProperty(IDs::id, {}).toString();
    if (const auto target = themeFileFor(id); target != juce::File())
    {
        // The list the page would be sent with the record saved.
        juce::Array<juce::var> list;
        for (const auto& file : themeFilesIn(folder))
            if (file != target)
                if (const auto content = readThemeFile(file);
                    content.isObject() || content.isArray())
                    list.add(content);
        list.add(record);
        if (!fitsOnePageReply(json_text::toMultiLineString(juce::var(list))))
        {
            showConsoleMessage("The theme \"" + id +
                               "\" was not saved: the themes would grow "
                               "larger than the editor page can be sent.");
            return false;
        }
    }
    if (!writeRecordFile(id, record))
        return false;
    loadThemes();
    return true;
}

bool ThemeEditor::deleteThemePreset(const juce::var& payload)
{
    const auto file = themeFileFor(payload.getProperty(IDs::themeId, {}).toString());
    if (file == juce::File() || !file.existsAsFile() || !deleteSavedFile(file))
        return false;
    loadThemes();
    return true;
}

juce::var ThemeEditor::readThemeList() const
{
    juce::Array<juce::var> list;
    for (const auto& file : themeFilesIn(folder))
    {
        const auto content = readThemeFile(file);
        if (content.isObject() || content.isArray())
            list.add(content);
    }
    return list;
}

juce::String ThemeEditor::themesLoadedScript() const
{
    return base64EventScript("themesLoaded", json_text::toMultiLineString(readThemeList()));
}

// --- Conversions ----------------------------------------------------------------

juce::String ThemeEditor::cssVariableKey(const juce::String& variableName)
{
    return variableName.startsWith(cssPrefix)
               ? cssKeyPrefix + variableName.substring(cssPrefix.length())
               : variableName;
}

juce::ValueTree ThemeEditor::themeJsonToTree(const juce::var& record)
{
    juce::ValueTree tree{IDs::Theme};
    for (const auto* key : themeRecordKeys)
        tree.setProperty(*key, record.getProperty(*key, {}), nullptr);

    juce::ValueTree variables{IDs::Variables};
    if (auto* object = record.getProperty(IDs::variables, {}).getDynamicObject())
    {
        for (const auto& [name, value] : object->getProperties())
        {
            const auto key = cssVariableKey(name.toString());
            if (key.isNotEmpty())
                variables.setProperty(key, value.toString(), nullptr);
        }
    }
    tree.appendChild(variables, nullptr);
    return tree;
}

juce::var ThemeEditor::themeTreeToJson(const juce::ValueTree& tree)
{
    Result record;
    for (const auto* key : themeRecordKeys)
        record.with(*key, tree.getProperty(*key));

    Result variables;
    const auto variablesTree = tree.getChildWithName(IDs::Variables);
    for (int i = 0; i < variablesTree.getNumProperties(); ++i)
    {
        const auto key = variablesTree.getPropertyName(i).toString();
        const auto name =
            key.startsWith(cssKeyPrefix) ? cssPrefix + key.substring(cssKeyPrefix.length()) : key;
        variables.object->setProperty(name,
                                      variablesTree.getProperty(variablesTree.getPropertyName(i)));
    }
    return record.with("variables", variables);
}

// --- The theme editor -----------------------------------------------------------

juce::var ThemeEditor::handleThemeEditorAction(const juce::var& request)
{
    const auto action = request.getProperty(IDs::action, {}).toString();
    if (action == "selectTheme")
        return selectTheme(request);
    if (action == "editVariable")
        return editVariable(request);
    if (action == "undo")
        return undoOrRedo(true);
    if (action == "redo")
        return undoOrRedo(false);
    if (action == "save")
        return save();
    if (action == "saveAs")
        return saveAs(request);
    if (action == "getEditorState")
        return editorState();
    return juce::var();
}

juce::var ThemeEditor::selectTheme(const juce::var& request)
{
    const auto id = request.getProperty(IDs::themeId, {}).toString();
    const auto found = themes.find(id);
    if (found == themes.end())
        return juce::var();

    selectedThemeId = id;
    workingTheme = themeJsonToTree(found->second);
    undoManager.clearUndoHistory();
    return Result()
        .with("themeJson", themeJsonText(workingTheme))
        .with("canUndo", false)
        .with("canRedo", false);
}

juce::var ThemeEditor::editVariable(const juce::var& request)
{
    if (!workingTheme.isValid())
        return juce::var();
    const auto key = request.getProperty(IDs::key, {}).toString();
    const auto value = request.getProperty(IDs::value, {}).toString();
    if (key.isEmpty())
        return juce::var();

    undoManager.beginNewTransaction();
    if (key == IDs::color.toString() || key == IDs::label.toString())
    {
        workingTheme.setProperty(key, value, &undoManager);
    }
    else
    {
        auto variables = workingTheme.getChildWithName(IDs::Variables);
        if (!variables.isValid())
        {
            variables = juce::ValueTree{IDs::Variables};
            workingTheme.appendChild(variables, &undoManager);
        }
        variables.setProperty(cssVariableKey(key), value, &undoManager);
    }
    return Result().with("canUndo", undoManager.canUndo()).with("canRedo", undoManager.canRedo());
}

juce::var ThemeEditor::undoOrRedo(bool undo)
{
    if (undo && undoManager.canUndo())
        undoManager.undo();
    else if (!undo && undoManager.canRedo())
        undoManager.redo();
    return Result()
        .with("themeJson", themeJsonText(workingTheme))
        .with("canUndo", undoManager.canUndo())
        .with("canRedo", undoManager.canRedo());
}

juce::var ThemeEditor::save()
{
    if (!workingTheme.isValid())
        return juce::var();
    if (isFactoryRecord(workingTheme.getProperty(IDs::factory)))
        return failure(factoryOverrideError);
    return Result().with("success", writeThemeFile(themeTreeToJson(workingTheme)));
}

juce::var ThemeEditor::saveAs(const juce::var& request)
{
    if (!workingTheme.isValid())
        return juce::var();

    const auto newId = request.getProperty(IDs::newId, {}).toString();
    const auto newLabel = request.getProperty(IDs::newLabel, {}).toString();
    if (newId.isEmpty() || newLabel.isEmpty())
        return failure("Missing newId or newLabel");
    if (!isAcceptableThemeId(newId))
        return failure("Invalid theme id");
    if (const auto existing = themes.find(newId); existing != themes.end())
        return failure(isFactoryRecord(existing->second.getProperty(IDs::factory, {}))
                           ? factoryOverrideError
                           : juce::String("Theme ID already exists"));

    auto record = themeTreeToJson(workingTheme);
    auto* object = record.getDynamicObject();
    object->setProperty(IDs::id, newId);
    object->setProperty(IDs::label, newLabel);
    object->setProperty(IDs::factory, false);

    const bool ok = writeThemeFile(record);
    if (ok)
    {
        selectedThemeId = newId;
        workingTheme = themeJsonToTree(record);
        undoManager.clearUndoHistory();
    }
    return Result().with("success", ok).with("newThemeId", newId);
}

juce::var ThemeEditor::editorState()
{
    Result state;
    state.with("selectedThemeId", selectedThemeId)
        .with("canUndo", undoManager.canUndo())
        .with("canRedo", undoManager.canRedo());
    if (workingTheme.isValid())
        state.with("themeJson", themeJsonText(workingTheme));
    return state;
}
