#pragma once

namespace simreaper
{
// Runs a main-section action as REAPER does: the "hookcommand2" hooks first,
// in registration order, and when none reports it handled, the action itself
// (transport commands change the play state; "save" and "save as" give an
// unsaved project its file name and clear its modified state). Every action
// is recorded. True when a hook handled it.
bool dispatchCommand(int command, int flag);
} // namespace simreaper
