#pragma once

// Taking MIDI learn's event from REAPER's recent MIDI input.

#include <cstdint>
#include <optional>

// What an event from REAPER's history gives a learn: the status byte, the
// first data byte (0 for a one-byte message) and the channel 1..16.
struct LearnMidiEvent
{
    int status = 0;
    int data = 0;
    int channel = 1;
};

// Where the poll keeps what it took last: the time stamp (samples relative to
// the poll) and the sequence number REAPER gave the event.
struct MidiPollMemory
{
    int32_t& lastEventTime;
    int32_t& lastEventSequence;
};

// REAPER's most recent MIDI input event, unless there is none, it is more
// than 24,000 samples old, or it was taken before. An event is taken (and
// remembered) whatever its kind, so a later poll does not see it again.
// The event is recognised by its sequence number: REAPER answers the same
// event on every poll until a newer one arrives, and its time stamp moves
// with the clock. Nothing when MIDI_GetRecentInputEvent is not bound.
std::optional<LearnMidiEvent> takeRecentMidiEvent(MidiPollMemory memory);
