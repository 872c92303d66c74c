#include "extension/settings/ApplicationSettings.h"

#include "foundation/files/ReplaceFile.h"
#include "foundation/state/SafeXml.h"

#include <array>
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
// The settings file holds PROPERTIES > VALUE elements, a value that is XML
// itself as the VALUE's child; the limits leave that room to spare.
constexpr int maxSettingsDepth = 64;
constexpr int maxValueDepth = maxSettingsDepth - 2;

// The framework reads a value stored as XML back through its single-line
// writer, which fails (it writes line breaks it has none of) on an element
// holding text and then an element: no such mixed content is stored or read.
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

// The framework's settings file reads and writes itself with the
// framework's XML parser, which must only ever see text that our reader
// takes: a settings file our reader refuses (or that is not a PROPERTIES
// document) is moved aside to "<name>.damaged", where the user can still
// recover it by hand, and the settings start empty. False when such a file
// could not be moved, so that it must not be opened at all.
bool setAsideUnreadable(const juce::File& file)
{
    if (!file.existsAsFile())
        return true;
    juce::MemoryBlock bytes;
    if (file.loadFileAsData(bytes) &&
        ApplicationSettings::isReadable(
            {static_cast<const char*>(bytes.getData()), bytes.getSize()}))
        return true;
    return file.moveFileTo(file.getSiblingFile(file.getFileName() + ".damaged"));
}

// The framework's writer keeps a value that parses as XML as an element
// (parsing each value with its own parser on every save, and only a text
// that starts with '<' can parse), so such a value is stored only when our
// reader takes it and it holds no mixed content.
bool isStorable(const juce::String& text)
{
    if (!text.trimStart().startsWithChar('<'))
        return true; // never read as XML
    const auto xml = safe_xml::parse({text.toRawUTF8(), text.getNumBytesAsUTF8()}, maxValueDepth);
    return xml != nullptr && !hasTextBeforeAnElement(*xml);
}
} // namespace

bool ApplicationSettings::isReadable(std::string_view fileContent)
{
    const auto xml = safe_xml::parse(fileContent, maxSettingsDepth);
    return xml != nullptr && xml->hasTagName("PROPERTIES") && !hasTextBeforeAnElement(*xml);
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
    options.doNotSave = false;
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
    userSettings = applicationProperties.getUserSettings();
    // A save stopped before its move leaves its temporary file beside.
    if (userSettings != nullptr)
        removeTemporaryFilesOf(userSettings->getFile());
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

    for (const auto& [key, value] : defaultTagSettings)
        userSettings->setValue(key, value);

    if (userSettings->needsToBeSaved())
        userSettings->save();
}

void ApplicationSettings::setGlobalSetting(const juce::String& key, const juce::var& value)
{
    if (userSettings == nullptr || !isStorable(value.toString()))
        return;
    // The file changes, and asks to be saved, only when the text differs.
    userSettings->setValue(globalPrefix + key, value);

    const juce::ScopedLock scoped(userSettings->getLock());
    if (userSettings->needsToBeSaved())
        userSettings->save();
}

juce::var ApplicationSettings::getGlobalSettings() const
{
    auto* settings = new juce::DynamicObject();
    juce::var result(settings);
    if (userSettings == nullptr)
        return result;

    const juce::ScopedLock scoped(userSettings->getLock());
    const auto& all = userSettings->getAllProperties();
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
