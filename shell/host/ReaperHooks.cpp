/*
 * Connects the process to REAPER's callbacks and routes them to the instance of the current
 * project, looked up afresh each time. While textInputHasFocus is set, the accelerator hook lets
 * keys through to the page, and the command hook turns transport commands into a typed space. The
 * command hook also watches for saves and runs the custom action, whose id is known only between
 * registration and unregistration.
 */
#include "shell/host/ReaperHooks.h"

#include "extension/instance/Extension.h"
#include "shell/processor/PluginProcessor.h"
#include "shell/processor/ProcessorRegistry.h"
#include "foundation/host/ReaperApi.h"
#include "pagechannel/host/TextInputFocus.h"
#include "extension/instance/UnsavedProject.h"
#include "pagechannel/protocol/PageUpdateBatch.h"

// Uses the prototype's value setter because page frameworks such as React can shadow the property
// on the element and miss a plain assignment. With "abcdefg" and characters 2 to 5 selected, the
// result is "ab fg" with the caret at 3.
const char* const spaceInsertionScript =
    "(() => {  const el = document.activeElement;"
    "  if (el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA')) {"
    "    const start = el.selectionStart;    const end = el.selectionEnd;"
    "    const val = el.value;"
    "    const newVal = val.substring(0, start) + ' ' + val.substring(end);"
    "    const setter = Object.getOwnPropertyDescriptor("
    "      el.tagName === 'TEXTAREA' ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype,"
    " 'value'    ).set;"
    "    setter.call(el, newVal);    el.selectionStart = el.selectionEnd = start + 1;"
    "    el.dispatchEvent(new Event('input', { bubbles: true }));  }})();";

namespace
{
constexpr int showFloatingWindow = 3;
constexpr int hideFloatingWindow = 2;

// Zero stands for "not registered".
int customActionCommandId = 0;

// REAPER is given the addresses of these two records, so they need static lifetime, and
// unregistering must pass the same objects.
accelerator_register_t acceleratorRecord{&reaperTranslateAccel, true, nullptr};
custom_action_register_t toggleUiAction{0, "FERRUL_TOGGLE_UI", "Ferrulo: Show/Hide UI", nullptr};

template <typename Function> void* hookAddress(Function* function)
{
    return reinterpret_cast<void*>(function);
}

bool isTransportCommand(int command)
{
    return command == 1007 || command == 1008 || command == 40044 || command == 40073;
}

bool isSaveCommand(int command)
{
    return command == 40026 || command == 40022;
}

void insertSpaceInFocusedField()
{
    if (auto* instance = instanceOfCurrentProject())
        evaluateInPage(instance->getExtension().pageUpdates.webView, spaceInsertionScript);
}

void clearUnsavedOfCurrentProject()
{
    if (auto* instance = instanceOfCurrentProject())
    {
        auto& extension = instance->getExtension();
        clearUnsaved(extension.rootTree);
        extension.paramLinkManager.needsRebuild = true;
    }
}

// Shows or hides the floating window of FX 0 on the first track, where the
// plug-in keeps its own instance. False when the current project has none.
bool toggleHostWindow()
{
    // False lets the command go on to REAPER. The later early exits return true: the action
    // belongs to an instance here, even if its window can't be toggled.
    if (instanceOfCurrentProject() == nullptr)
        return false;
    if (!ReaperApi::bound(ReaperApi::GetTrack, ReaperApi::TrackFX_GetOpen, ReaperApi::TrackFX_Show))
        return true;
    // A null project means the current one, and track indices start at 0.
    MediaTrack* const track = ReaperApi::GetTrack(nullptr, 0);
    if (track == nullptr)
        return true;
    const bool open = ReaperApi::TrackFX_GetOpen(track, 0);
    ReaperApi::TrackFX_Show(track, 0, open ? hideFloatingWindow : showFloatingWindow);
    return true;
}
} // namespace

void registerReaperHooks()
{
    if (!ReaperApi::plugin_register)
        return;
    ReaperApi::plugin_register("timer", hookAddress(&reaperTimerTick));
    ReaperApi::plugin_register("hookcommand2", hookAddress(&reaperHookCommand));
    ReaperApi::plugin_register("accelerator", &acceleratorRecord);
    const int commandId = ReaperApi::plugin_register("custom_action", &toggleUiAction);
    // A failed registration gives no positive id, so the stored one stays as it was.
    if (commandId > 0)
        customActionCommandId = commandId;
}

void unregisterReaperHooks()
{
    if (!ReaperApi::plugin_register)
        return;
    // The leading "-" asks REAPER to remove the entry registered with the same pointer.
    ReaperApi::plugin_register("-timer", hookAddress(&reaperTimerTick));
    ReaperApi::plugin_register("-hookcommand2", hookAddress(&reaperHookCommand));
    ReaperApi::plugin_register("-accelerator", &acceleratorRecord);
    ReaperApi::plugin_register("-custom_action", &toggleUiAction);
    customActionCommandId = 0;
}

int toggleUiCommandId()
{
    return customActionCommandId;
}

AudioPluginAudioProcessor* instanceOfCurrentProject()
{
    if (!ReaperApi::EnumProjects)
        return nullptr;
    // Index -1 asks for the current project; the null buffer of size 0 skips its file name.
    ReaProject* const current = ReaperApi::EnumProjects(-1, nullptr, 0);
    return current == nullptr ? nullptr : ProcessorRegistry::findForProject(current);
}

void reaperTimerTick()
{
    if (auto* instance = instanceOfCurrentProject())
        instance->getExtension().timerTick();
}

bool reaperHookCommand(KbdSectionInfo*, int command, int, int, int, HWND)
{
    if (textInputHasFocus && isTransportCommand(command))
    {
        insertSpaceInFocusedField();
        // Reported as handled even if no instance took the space, so typing never starts or stops
        // the transport.
        return true;
    }
    if (isSaveCommand(command))
        clearUnsavedOfCurrentProject();
    // The zero test keeps command 0 from matching while the action is unregistered.
    if (customActionCommandId != 0 && command == customActionCommandId)
        return toggleHostWindow();
    return false;
}

int reaperTranslateAccel(MSG*, accelerator_register_t*)
{
    return textInputHasFocus ? -1 : 0;
}
