/*
 * Creates a node's script file if it is absent: the id and folder are checked, the text goes to a
 * hidden temporary file, and that file takes the real name only after a complete write.
 */
#include "modulation/carriers/JsfxCarrierWriter.h"
#include "foundation/shared/Identifiers.h"

#include "modulation/carriers/JsfxCarrierPaths.h"
#include "modulation/carriers/JsfxCarrierScripts.h"

namespace
{

bool writeWhole(const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    const bool written = out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.flush();
    // Checked after the flush, since buffered bytes may fail only on reaching the disk.
    return written && out.getStatus().wasOk();
}
} // namespace

juce::File writeCarrierScriptIfMissing(const juce::File& folder, const juce::ValueTree& node)
{
    const auto file = carrierScriptFile(folder, node.getProperty(IDs::id).toString());
    if (file == juce::File() || file.existsAsFile())
        return file;
    if (folder.createDirectory().failed())
        return file;
    const juce::TemporaryFile temporary(file, juce::TemporaryFile::useHiddenFile);
    // The stream is closed when writeWhole returns, before the file is moved.
    if (writeWhole(temporary.getFile(), buildCarrierScript(node)))
        temporary.overwriteTargetFileWithTemporary();
    return file;
}
