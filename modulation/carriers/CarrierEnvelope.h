#pragma once

// The automation envelope of a carrier's value slider (parameter 0: a
// macro's value, an LFO's or envelope's free rate), edited through REAPER's
// envelope state chunk for bypass and lane visibility. Message thread.

#include "modulation/carriers/ParamLinkJSFX.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The envelope of parameter 0 of the node's carrier (the first in the list
// with that node id); created when `create` is set and it has none, which
// also takes a bypassed one out of bypass. Null when there is no carrier, its
// track or effect is gone, REAPER gives no envelope, or the envelope's name
// contains "MIDI" in any case: such an envelope is never touched.
TrackEnvelope* carrierValueEnvelope(const CarrierList& carriers, const juce::String& nodeId,
                                    bool create);

// The envelope's whole state chunk. REAPER writes as much of the chunk as
// fits in the buffer it is given (and answers false when it did not fit), so
// the buffer grows (from 32 KiB, doubling up to 64 MiB) until the chunk
// leaves room in it; a chunk is taken only when it then ends with the line
// that closes it. Nothing when REAPER answers false for another cause (the
// buffer not filled) or the chunk cannot be read whole.
std::optional<std::string> readWholeEnvelopeChunk(TrackEnvelope* envelope);

// The same, read into `buffer`, which keeps the size it grew to for the next
// read; the text returned lives in it.
std::optional<std::string_view> readWholeEnvelopeChunk(TrackEnvelope* envelope,
                                                       std::vector<char>& buffer);

// Replaces every `from` in the envelope's chunk by `to` and writes the chunk
// back. Only a whole chunk is ever written back: when it cannot be read
// whole the envelope is left as it is (a chunk cut short would lose its
// points). True when the chunk was written.
bool replaceInEnvelopeChunk(TrackEnvelope* envelope, const std::string& from,
                            const std::string& to);

// Bypasses the envelope (its "ACT 1" lines become "ACT 0") or takes it out
// of bypass (back), through replaceInEnvelopeChunk. True when the chunk was
// written.
bool setEnvelopeBypassed(TrackEnvelope* envelope, bool bypassed);
