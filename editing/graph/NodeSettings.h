#pragma once

// User settings that new nodes take on, read at every call (never cached).
// Message thread.

// New macros, LFOs, envelopes and knobs show their modulation arcs unless
// the user setting "global.collapsedArcs" is on (absent: off).
bool newNodesShowModArcs();
