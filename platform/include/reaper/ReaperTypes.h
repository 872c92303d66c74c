#pragma once

// REAPER's extension API types as the system uses them: opaque handles, the
// GUID record, the window-message record handed to accelerator hooks, and the
// records passed to plugin_register. Names and layouts follow REAPER's
// published API so the same code builds against REAPER's own SDK.

#include <cstdint>

// Opaque handles. Callers only store and compare them.
class ReaProject;
class MediaTrack;
class MediaItem;
class MediaItem_Take;
class TrackEnvelope;

#ifdef _WIN32
#include <windows.h>
#else
// The Windows types REAPER's API uses, with their published layouts.
struct HWND__;
typedef HWND__* HWND;
typedef unsigned int UINT;
typedef unsigned int DWORD;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;

struct POINT
{
    int x;
    int y;
};

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
#endif

static_assert(sizeof(GUID) == 16, "GUID is 16 bytes without padding");
#ifndef _WIN32
static_assert(sizeof(void*) != 8 || sizeof(MSG) == 48, "MSG has the published 64-bit layout");
#endif

// The action section handed to "hookcommand2"; only its first field is
// published for our purposes.
struct KbdSectionInfo
{
    int uniqueID; // 0 for the main section
};

// Record registered with plugin_register("accelerator", ...).
struct accelerator_register_t
{
    int (*translateAccel)(MSG* msg, accelerator_register_t* ctx);
    bool isLocal;
    void* user;
};

// Record registered with plugin_register("custom_action", ...).
struct custom_action_register_t
{
    int uniqueSectionId;
    const char* idStr;
    const char* name;
    void* extra;
};

static_assert(sizeof(void*) != 8 || sizeof(accelerator_register_t) == 24,
              "accelerator record has the published 64-bit layout");
static_assert(sizeof(void*) != 8 || sizeof(custom_action_register_t) == 32,
              "custom-action record has the published 64-bit layout");

// Callback signatures of the "timer" and "hookcommand2" hooks.
typedef void (*ReaperTimerCallback)();
typedef bool (*ReaperHookCommand2)(KbdSectionInfo* sec, int command, int val, int val2, int relmode,
                                   HWND hwnd);
