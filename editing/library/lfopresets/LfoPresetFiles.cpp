#include "editing/library/lfopresets/LfoPresetFiles.h"

#include "foundation/files/DamagedFiles.h"
#include "foundation/files/ReadFile.h"
#include "foundation/files/ReplaceFile.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/shared/Identifiers.h"
#include "foundation/shared/NumberProperties.h"
#include "foundation/shared/NumberText.h"
#include "foundation/state/SafeXml.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

namespace lfo_presets
{
namespace
{
const char* kindName(bool isEnv)
{
    return isEnv ? "ENV" : "LFO";
}

// A preset is a node's props: a few levels of elements (anchors, morph
// snapshots); the limit leaves room for more.
constexpr int maxPresetDepth = 32;

// The document element of a file's content, or null when it does not read
// as XML the tree can take.
std::unique_ptr<juce::XmlElement> presetXml(std::string_view content)
{
    auto xml = safe_xml::parse(content, maxPresetDepth);
    if (xml == nullptr || !safe_xml::attributesAreSound(*xml))
        return {};
    return xml;
}

std::unique_ptr<juce::XmlElement> presetXml(const juce::File& file)
{
    auto xml = safe_xml::parseFile(file, maxPresetDepth);
    if (xml == nullptr || !safe_xml::attributesAreSound(*xml))
        return {};
    return xml;
}

// What a slot's file holds: its document element, or nothing. An empty
// regular file is what a save leaves in a slot before it writes (and keeps
// when it has nothing to write): an empty slot. Anything else that does not
// read as a preset is damaged.
struct SlotContent
{
    std::unique_ptr<juce::XmlElement> xml;
    bool damaged = false;
};

SlotContent readSlotFile(const juce::File& file)
{
    SlotContent content;
    const auto bytes = readRegularFile(file);
    if (bytes && bytes->getSize() == 0)
        return content;
    if (bytes)
        content.xml = presetXml(
            safe_xml::textOfFile({static_cast<const char*>(bytes->getData()), bytes->getSize()}));
    content.damaged = content.xml == nullptr;
    return content;
}

// Moves a slot's damaged file out of the way of a save, saying so. True
// when the save may write: nothing stands there, an empty file or a preset
// (or a folder, which the write refuses itself).
bool setAsideIfDamaged(const juce::File& file)
{
    if ((!file.exists() && !file.isSymbolicLink()) || file.isDirectory() ||
        !readSlotFile(file).damaged)
        return true;
    const auto copy = setAsideDamagedFile(file);
    if (copy == juce::File())
    {
        showConsoleMessage("\"" + file.getFullPathName() +
                           "\" was not saved: the file in its place cannot be read as a preset, "
                           "and could not be set aside. The file is kept.");
        return false;
    }
    showConsoleMessage("The preset file \"" + file.getFullPathName() +
                       "\" could not be read and was set aside as \"" + copy.getFullPathName() +
                       "\"; the preset is saved in its place.");
    return true;
}

// The tree of a preset's element, without the numbers that are not finite.
juce::ValueTree presetTree(const juce::XmlElement& xml)
{
    auto props = safe_xml::treeOf(xml);
    boundStoredNumbers(props);
    return props;
}

// A curve point of a preset file for its thumbnail, its numbers read from
// the file's text (0 when absent).
juce::var pointOf(const juce::XmlElement& anchor)
{
    auto* point = new juce::DynamicObject();
    for (const auto* key : {"x", "y", "tension"})
        point->setProperty(key, number_text::read(anchor.getStringAttribute(key)));
    return point;
}
} // namespace

juce::File kindFolder(const juce::File& presetsFolder, bool isEnv)
{
    if (presetsFolder == juce::File())
        return {};
    return presetsFolder.getChildFile(kindName(isEnv));
}

juce::File slotFile(const juce::File& presetsFolder, bool isEnv, int slot)
{
    const auto folder = kindFolder(presetsFolder, isEnv);
    if (folder == juce::File())
        return {};
    return folder.getChildFile(kindName(isEnv) + juce::String(slot) +
                               IDs::frulExtension.toString());
}

juce::String presetText(const juce::ValueTree& props)
{
    const auto xml = props.createCopy().createXml();
    return xml != nullptr ? xml->toString() : juce::String();
}

bool writePreset(const juce::File& file, const juce::ValueTree& props)
{
    if (file == juce::File() || !props.isValid())
        return false;
    if (!file.getParentDirectory().createDirectory() || !setAsideIfDamaged(file))
        return false;
    return saveFileContent(file, presetText(props));
}

juce::ValueTree readPreset(const juce::File& file)
{
    if (file == juce::File())
        return {};
    const auto xml = presetXml(file);
    return xml == nullptr ? juce::ValueTree() : presetTree(*xml);
}

juce::ValueTree readPresetText(std::string_view content)
{
    const auto xml = presetXml(content);
    return xml == nullptr ? juce::ValueTree() : presetTree(*xml);
}

int slotOfName(const juce::String& name)
{
    int start = name.length();
    while (start > 0 && juce::CharacterFunctions::isDigit(name[start - 1]))
        --start;
    const auto digits = name.substring(start);
    if (digits.isEmpty())
        return 0;
    const bool negative = start > 0 && name[start - 1] == '-';
    const auto significant = digits.trimCharactersAtStart("0");
    if (significant.length() > 9)
        return negative ? -1 : bankSize; // outside the bank either way
    const int value = significant.getIntValue();
    return negative ? -value : value;
}

juce::var bank(const juce::File& folder)
{
    const auto listName =
        folder.getFileName() == kindName(true) ? "the envelope presets" : "the LFO presets";
    juce::Array<juce::var> entries;
    entries.insertMultiple(0, juce::var(), bankSize);

    if (folder != juce::File() && folder.isDirectory())
    {
        for (const auto& file : savedFilesIn(folder, "*" + IDs::frulExtension.toString()))
        {
            const int slot = slotOfName(file.getFileNameWithoutExtension());
            if (slot < 0 || slot >= bankSize)
                continue;
            const auto stamp = fileStampOf(file);
            const auto content = readSlotFile(file);
            if (content.xml == nullptr)
            {
                if (content.damaged)
                    tellFilePassedOver(file, stamp, listName, "a preset");
                continue;
            }

            juce::Array<juce::var> points;
            for (const auto* child : content.xml->getChildIterator())
                if (child->getTagName().startsWith("Anchor"))
                    points.add(pointOf(*child));
            if (!points.isEmpty())
                entries.set(slot, points);
        }
    }
    return entries;
}

juce::String bankScript(const juce::var& bankEntries)
{
    return base64EventScript("LFO_PRESET_BANK_UPDATE", json_text::toMultiLineString(bankEntries));
}
} // namespace lfo_presets
