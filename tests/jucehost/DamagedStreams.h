#pragma once

namespace juce_host
{
// Restores `count` damaged component-state streams (the plug-in's blob and
// the framework's trailer, mutated from `seed`) into one instance through
// JUCE's VST3 hosting, checking now and then that it still passes audio
// unchanged and, at the end, that it restores a sound state again. Prints a
// summary; 0 when nothing failed (a crash or a hang ends the process).
int runDamagedStreams(long count, unsigned seed);
} // namespace juce_host
