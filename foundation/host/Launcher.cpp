/*
 * Opens addresses and folders by passing them to the desktop's own opener in a child process.
 * openUrl and openFolder test their target first and reach the launcher only when it passes. A
 * true result means that the opener started, not that it showed the target.
 */
#include "foundation/host/Launcher.h"

namespace
{
class SystemLauncher : public Launcher
{
public:
    bool launch(const juce::StringArray& arguments) override
    {
        reapEnded();
        auto process = std::make_unique<juce::ChildProcess>();
        // With stream flags of 0 the child's output is not captured, so no pipe is left unread.
        if (!process->start(arguments, 0))
            return false;
        started.add(process.release());
        return true;
    }

private:
    // isRunning collects the exit status of a child that has ended.
    void reapEnded()
    {
        // Runs backwards because a removal shifts the later entries down.
        for (int i = started.size(); --i >= 0;)
            if (!started.getUnchecked(i)->isRunning())
                started.remove(i);
    }

    juce::OwnedArray<juce::ChildProcess> started;
};

bool isPlainText(const juce::String& text)
{
    for (auto c : text)
        if (c <= 0x20 || c == 0x7f || juce::CharacterFunctions::isWhitespace(c))
            return false;
    return true;
}

// The host part of an address after its "scheme://": up to the first '/',
// '?' or '#'.
juce::String hostOf(const juce::String& rest)
{
    return rest.upToFirstOccurrenceOf("/", false, false)
        .upToFirstOccurrenceOf("?", false, false)
        .upToFirstOccurrenceOf("#", false, false);
}
} // namespace

std::unique_ptr<Launcher> makeSystemLauncher()
{
    return std::make_unique<SystemLauncher>();
}

juce::StringArray openerArguments(const juce::String& target)
{
#if JUCE_WINDOWS
    return {"explorer.exe", target};
#elif JUCE_MAC
    return {"/usr/bin/open", target};
#else
    return {"xdg-open", target};
#endif
}

bool isOpenableUrl(const juce::String& url)
{
    if (!isPlainText(url))
        return false;
    if (url.startsWithIgnoreCase("https://"))
        return hostOf(url.substring(8)).isNotEmpty();
    if (url.startsWithIgnoreCase("mailto:"))
        return url.length() > 7;
    return false;
}

bool openUrl(Launcher& launcher, const juce::String& url)
{
    return isOpenableUrl(url) && launcher.launch(openerArguments(url));
}

bool openFolder(Launcher& launcher, const juce::File& folder)
{
    return folder.isDirectory() && launcher.launch(openerArguments(folder.getFullPathName()));
}
