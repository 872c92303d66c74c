#pragma once

// After a state load: carriers stand only where the loaded state puts them.
// A carrier is the loaded state's when its node is among the state's
// macros, LFOs and envelopes and it stands on the track of that node's slot;
// every other carrier in the project goes, the instance's records with
// their effects (those of the state it replaced, which a preset load or
// REAPER's undo leaves to this instance) and those no record knows (left by
// an instance the loading one replaced), found by the JSFX file REAPER
// names for them ("fx_ident"). The tracks that held carriers are not
// deleted (they may hold the user's items, sends or lanes): those that no
// slot of the loaded state names are named in one console line.
//
// Message thread, on the tick that finishes the load.

class Extension;

void removeCarriersTheLoadedStateLacks(Extension& extension);
