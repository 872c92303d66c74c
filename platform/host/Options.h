#pragma once

#include <string>

namespace ferrulohost
{
struct Options
{
    std::string plugin;    // --plugin <bundle.vst3>
    double seconds = 0.0;  // --seconds N; 0 runs until Ctrl-C or "quit"
    bool demoGraph = true; // --no-demo-graph: the plug-in starts afresh
    bool helpOnly = false; // --help
};

// False with a message in `error` for arguments the program does not take.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// The usage text, with the commands the program takes on standard input.
std::string usage();
} // namespace ferrulohost
