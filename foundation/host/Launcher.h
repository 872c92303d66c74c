#pragma once

// Opening web addresses, mail addresses and folders with the system's
// default handler. The opener is started as a program with an argument
// vector, never through a shell, so no part of the text is interpreted.
//
//     if (!openUrl(*extension.launcher, url)) ...       // refused or not started
//     openFolder(*extension.launcher, patchFilesFolder);
//
// Tests put a recording Launcher in the Extension's place. Message thread.

#include <juce_core/juce_core.h>

#include <memory>

class Launcher
{
public:
    virtual ~Launcher() = default;

    // Starts the program arguments[0] with the other elements as its
    // arguments, without a shell; false when it could not be started.
    virtual bool launch(const juce::StringArray& arguments) = 0;
};

// The real launcher: a child process per launch (its output discarded);
// children that have ended are reaped at the next launch.
std::unique_ptr<Launcher> makeSystemLauncher();

// The system's opener with `target` as its one argument: "xdg-open" on
// Linux, "open" on macOS, "explorer.exe" on Windows.
juce::StringArray openerArguments(const juce::String& target);

// The addresses the page may have opened: "https://" with a host, and
// "mailto:" with an address (schemes in any case), free of spaces and
// control characters. Anything else, plain "http://" included, is refused.
bool isOpenableUrl(const juce::String& url);

// Opens the address with the default handler when isOpenableUrl; false when
// it was refused or the opener did not start.
bool openUrl(Launcher& launcher, const juce::String& url);

// Opens an existing folder in the file manager; false for anything else or
// when the opener did not start.
bool openFolder(Launcher& launcher, const juce::File& folder);
