#include "platform/host/Options.h"

#include "platform/host/Commands.h"

#include <cstdlib>
#include <cstring>

namespace ferrulohost
{
std::string usage()
{
    return std::string(
               "usage: ferrulo_host --plugin <Ferrulo.vst3> [--seconds N] [--no-demo-graph]\n"
               "Runs the plug-in in a simulated REAPER project, saved as Demo.RPP, and prints\n"
               "REAPER's console. The plug-in's saved state holds a macro and an LFO linked to\n"
               "the demo effects' parameters, with the transport playing; with --no-demo-graph\n"
               "the plug-in starts afresh and the transport stands. Stops after N seconds, on\n"
               "\"quit\", at the end of its input (unless --seconds is given), or on Ctrl-C,\n"
               "SIGTERM or SIGHUP.\n\n") +
           commandHelp;
}

bool parseOptions(int argc, char** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h")
        {
            options.helpOnly = true;
            return true;
        }
        if (arg == "--plugin" && hasValue)
            options.plugin = argv[++i];
        else if (arg == "--no-demo-graph")
            options.demoGraph = false;
        else if (arg == "--seconds" && hasValue)
        {
            char* end = nullptr;
            options.seconds = std::strtod(argv[++i], &end);
            if (end == nullptr || *end != '\0' || options.seconds < 0)
            {
                error = "--seconds needs a number of seconds";
                return false;
            }
        }
        else
        {
            error = "unknown or incomplete argument: " + arg;
            return false;
        }
    }
    if (options.plugin.empty())
    {
        error = "--plugin is required";
        return false;
    }
    return true;
}
} // namespace ferrulohost
