#pragma once

// The host program's commands, one a line on standard input, run on the main
// thread: what a user would do in REAPER around the plug-in (touch or set an
// effect parameter, start and stop the transport, play a note, turn a
// controller's knob, add an effect), what they would see (the tracks, a
// parameter's value), and the plug-in's saved state (print it, save it to a
// file, load a file into a fresh instance). Answers go to standard output,
// one line each, starting with a word that names them ("param", "fx",
// "state", ...) or "error:".

#include "platform/reaper/SimulatedReaper.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ferrulohost
{
struct CommandHost
{
    simreaper::SimulatedReaper& reaper;
    std::function<void(const std::string& line)> print;
    std::function<std::vector<std::uint8_t>()> saveState;
    // Replaces the plug-in with a fresh instance that restores `state`.
    std::function<bool(const std::vector<std::uint8_t>& state)> loadFreshInstance;
    std::function<void()> quit;
    // Answers "waited TICKS BLOCKS" (the timer ticks fired and audio blocks
    // run since the start) once `ticks` more timer ticks have fired and
    // `blocks` more audio blocks have run.
    std::function<void(long long ticks, long long blocks)> wait;
};

// Runs one line; an unknown or malformed one is answered with an error.
void runCommand(CommandHost& host, const std::string& line);

// The command list that "help" and --help print.
extern const char* const commandHelp;

// Text as a JSON string literal (quotes, backslashes and control characters
// escaped), so that any name fits on one line.
std::string quoted(const std::string& text);
} // namespace ferrulohost
