#include "extension/settings/ApplicationSettings.h"

#include "foundation/files/ReadFile.h"
#include "foundation/files/ReplaceFile.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/state/SafeXml.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace
{
const juce::String globalPrefix{"global."};

const std::array<std::pair<const char*, const char*>, 6> defaultTagSettings{{
    {"global.tagCategories", "music,soundDesign"},
    {"global.tagCategoryLabel.music", "Music"},
    {"global.tagCategoryLabel.soundDesign", "Sound Design"},
    {"global.tags.music",
     "filter,sweep,lfo,sidechain,compressor,edm,wobble,bass,dubstep,tremolo,volume,classic,pan,"
     "stereo,gain,utility,mix,blend,parallel,eq,morph,multiband,template,delay,feedback,time,"
     "reverb,size,space,velocity,midi,dynamic,modulation,envelope,rhythm,saturation,distortion,"
     "chorus,phaser"},
    {"global.tags.soundDesign",
     "ambience,footstep,impact,explosion,ui,menu,click,hover,weapon,projectile,vehicle,engine,"
     "wind,rain,thunder,water,fire,creature,voice,dialogue,music-stinger,transition,loop,oneshot,"
     "layer,sweetener,whoosh,rumble,sci-fi,magic,health,pickup,notification,alert,attenuation,"
     "occlusion,reverb"},
    {"global.tagCategory", "music"},
}};
// A settings file of an earlier version holds a value that is XML itself as
// the VALUE's child; the limit leaves that room to spare.
constexpr int maxSettingsDepth = 64;

// The framework reads a value stored as XML back through its single-line
// writer, which fails (it writes line breaks it has none of) on an element
// holding text and then an element: no such mixed content is stored or read
// as XML.
bool hasTextBeforeAnElement(const juce::XmlElement& element)
{
    bool text = false;
    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            text = true;
        else if (text || hasTextBeforeAnElement(*child))
            return true;
    }
    return false;
}

// The settings file's document when its content (its bytes) is one we open
// (see ApplicationSettings::isReadable); none otherwise.
std::unique_ptr<juce::XmlElement> readableDocument(std::string_view fileContent)
{
    auto xml = safe_xml::parse(safe_xml::textOfFile(fileContent), maxSettingsDepth);
    if (xml == nullptr || !xml->hasTagName("PROPERTIES") || hasTextBeforeAnElement(*xml))
        return nullptr;
    return xml;
}

// The settings a settings file's content holds, each read as the framework
// reads its file: a VALUE's child element as its single-line XML text, else
// the text of its "val" attribute; entries without a name are left out.
// Nothing when it is not a file we open.
std::optional<juce::StringPairArray> settingsIn(const juce::MemoryBlock& bytes)
{
    const auto xml = readableDocument({static_cast<const char*>(bytes.getData()), bytes.getSize()});
    if (xml == nullptr)
        return std::nullopt;
    juce::StringPairArray values(false);
    for (const auto* entry : xml->getChildWithTagNameIterator("VALUE"))
    {
        const auto name = entry->getStringAttribute("name");
        if (name.isEmpty())
            continue;
        const auto* child = entry->getFirstChildElement();
        values.set(
            name, child != nullptr
                      ? child->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                      : entry->getStringAttribute("val"));
    }
    return values;
}

bool holdsText(const juce::MemoryBlock& bytes, const juce::String& text)
{
    const auto size = text.getNumBytesAsUTF8();
    return bytes.getSize() == size && std::memcmp(bytes.getData(), text.toRawUTF8(), size) == 0;
}

// The first free name for a settings file set aside: "<name>.damaged", then
// "<name>.damaged.2", ".3" and on, so that no earlier one is replaced.
juce::File damagedCopyOf(const juce::File& file)
{
    const auto base = file.getFileName() + ".damaged";
    auto candidate = file.getSiblingFile(base);
    for (int n = 2; candidate.exists() || candidate.isSymbolicLink(); ++n)
        candidate = file.getSiblingFile(base + "." + juce::String(n));
    return candidate;
}

// The framework's settings file reads itself with the framework's XML
// parser, which must only ever see text that our reader takes, and only
// from a regular file it can read whole (a FIFO would stop it for good, a
// device feed it without end): any other settings file (or one that is not
// a PROPERTIES document) is moved aside to a free "<name>.damaged" name,
// where the user can still recover it by hand, and the settings start empty.
// A readable file with a byte order mark, or in UTF-16, is written again in
// UTF-8 first, so that the framework reads exactly the text that was checked
// (its reader takes only the first 8 KB of UTF-16). False when a file could
// not be moved, so that it must not be opened at all.
bool setAsideUnreadable(const juce::File& file)
{
    if (!file.existsAsFile())
        return true;
    if (const auto bytes = readRegularFile(file))
    {
        const std::string_view content{static_cast<const char*>(bytes->getData()),
                                       bytes->getSize()};
        if (ApplicationSettings::isReadable(content))
        {
            const auto text = safe_xml::textOfFile(content);
            if (text != content)
                replaceFileContent(file, juce::String::fromUTF8(text.data(), (int)text.size()));
            return true;
        }
    }
    const auto copy = damagedCopyOf(file);
    if (!file.moveFileTo(copy))
        return false;
    showConsoleMessage("The settings file could not be read and was set aside as \"" +
                       copy.getFullPathName() + "\"; the settings start afresh.");
    return true;
}

// The settings file's content: the framework's XML properties form, one
// VALUE element per key in stored order, each value as the text of its
// "val" attribute, so that it reads back exactly as it was given (a value
// that looks like XML too). Written by our code so that the framework's XML
// parser never sees a value.
juce::String settingsFileText(const juce::StringPairArray& values)
{
    juce::XmlElement document("PROPERTIES");
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = document.createNewChildElement("VALUE");
        entry->setAttribute("name", values.getAllKeys()[i]);
        entry->setAttribute("val", values.getAllValues()[i]);
    }
    return document.toString();
}

// The text a page's value is stored as; nothing for a value whose text
// would not be its content (an object or an array).
std::optional<juce::String> storedTextOf(const juce::var& value)
{
    if (value.isObject() || value.isArray() || value.isBinaryData() || value.isMethod())
        return std::nullopt;
    return value.toString();
}
// Every "global." setting of `all` in stored order as one object, keyed
// without the prefix; the texts "1" and "0" read as true and false.
juce::var globalSettingsOf(const juce::StringPairArray& all)
{
    auto* settings = new juce::DynamicObject();
    juce::var result(settings);
    for (int i = 0; i < all.size(); ++i)
    {
        const auto& key = all.getAllKeys()[i];
        if (!key.startsWith(globalPrefix))
            continue;
        const auto& text = all.getAllValues()[i];
        const auto value = text == "1"   ? juce::var(true)
                           : text == "0" ? juce::var(false)
                                         : juce::var(text);
        settings->setProperty(key.substring(globalPrefix.length()), value);
    }
    return result;
}
} // namespace

bool ApplicationSettings::isReadable(std::string_view fileContent)
{
    return readableDocument(fileContent) != nullptr;
}

std::shared_ptr<ApplicationSettings> ApplicationSettings::getInstance()
{
    static juce::SpinLock lock;
    static std::weak_ptr<ApplicationSettings> instance;

    const juce::SpinLock::ScopedLockType scoped(lock);
    if (auto existing = instance.lock())
        return existing;

    auto created = std::make_shared<ApplicationSettings>();
    instance = created;
    return created;
}

juce::PropertiesFile::Options ApplicationSettings::storageOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Ferrulo";
    options.filenameSuffix = "settings";
    options.folderName = juce::String("Quorvel") + "/" + "Ferrulo";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    // The file is written by save(), never by the framework's own writer.
    options.doNotSave = true;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

void ApplicationSettings::open()
{
    const auto options = storageOptions();
    applicationProperties.setStorageParameters(options);
    if (!setAsideUnreadable(options.getDefaultFile()))
        return;
    const bool opening = userSettings == nullptr;
    userSettings = applicationProperties.getUserSettings();
    if (userSettings != nullptr && opening)
    {
        const juce::ScopedLock scoped(userSettings->getLock());
        savedValues = userSettings->getAllProperties();
        // A save stopped before its move leaves its temporary file beside.
        removeTemporaryFilesOf(userSettings->getFile());
    }
    createPresetsFolder();
    seedTagSettings();
}

void ApplicationSettings::createPresetsFolder()
{
    if (userSettings == nullptr)
        return;
    presetsFolder = userSettings->getFile().getParentDirectory().getChildFile("Presets");
    presetsFolder.createDirectory();
}

void ApplicationSettings::seedTagSettings()
{
    if (userSettings == nullptr)
        return;

    {
        const juce::ScopedLock scoped(userSettings->getLock());
        if (userSettings->containsKey("global.tagCategories"))
            return;
    }

    // When they cannot be written, they are taken out again; the next
    // instance to start seeds them again.
    for (const auto& [key, value] : defaultTagSettings)
        userSettings->setValue(key, value);
    saveChanges();
}

bool ApplicationSettings::setGlobalSetting(const juce::String& key, const juce::var& value)
{
    if (userSettings == nullptr)
        return false;
    const auto storable = storedTextOf(value);
    if (!storable)
    {
        showConsoleMessage("The setting \"" + key.substring(0, 80) +
                           "\" was not stored: an object or a list is not a setting's value.");
        return false;
    }
    const juce::ScopedLock scoped(userSettings->getLock());
    const auto name = globalPrefix + key;
    const auto& stored = userSettings->getAllProperties();
    const int index = stored.getAllKeys().indexOf(name);
    // The file is written only when the text differs.
    if (index >= 0 && stored.getAllValues()[index] == *storable)
        return true;
    userSettings->setValue(name, value);
    switch (saveChanges())
    {
    case SaveOutcome::saved:
        return true;
    case SaveOutcome::fileTooLarge:
        showConsoleMessage("The setting \"" + key.substring(0, 80) +
                           "\" was not stored: the settings file would grow larger than "
                           "can be read back.");
        break;
    case SaveOutcome::replyTooLarge:
        showConsoleMessage("The setting \"" + key.substring(0, 80) +
                           "\" was not stored: the settings would grow larger than the "
                           "editor page can be sent.");
        break;
    case SaveOutcome::notWritten: // the console has named the file
        break;
    }
    return false;
}

bool ApplicationSettings::save()
{
    if (userSettings == nullptr)
        return false;
    return saveChanges() == SaveOutcome::saved;
}

ApplicationSettings::SaveOutcome ApplicationSettings::saveChanges()
{
    const juce::ScopedLock scoped(userSettings->getLock());
    auto& held = userSettings->getAllProperties();
    if (held == savedValues)
    {
        userSettings->setNeedsToBeSaved(false);
        return SaveOutcome::saved;
    }

    // The file as it stands (another process may have written it since),
    // with what this process holds and the file lacks (the file was deleted,
    // or set aside as unreadable), and this process's changes on top.
    const auto file = userSettings->getFile();
    juce::StringPairArray values(false);
    if (const auto bytes = readRegularFile(file))
    {
        if (writtenText.isNotEmpty() && holdsText(*bytes, writtenText))
            values = writtenValues;
        else if (auto onDisk = settingsIn(*bytes))
            values = *onDisk;
    }
    for (int i = 0; i < savedValues.size(); ++i)
    {
        const auto& key = savedValues.getAllKeys()[i];
        if (!values.containsKey(key))
            values.set(key, savedValues.getAllValues()[i]);
        if (!held.containsKey(key))
            values.remove(juce::StringRef(key));
    }
    for (int i = 0; i < held.size(); ++i)
    {
        const auto& key = held.getAllKeys()[i];
        const auto& text = held.getAllValues()[i];
        if (!savedValues.containsKey(key) || savedValues[key] != text)
            values.set(key, text);
    }

    auto outcome = SaveOutcome::saved;
    const auto text = settingsFileText(values);
    if (text.getNumBytesAsUTF8() > (size_t)largestReadableFileBytes)
        outcome = SaveOutcome::fileTooLarge;
    else if (!fitsOnePageReply(json_text::toMultiLineString(globalSettingsOf(values))))
        outcome = SaveOutcome::replyTooLarge;
    else
    {
        file.getParentDirectory().createDirectory();
        if (!saveFileContent(file, text))
            outcome = SaveOutcome::notWritten;
    }

    // What could not be written does not stay as if it were stored: it
    // would read back until the next start, and every later save would try
    // it again.
    if (outcome == SaveOutcome::saved)
    {
        savedValues = held;
        writtenText = text;
        writtenValues = values;
    }
    else
        held = savedValues;
    userSettings->setNeedsToBeSaved(false);
    return outcome;
}

ApplicationSettings::~ApplicationSettings()
{
    save();
}

juce::var ApplicationSettings::getGlobalSettings() const
{
    if (userSettings == nullptr)
        return juce::var(new juce::DynamicObject());
    const juce::ScopedLock scoped(userSettings->getLock());
    return globalSettingsOf(userSettings->getAllProperties());
}
