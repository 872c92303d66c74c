#pragma once

// An envelope's state chunk: REAPER's project-file text for one envelope,
// e.g. "<PARMENV 0 0.000000 1.000000 0.500000\nEGUID {...}\nACT 1 -1\n...>".

#include "platform/reaper/Model.h"

#include <string>

namespace simreaper
{
std::string renderEnvelopeChunk(const Envelope& envelope);

// Replaces the envelope's state from chunk text: ACT, VIS, ARM, LANEHEIGHT,
// DEFSHAPE and the PT points are read back; other lines and nested blocks
// are kept verbatim. False, leaving the envelope unchanged, for text that is
// not a chunk of this envelope's kind.
bool applyEnvelopeChunk(Envelope& envelope, const std::string& text);
} // namespace simreaper
