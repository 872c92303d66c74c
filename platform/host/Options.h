#pragma once

#include <string>

namespace ferrulohost
{
struct Options
{
    std::string plugin;   // --plugin <bundle.vst3>
    double seconds = 0.0; // --seconds N; 0 runs until Ctrl-C
};

// False with a message in `error` for arguments the program does not take.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

extern const char* const usage;
} // namespace ferrulohost
