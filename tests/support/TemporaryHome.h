#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

// Every run gets a fresh, empty home folder (with its temporary folder), so that settings and data
// files written by the code under test never touch the user's real home.
struct TemporaryHome
{
    TemporaryHome()
    {
        std::string pattern = "/tmp/ferrulo-test-home-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
        {
            path = pattern;
            ::setenv("HOME", path.c_str(), 1);
            // A temporary folder of its own too: test processes run side by
            // side and several pick folder names in the temporary folder.
            const auto temporary = path + "/tmp";
            if (juce::File(temporary).createDirectory())
                ::setenv("TMPDIR", temporary.c_str(), 1);
        }
    }

    ~TemporaryHome()
    {
        if (!path.empty())
            juce::File(path).deleteRecursively();
    }

    std::string path;
};
