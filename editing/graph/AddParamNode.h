#pragma once

#include "extension/capture/ParameterCapture.h"

class Extension;

// Makes a knob node ("Param" + the smallest free number) for a captured
// target. Outside mapping mode the knob goes under "Params" at (x, y),
// snapped, and the page hears of it at once. In mapping mode it goes one
// step right of a new link entry from the mapping macro, both pushed clear
// of the slot's other nodes, and the entry's range widens while the mode
// lasts; the caller refreshes the page.
//
// False, with nothing changed, for a parameter named after the maker
// ("Quorvel...") and for a target that a knob already has (same track, FX
// and parameter, and the same send for a send). True otherwise, also when
// in mapping mode the macro is gone or already links to that knob type (then
// nothing is added). Message thread only.
bool addParamNode(Extension& extension, const CapturedTarget& target, int x, int y);
