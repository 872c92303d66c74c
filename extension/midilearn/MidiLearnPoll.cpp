/*
 * Turns the newest entry of REAPER's MIDI input history into a learn event, at most once per
 * sequence number.
 */
#include "extension/midilearn/MidiLearnPoll.h"

#include "foundation/host/ReaperApi.h"

namespace
{
constexpr int oldestEventTime = -24000;
constexpr int bufferSize = 256;
} // namespace

std::optional<LearnMidiEvent> takeRecentMidiEvent(MidiPollMemory memory)
{
    if (!ReaperApi::MIDI_GetRecentInputEvent)
        return std::nullopt;
    char buffer[bufferSize] = {};
    int length = bufferSize;
    int time = 0, device = 0, loopCount = 0;
    double position = 0.0;
    const int sequence = ReaperApi::MIDI_GetRecentInputEvent(0, buffer, &length, &time, &device,
                                                             &position, &loopCount);
    // A time of -30000 is refused and -100 passes. A refused event leaves the memory as it was.
    if (sequence <= 0 || length <= 0 || time < oldestEventTime ||
        sequence == memory.lastEventSequence)
        return std::nullopt;
    memory.lastEventTime = time;
    memory.lastEventSequence = sequence;

    LearnMidiEvent event;
    event.status = static_cast<unsigned char>(buffer[0]);
    event.data = length >= 2 ? static_cast<unsigned char>(buffer[1]) : 0;
    // The low nibble counts channels from 0: status 0xB3 gives channel 4.
    event.channel = (event.status & 0x0F) + 1;
    return event;
}
