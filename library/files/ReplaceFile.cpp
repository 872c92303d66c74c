#include "library/files/ReplaceFile.h"

bool replaceFileContent(const juce::File& file, const juce::String& text)
{
    if (file == juce::File())
        return false;

    const juce::TemporaryFile temporary(file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return false;
        const bool written = out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.flush();
        if (!written || out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
