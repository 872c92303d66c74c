#pragma once

// Typed attribute tables of tracks and sends, keyed as REAPER names them.

#include "platform/reaper/Model.h"

namespace simreaper
{
// Every numeric track attribute the simulator knows, with a new track's value.
InfoTable newTrackInfo();

// Every numeric send attribute, with a new send's value.
InfoTable newSendInfo();

// The value, or null for a key the table lacks.
InfoValue* findInfo(InfoTable& table, const char* key);
} // namespace simreaper
