#pragma once

// The hooks the plug-in registers with REAPER once per process: the timer
// that drives the instance of REAPER's current project, the command hook,
// the keyboard accelerator and the custom action "Ferrulo: Show/Hide UI".
// REAPER calls them on its main thread, the host's message thread; all data
// here is used only there.

#include "reaper/ReaperTypes.h"

class AudioPluginAudioProcessor;

// Registers "timer", "hookcommand2", "accelerator" and "custom_action", in
// this order, and keeps the custom action's command id. Needs plugin_register.
void registerReaperHooks();

// Unregisters all four and forgets the custom action's command id.
void unregisterReaperHooks();

// The command id REAPER gave the custom action; 0 while it has none.
int toggleUiCommandId();

// The first registered instance (by address) whose project is REAPER's
// current project, or nullptr.
AudioPluginAudioProcessor* instanceOfCurrentProject();

// REAPER's timer: one tick of the instance of the current project.
void reaperTimerTick();

// REAPER's command hook. True when the command is handled here and REAPER
// must not run it: transport commands while a page text field has the
// focus, and the custom action. Save commands clear "Unsaved" of the
// instance of the current project and go on to REAPER.
bool reaperHookCommand(KbdSectionInfo* section, int command, int value, int valueHigh,
                       int relativeMode, HWND window);

// REAPER's accelerator hook: -1 (the key goes to the focused window instead
// of REAPER's shortcuts) while a page text field has the focus, 0 otherwise.
int reaperTranslateAccel(MSG* message, accelerator_register_t* record);

// Run in the page when a transport command is kept from REAPER: replaces the
// selection of the focused input or text area by one space, puts the caret
// after it and dispatches a bubbling "input" event.
extern const char* const spaceInsertionScript;
