#pragma once

// The host program's commands run against a simulated REAPER, collecting the
// lines each prints.

#include "../reaper/SimFixture.h"

#include "platform/host/Commands.h"

#include <string>
#include <vector>

class CommandTest : public SimTest
{
protected:
    std::vector<std::string> run(const std::string& line)
    {
        std::vector<std::string> printed;
        ferrulohost::CommandHost host{
            sim,
            [&printed](const std::string& text) { printed.push_back(text); },
            [] { return std::vector<std::uint8_t>(); },
            [](const std::vector<std::uint8_t>&) { return false; },
            [] {},
            [&printed](long long ticks, long long blocks)
            { printed.push_back("wait " + std::to_string(ticks) + " " + std::to_string(blocks)); }};
        ferrulohost::runCommand(host, line);
        return printed;
    }
};
