/*
 * Keeps a node id in a fixed buffer and compares ids by bytes.
 */
#include "modulation/realtime/ModulatorState.h"

#include <algorithm>
#include <cstring>

ModulatorState::ModulatorState(const juce::String& nodeId)
{
    const char* utf8 = nodeId.toRawUTF8();
    // The cut may split a multi-byte character, which the byte comparison tolerates.
    const size_t length = std::min(std::strlen(utf8), (size_t)idCapacity - 1);
    std::memcpy(id, utf8, length);
    id[length] = '\0';
}

bool ModulatorState::hasId(const juce::String& nodeId) const
{
    return std::strncmp(id, nodeId.toRawUTF8(), idCapacity - 1) == 0;
}
