#include "platform/host/Options.h"

#include <cstdlib>
#include <cstring>

namespace ferrulohost
{
const char* const usage = "usage: ferrulo_host --plugin <Ferrulo.vst3> [--seconds N]\n"
                          "Runs the plug-in in a simulated REAPER project and prints REAPER's\n"
                          "console. Stops after N seconds, or on Ctrl-C.\n";

bool parseOptions(int argc, char** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--plugin" && hasValue)
            options.plugin = argv[++i];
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
