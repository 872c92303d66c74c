#include "extension/settings/ApplicationSettings.h"

#include "foundation/files/DamagedFiles.h"
#include "foundation/files/ReadFile.h"
#include "foundation/files/ReplaceFile.h"
#include "foundation/shared/ConsoleMessage.h"
#include "foundation/state/SafeXml.h"
#include "pagechannel/protocol/JsonText.h"
#include "pagechannel/protocol/PageScript.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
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

// Whether the text the framework reads from a file with this content holds
// a NUL character: its reader stops there, and what follows would be lost
// without a word (as it would be by writing the text again).
bool holdsNul(std::string_view fileContent)
{
    const auto* data = fileContent.data();
    const bool bigEndian =
        fileContent.size() >= 2 && juce::CharPointer_UTF16::isByteOrderMarkBigEndian(data);
    if (fileContent.size() >= 2 &&
        (bigEndian || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian(data)))
    {
        // UTF-16: a unit of two zero bytes; an odd last byte makes a unit
        // with a zero byte (see safe_xml::textOfFile).
        for (std::size_t i = 2; i < fileContent.size(); i += 2)
        {
            const char next = i + 1 < fileContent.size() ? fileContent[i + 1] : '\0';
            if (fileContent[i] == '\0' && next == '\0')
                return true;
        }
        return false;
    }
    return fileContent.find('\0') != std::string_view::npos;
}

// The settings file's document when its content (its bytes) is one we open
// (see ApplicationSettings::isReadable); none otherwise.
std::unique_ptr<juce::XmlElement> readableDocument(std::string_view fileContent)
{
    if (holdsNul(fileContent))
        return nullptr;
    auto xml = safe_xml::parse(safe_xml::textOfFile(fileContent), maxSettingsDepth);
    if (xml == nullptr || !xml->hasTagName("PROPERTIES") || hasTextBeforeAnElement(*xml))
        return nullptr;
    return xml;
}

// The settings file's number: one past the number of the file each save
// read, up to largestSaveCount, where it stays. Only a whole number from 0
// to largestSaveCount is read as one (every number a double holds exactly,
// so that any reader of the file takes it as it is); anything else reads as
// 0.
constexpr const char* saveCountAttribute = "saveCount";
constexpr juce::int64 largestSaveCount = (juce::int64{1} << 53) - 1;

juce::int64 saveCountOf(const juce::String& text)
{
    // 2^53 - 1 has 16 digits: no longer text holds a number within it.
    if (text.isEmpty() || text.length() > 16 || !text.containsOnly("0123456789"))
        return 0;
    const auto count = text.getLargeIntValue();
    return count <= largestSaveCount ? count : 0;
}

juce::int64 nextSaveCount(juce::int64 count)
{
    return std::min(count + 1, largestSaveCount);
}

struct SettingsOnDisk
{
    juce::StringPairArray values{false};
    juce::int64 saveCount = 0;
};

// The settings a settings file's content holds, each read as the framework
// reads its file: a VALUE's child element as its single-line XML text, else
// the text of its "val" attribute; entries without a name are left out.
// Nothing when it is not a file we open.
std::optional<SettingsOnDisk> settingsIn(const juce::MemoryBlock& bytes)
{
    const auto xml = readableDocument({static_cast<const char*>(bytes.getData()), bytes.getSize()});
    if (xml == nullptr)
        return std::nullopt;
    SettingsOnDisk settings;
    settings.saveCount = saveCountOf(xml->getStringAttribute(saveCountAttribute));
    for (const auto* entry : xml->getChildWithTagNameIterator("VALUE"))
    {
        const auto name = entry->getStringAttribute("name");
        if (name.isEmpty())
            continue;
        const auto* child = entry->getFirstChildElement();
        settings.values.set(
            name, child != nullptr
                      ? child->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                      : entry->getStringAttribute("val"));
    }
    return settings;
}

bool holdsText(const juce::MemoryBlock& bytes, const juce::String& text)
{
    const auto size = text.getNumBytesAsUTF8();
    return bytes.getSize() == size && std::memcmp(bytes.getData(), text.toRawUTF8(), size) == 0;
}

// Moves a settings file that cannot be read to the first free
// "<name>.damaged" name and says so, ending the line with `consequence`;
// false when it could not be moved.
bool setAside(const juce::File& file, const juce::String& consequence)
{
    const auto copy = setAsideDamagedFile(file);
    if (copy == juce::File())
        return false;
    // Held until the console is bound: the first instance opens the
    // settings before the host hands over REAPER's functions.
    showConsoleMessageWhenBound("The settings file could not be read and was set aside as \"" +
                                copy.getFullPathName() + "\"; " + consequence);
    return true;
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
    return setAside(file, "the settings start afresh.");
}

// The settings file's content: the framework's XML properties form, one
// VALUE element per key in stored order, each value as the text of its
// "val" attribute, so that it reads back exactly as it was given (a value
// that looks like XML too). Written by our code so that the framework's XML
// parser never sees a value.
juce::String settingsFileText(const juce::StringPairArray& values, juce::int64 saveCount)
{
    juce::XmlElement document("PROPERTIES");
    document.setAttribute(saveCountAttribute, juce::String(saveCount));
    for (int i = 0; i < values.size(); ++i)
    {
        auto* entry = document.createNewChildElement("VALUE");
        entry->setAttribute("name", values.getAllKeys()[i]);
        entry->setAttribute("val", values.getAllValues()[i]);
    }
    return document.toString();
}

// Whether the framework's lock between processes can lock this file. It
// creates the file and opens it for reading and writing; when that open
// fails, it answers as if it held the lock. So the file must be a regular
// file (a link to one counts) that opens so.
bool lockFileIsUsable(const juce::File& lockFile)
{
    lockFile.create(); // as the framework does; what stands there stays
    const auto path = lockFile.getFullPathName();
    struct stat info;
    if (::stat(path.toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int handle = ::open(path.toRawUTF8(), O_RDWR | O_CLOEXEC);
    if (handle < 0)
        return false;
    ::close(handle);
    return true;
}

// The settings file's lock between processes, held while the object lives:
// taken within ApplicationSettings::processLockWaitMs, or not at all, and
// then the console says so; a lock file that cannot be locked is not taken
// at all, with a line of its own.
class SettingsFileLock
{
public:
    explicit SettingsFileLock(const juce::File& file)
        : lock(ApplicationSettings::processLockName(file))
    {
        const auto lockFile = ApplicationSettings::processLockFile(file);
        if (!lockFileIsUsable(lockFile))
        {
            showConsoleMessageWhenBound(
                "\"" + file.getFullPathName() + "\" is saved without its lock: the lock file \"" +
                lockFile.getFullPathName() +
                "\" is not a file that opens for reading and writing, and a setting another "
                "program saves at the same moment may be lost.");
            return;
        }
        taken = lock.enter(ApplicationSettings::processLockWaitMs);
        if (!taken)
            showConsoleMessageWhenBound(
                "\"" + file.getFullPathName() +
                "\" is saved without waiting longer: another program has held its lock for " +
                juce::String(ApplicationSettings::processLockWaitMs / 1000) +
                " seconds, and a setting it saves at the same moment may be lost.");
    }

    ~SettingsFileLock()
    {
        if (taken)
            lock.exit();
    }

    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

private:
    juce::InterProcessLock lock;
    bool taken = false;
};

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
    // save() takes a lock between processes of its own, for its reading too.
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

    // Held even when they cannot be written: a later save stores them.
    for (const auto& [key, value] : defaultTagSettings)
    {
        userSettings->setValue(key, value);
        unsavedDefaults.set(key, value);
    }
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

juce::String ApplicationSettings::processLockName(const juce::File& settingsFile)
{
    return settingsFile.getFileName() + "-" +
           juce::String::toHexString(settingsFile.getFullPathName().hashCode64());
}

juce::File ApplicationSettings::processLockFile(const juce::File& settingsFile)
{
    // Where the framework's lock between processes keeps its files here.
    juce::File folder("/var/tmp");
    if (!folder.isDirectory())
        folder = juce::File("/tmp");
    return folder.getChildFile(processLockName(settingsFile));
}

// What a save found in the settings file: the settings it holds (none when
// it is missing or cannot be read), and whether it still holds exactly
// what this process last wrote (then it is not parsed again).
struct ApplicationSettings::FileRead
{
    std::optional<SettingsOnDisk> settings;
    bool asWritten = false;

    SettingsOnDisk onDisk() const { return settings.value_or(SettingsOnDisk{}); }
};

ApplicationSettings::FileRead ApplicationSettings::readForSave(const juce::File& file) const
{
    FileRead read;
    const auto bytes = readRegularFile(file);
    read.asWritten = bytes && writtenText.isNotEmpty() && holdsText(*bytes, writtenText);
    read.settings = read.asWritten
                        ? std::optional<SettingsOnDisk>({writtenValues, writtenSaveCount})
                    : bytes ? settingsIn(*bytes)
                            : std::nullopt;
    return read;
}

bool ApplicationSettings::setAsideIfUnreadable(const juce::File& file, const FileRead& read)
{
    if (read.settings || !file.existsAsFile() ||
        setAside(file, "the settings held are saved in its place."))
        return true;
    showConsoleMessage("\"" + file.getFullPathName() +
                       "\" was not saved: it cannot be read, nor set aside. The file as it "
                       "is is kept.");
    return false;
}

juce::StringArray ApplicationSettings::putBackOverwritten(juce::StringPairArray& values,
                                                          const FileRead& read) const
{
    // A save that read the file before this process's last save wrote over
    // it (it did not wait for the lock), or a hand edit: what this process
    // saved is put back, and the console names it. A later save numbers the
    // file past this process's last one.
    juce::StringArray putBack;
    if (read.asWritten || read.onDisk().saveCount > writtenSaveCount)
        return putBack;
    for (const auto& key : ownKeys)
        if (values.containsKey(key) && writtenValues.containsKey(key) &&
            values[key] != writtenValues[key])
        {
            values.set(key, writtenValues[key]);
            putBack.add(key);
        }
    return putBack;
}

void ApplicationSettings::keepHeldTheFileLacks(juce::StringPairArray& values,
                                               const juce::StringPairArray& held) const
{
    // What this process holds and the file lacks (the file was deleted, or
    // set aside as unreadable) comes back; what it no longer holds goes.
    for (int i = 0; i < savedValues.size(); ++i)
    {
        const auto& key = savedValues.getAllKeys()[i];
        if (!values.containsKey(key))
            values.set(key, savedValues.getAllValues()[i]);
        if (!held.containsKey(key))
            values.remove(juce::StringRef(key));
    }
}

juce::StringArray ApplicationSettings::mergeChanges(juce::StringPairArray& values,
                                                    const juce::StringPairArray& held,
                                                    const FileRead& read) const
{
    // The seeded defaults give way to a file another process has seeded.
    const bool seededElsewhere = read.onDisk().values.containsKey(defaultTagSettings[0].first);
    juce::StringArray changed;
    for (int i = 0; i < held.size(); ++i)
    {
        const auto& key = held.getAllKeys()[i];
        const auto& text = held.getAllValues()[i];
        if (savedValues.containsKey(key) && savedValues[key] == text)
            continue;
        if (seededElsewhere && unsavedDefaults.containsKey(key) && unsavedDefaults[key] == text)
            continue;
        values.set(key, text);
        changed.add(key);
    }
    return changed;
}

ApplicationSettings::SaveOutcome
ApplicationSettings::writeMerged(const juce::File& file, const juce::StringPairArray& values,
                                 const juce::String& text)
{
    if (text.getNumBytesAsUTF8() > (size_t)largestReadableFileBytes)
        return SaveOutcome::fileTooLarge;
    if (!fitsOnePageReply(json_text::toMultiLineString(globalSettingsOf(values))))
        return SaveOutcome::replyTooLarge;
    file.getParentDirectory().createDirectory();
    return saveFileContent(file, text) ? SaveOutcome::saved : SaveOutcome::notWritten;
}

void ApplicationSettings::rememberSave(const juce::StringPairArray& held,
                                       const juce::StringArray& changed)
{
    savedValues = held;
    ownKeys.mergeArray(changed);
    unsavedDefaults.clear();
}

void ApplicationSettings::rememberWrite(const juce::String& text,
                                        const juce::StringPairArray& values, juce::int64 saveCount)
{
    writtenText = text;
    writtenValues = values;
    writtenSaveCount = saveCount;
}

void ApplicationSettings::takeBackUnsaved(juce::StringPairArray& held) const
{
    // What could not be written does not stay as if it were stored: it
    // would read back until the next start, and every later save would try
    // it again. The seeded defaults stay: they are no choice of the user's.
    held = savedValues;
    for (int i = 0; i < unsavedDefaults.size(); ++i)
        held.set(unsavedDefaults.getAllKeys()[i], unsavedDefaults.getAllValues()[i]);
}

void ApplicationSettings::namePutBack(const juce::File& file, const juce::StringArray& putBack,
                                      const juce::StringArray& changed)
{
    // (A value this save changes again is the user's new choice.)
    juce::StringArray named;
    for (const auto& key : putBack)
        if (!changed.contains(key))
            named.add("\"" + key + "\"");
    if (!named.isEmpty())
        showConsoleMessageWhenBound("Settings put back in \"" + file.getFullPathName() +
                                    "\": " + named.joinIntoString(", ") +
                                    " held other values, written by hand or by another "
                                    "program that had not read this program's last save.");
}

ApplicationSettings::SaveOutcome ApplicationSettings::saveChanges(bool checkFile)
{
    const juce::ScopedLock scoped(userSettings->getLock());
    auto& held = userSettings->getAllProperties();
    if (held == savedValues && (!checkFile || writtenSaveCount == 0))
    {
        userSettings->setNeedsToBeSaved(false);
        return SaveOutcome::saved;
    }

    // The reading, the merge and the move: no other process's save between.
    const auto file = userSettings->getFile();
    const SettingsFileLock processLock(file);

    // The file as it stands (another process may have written it since),
    // with what this process holds and the file lacks, and this process's
    // changes on top.
    const auto read = readForSave(file);
    auto outcome = setAsideIfUnreadable(file, read) ? SaveOutcome::saved : SaveOutcome::notWritten;
    const auto onDisk = read.onDisk();
    auto values = onDisk.values;
    const auto putBack = putBackOverwritten(values, read);
    keepHeldTheFileLacks(values, held);
    const auto changed = mergeChanges(values, held, read);

    // On quitting, a file that holds what this process saved is left as it is.
    const bool unchanged =
        read.settings.has_value() && values == onDisk.values && changed.isEmpty();
    const auto saveCount = nextSaveCount(onDisk.saveCount);
    const auto text = settingsFileText(values, saveCount);
    if (outcome == SaveOutcome::saved && !unchanged)
        outcome = writeMerged(file, values, text);

    if (outcome == SaveOutcome::saved)
    {
        rememberSave(held, changed);
        if (!unchanged)
            rememberWrite(text, values, saveCount);
        namePutBack(file, putBack, changed);
    }
    else
        takeBackUnsaved(held);
    userSettings->setNeedsToBeSaved(false);
    return outcome;
}

ApplicationSettings::~ApplicationSettings()
{
    if (userSettings != nullptr)
        saveChanges(true);
}

juce::var ApplicationSettings::getGlobalSettings() const
{
    if (userSettings == nullptr)
        return juce::var(new juce::DynamicObject());
    const juce::ScopedLock scoped(userSettings->getLock());
    return globalSettingsOf(userSettings->getAllProperties());
}
