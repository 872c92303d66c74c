#include "handlers/events/ThemeEvents.h"

#include "extension/instance/Extension.h"
#include "editing/library/themes/ThemeEditor.h"
#include "handlers/host/WebView.h"

void WebView::sendThemesToPage()
{
    if (extension->themeEditor != nullptr)
        evaluateScript(extension->themeEditor->themesLoadedScript());
}

namespace page_events
{
namespace
{
ThemeEditor* themeEditorOf(EventContext& context)
{
    return context.extension.themeEditor.get();
}
} // namespace

// The one native function that answers the page: every call completes once,
// after the page has the new theme list when the action saved, whether or not
// the save succeeded. "No result" is a void var, which the page receives as
// null: the framework writes an undefined var into the completion's JSON as
// "undefined", which the page cannot parse, so its call would never end.
void onThemeEditorAction(EventContext& context, const juce::var& payload)
{
    auto* editor = themeEditorOf(context);
    if (editor == nullptr)
    {
        context.complete({});
        return;
    }
    const auto result = editor->handleThemeEditorAction(payload);
    const auto action = readText(payload, "action");
    if (action == "save" || action == "saveAs")
        context.webView.sendThemesToPage();
    context.complete(result);
}

void onGetAllThemes(EventContext& context, const juce::var&)
{
    context.webView.sendThemesToPage();
}

void onSaveThemePreset(EventContext& context, const juce::var& payload)
{
    if (auto* editor = themeEditorOf(context);
        editor != nullptr && editor->saveThemePreset(payload))
        context.webView.sendThemesToPage();
}

void onDeleteThemePreset(EventContext& context, const juce::var& payload)
{
    if (auto* editor = themeEditorOf(context);
        editor != nullptr && editor->deleteThemePreset(payload))
        context.webView.sendThemesToPage();
}

void onInitFactoryThemes(EventContext& context, const juce::var& payload)
{
    if (auto* editor = themeEditorOf(context))
        editor->writeFactoryThemes(payload);
    context.webView.sendThemesToPage();
}
} // namespace page_events
