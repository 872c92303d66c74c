/*
 * Turns normalised control values and division names into LFO speeds and divisions, with the sync
 * names and rates taken from shared tables.
 */
#include "modulation/modulators/RateRules.h"

#include "foundation/shared/Identifiers.h"

#include <cmath>

double freeRateToHz(double v)
{
    // At v = 0.5 this is 0.25, squared again 0.0625, which gives 0.9375 Hz.
    const double squared = v * v;
    return 15.0 * squared * squared;
}

float cyclesPerBarFor(const juce::String& divisionName)
{
    const auto found = SyncRateTable.find(divisionName);
    return found != SyncRateTable.end() ? found->second : 1.0f;
}

bool isSyncModeText(const juce::String& modeText)
{
    return modeText.startsWithIgnoreCase("Sync");
}

int syncColumnFor(double v)
{
    const double scaled = v * 9.0;
    if (!(scaled > 0.0))
        return 0; // also a value that is not a number
    // Limited before the cast, so no infinite or huge value reaches the int conversion.
    if (scaled >= 9.0)
        return 9;
    return (int)std::round(scaled);
}

juce::String syncDivisionFor(double v, const juce::String& currentDivision)
{
    const int row = parseSyncName(currentDivision).second;
    return SyncNameTable[(size_t)row][(size_t)syncColumnFor(v)];
}
