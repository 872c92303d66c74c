#pragma once

// Live MIDI input through the current project, as far as effects that react
// to MIDI are concerned.
//
// An event from a device reaches every track whose record input takes MIDI
// from that device and channel, that is armed and monitored (monitoring
// "not while playing" only while stopped). It passes each effect of the
// track's chain in order and then every send whose MIDI is not switched off
// (source-channel filter and destination-channel remap applied) to the
// destination's chain, once per track and event. Effects other than JSFX
// pass MIDI on unchanged.
//
// JSFX are not compiled. A JSFX reacts to MIDI through its sliders, by name,
// as the maker's carrier scripts do:
// - a control change on the "MIDI Channel" slider's channel sets the input
//   slider of every controller slider that holds its number to value / 127:
//   "MIDI CC" feeds "MIDI Input", "<Name> CC" feeds "<Name> MIDI In";
// - pitch bend on that channel sets "MIDI Input" to (msb * 128 + lsb) / 16383
//   when "MIDI CC" holds 128;
// - a note-on with velocity above 0 between "Note Low" and "Note High" (both
//   included, any channel) sets "Note Gate" to 1; a note-off, or a note-on
//   with velocity 0, in that range sets it to 0.
// A script's own slider changes record no automation and change nothing else.

#include "platform/reaper/State.h"

#include <cstdint>
#include <vector>

namespace simreaper
{
// Call with the state's lock held.
void playLiveMidi(State& state, const std::vector<std::uint8_t>& bytes, int device);
} // namespace simreaper
