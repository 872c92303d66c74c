#include "foundation/files/ReplaceFile.h"

namespace
{
const juce::String temporaryMark{"_temp"};

// Whether `stem` (a file name without extension) ends in "_temp<hex>",
// optionally followed by the number getNonexistentChildFile appends:
// digits, after an underscore when the hex ended in a digit.
bool endsWithTemporaryMark(const juce::String& stem)
{
    const int mark = stem.lastIndexOf(temporaryMark);
    if (mark < 0)
        return false;
    auto rest = stem.substring(mark + temporaryMark.length());
    if (const int underscore = rest.indexOfChar('_'); underscore >= 0)
    {
        const auto number = rest.substring(underscore + 1);
        if (number.isEmpty() || !number.containsOnly("0123456789"))
            return false;
        rest = rest.substring(0, underscore);
    }
    return rest.isNotEmpty() && rest.containsOnly("0123456789abcdef");
}

// Whether `fileName` is a temporary file of a write of `target` ("<stem>_temp<hex><ext>",
// with or without the leading ".").
bool isTemporaryFileOf(const juce::String& fileName, const juce::File& target)
{
    const auto extension = target.getFileExtension();
    const auto name = fileName.startsWithChar('.') ? fileName.substring(1) : fileName;
    const auto prefix = target.getFileNameWithoutExtension() + temporaryMark;
    if (!name.startsWith(prefix) || !name.endsWith(extension))
        return false;
    const auto stem = name.dropLastCharacters(extension.length());
    return endsWithTemporaryMark(stem) &&
           stem.lastIndexOf(temporaryMark) == prefix.length() - temporaryMark.length();
}
} // namespace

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
    if (!temporary.overwriteTargetFileWithTemporary())
        return false;
    removeTemporaryFilesOf(file);
    return true;
}

bool isTemporaryFileName(const juce::String& fileName)
{
    if (!fileName.startsWithChar('.'))
        return false;
    const auto dot = fileName.lastIndexOfChar('.');
    const auto stem = dot > 0 ? fileName.substring(1, dot) : fileName.substring(1);
    return endsWithTemporaryMark(stem) && stem.lastIndexOf(temporaryMark) > 0;
}

juce::Array<juce::File> savedFilesIn(const juce::File& folder, const juce::String& wildcard)
{
    juce::Array<juce::File> files;
    if (folder == juce::File() || !folder.isDirectory())
        return files;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, wildcard))
    {
        if (isTemporaryFileName(file.getFileName()))
            file.deleteFile();
        else
            files.add(file);
    }
    return files;
}

void removeTemporaryFilesOf(const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    if (file == juce::File() || !folder.isDirectory())
        return;
    for (const auto& candidate :
         folder.findChildFiles(juce::File::findFiles, false, "*" + file.getFileExtension()))
        if (isTemporaryFileOf(candidate.getFileName(), file))
            candidate.deleteFile();
}
