// Runs the readers of the files a user keeps and shares over mutated file
// contents: LFO and envelope presets, theme files, patch library files and
// the settings file. Every mutated content goes through the reader's own
// reading of a file's bytes; every 512th is also written where the reader
// looks and read as the plug-in reads its folder (file access costs a
// hundred times the reading). Aborts on the first broken promise, naming the
// iteration; the seed is fixed so that it repeats:
//   lfo-presets  an accepted preset saved again reads back the same; the
//                bank has its 32 slots
//   themes       the theme list the page receives is JSON in well-formed
//                UTF-8 that reads back
//   patches      the same for the patch library; a listed record is found
//                by its id
//   settings     what the reader takes, the framework's own reader of the
//                file reads as settings; a file the reader refuses is kept
//                beside, byte for byte, as "<name>.damaged"; after a start
//                and a setting stored, the settings file reads as settings
//
// Usage: ferrulo_file_fuzz_loop <reader> [iterations] [seed]
//        ferrulo_file_fuzz_loop <reader> --replay <file>

#include "ByteMutator.h"

#include "extension/settings/ApplicationSettings.h"
#include "editing/library/lfopresets/LfoPresetFiles.h"
#include "editing/library/patches/PatchFiles.h"
#include "editing/library/themes/ThemeEditor.h"
#include "foundation/state/SafeJson.h"
#include "foundation/state/SafeXml.h"
#include "support/TemporaryHome.h"
#include "pagechannel/protocol/JsonText.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace
{
long currentIteration = -1;

void fail(const char* what)
{
    std::fprintf(stderr, "file fuzz loop: iteration %ld: %s\n", currentIteration, what);
    std::abort();
}

Bytes bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::string repeated(const std::string& piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

void write(const juce::File& file, const Bytes& bytes)
{
    file.getParentDirectory().createDirectory();
    if (!file.replaceWithData(bytes.data(), bytes.size()))
        fail("could not write the input file");
}

// Strictly well-formed UTF-8: no over-long forms, no surrogates, nothing
// beyond U+10FFFF (what the page's decoder takes).
bool isWellFormedUtf8(const juce::String& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.toRawUTF8());
    while (*p != 0)
    {
        const unsigned lead = *p;
        int extra = 0;
        unsigned smallest = 0;
        if (lead < 0x80)
        {
            ++p;
            continue;
        }
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1, smallest = 0x80;
        else if (lead >= 0xe0 && lead <= 0xef)
            extra = 2, smallest = 0x800;
        else if (lead >= 0xf0 && lead <= 0xf4)
            extra = 3, smallest = 0x10000;
        else
            return false;
        unsigned c = lead & (0x3fu >> extra);
        for (int i = 1; i <= extra; ++i)
        {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3fu);
        }
        if (c < smallest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
        p += extra + 1;
    }
    return true;
}

// The JSON text the page receives must decode and parse there.
juce::var pageJson(const juce::String& text)
{
    if (!isWellFormedUtf8(text))
        fail("the page would receive text that is not UTF-8");
    // A record may stand at the reader's depth limit, its list one deeper.
    if (!safe_json::depthIsWithin(text, safe_json::maxDepth + 1))
        fail("the page would receive JSON deeper than any file holds");
    const auto parsed = juce::JSON::parse(text);
    if (!parsed.isArray())
        fail("the page would receive JSON that does not read back");
    return parsed;
}

std::string_view textOf(const Bytes& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A file's content as the JSON readers read a file.
juce::var jsonOfFile(const Bytes& bytes)
{
    return safe_json::parse(
        juce::String::createStringFromData(bytes.data(), static_cast<int>(bytes.size())));
}

struct Reader
{
    std::vector<Bytes> seeds;
    // Reads a file's content as the reader reads a file's bytes; true when
    // it was taken as what it should be.
    std::function<bool(const Bytes&)> readContent;
    // Writes the content where the reader looks and reads it as the
    // plug-in does.
    std::function<void(const Bytes&)> readFiles;
};

const juce::File& workFolder()
{
    static const auto folder =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("file-fuzz");
    return folder;
}

Reader lfoPresets()
{
    const std::string anchors = "<Anchor0 x=\"0\" y=\"0.25\" tension=\"0.5\"/>"
                                "<Anchor1 x=\"0.5\" y=\"1\" tension=\"-0.5\"/>"
                                "<Anchor2 x=\"1\" y=\"0\" tension=\"0\"/>";
    Reader reader;
    reader.seeds = {
        bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Props rate=\"1/4D\" "
                "mode=\"SYNC\" freeRate=\"0.25\" nodeMode=\"LFO\" triggerPlay=\"1\">\n  " +
                anchors + "\n</Props>\n"),
        bytesOf("<Props nodeMode=\"ENV\"><MorphSnapshots><Snapshot0>" + anchors +
                "</Snapshot0></MorphSnapshots>" + anchors + "</Props>"),
        bytesOf("<Props><Anchor0 x=\"&#1;&#xD800;\" base64:Data=\"3.abc\"/><![CDATA[<x>]]>"
                "<!--c--><?pi x?></Props>"),
        bytesOf("<Props base64:Data=\"0.\" freeRate=\"nan\"><Anchor0 base64:Data=\"0.\"/></Props>"),
        bytesOf("<!DOCTYPE P [<!ENTITY a \"&a;&a;\">]><Props rate=\"&a;\"/>"),
        bytesOf("<Props>" + repeated("<Anchor0>", 40) + repeated("</Anchor0>", 40) + "</Props>"),
    };
    reader.readContent = [](const Bytes& input)
    {
        const auto props = lfo_presets::readPresetText(textOf(input));
        if (!props.isValid())
            return false;
        const auto again = lfo_presets::presetText(props).toStdString();
        if (!lfo_presets::readPresetText(again).isEquivalentTo(props))
            fail("an accepted preset saved again does not read back the same");
        return true;
    };
    reader.readFiles = [](const Bytes& input)
    {
        const auto folder = workFolder().getChildFile("LFO");
        const auto file = folder.getChildFile("LFO0.frul");
        write(file, input);
        const auto entries = lfo_presets::bank(folder);
        if (entries.size() != lfo_presets::bankSize)
            fail("the bank does not have its slots");
        if (!isWellFormedUtf8(json_text::toMultiLineString(entries)))
            fail("the bank is not UTF-8");
        const auto props = lfo_presets::readPreset(file);
        if (!props.isValid())
            return;
        const auto again = folder.getChildFile("LFO1.frul");
        if (!lfo_presets::writePreset(again, props))
            fail("an accepted preset could not be saved");
        if (!lfo_presets::readPreset(again).isEquivalentTo(props))
            fail("an accepted preset saved again does not read back the same");
    };
    return reader;
}

Reader themes()
{
    Reader reader;
    reader.seeds = {
        bytesOf("{\r\n  \"id\": \"mine\",\r\n  \"label\": \"Mine \\ud83c\\udfb8\",\r\n"
                "  \"color\": \"#112233\",\r\n  \"factory\": false,\r\n  \"themeJson\": {\r\n"
                "    \"--accent\": \"#ff0000\",\r\n    \"--panel\": \"rgba(0, 0, 0, 0.5)\"\r\n"
                "  }\r\n}"),
        bytesOf("{\"id\": \"x\", \"label\": [1, 2.5e300, -0, true, null, {\"a\": \"\\u0000\"}], "
                "\"factory\": \"yes\"}"),
        bytesOf("['single', \"\\udfb8\\ud83c\", " + repeated("[", 120) + repeated("]", 120) + "]"),
        bytesOf(repeated("{\"a\":", 140) + "1" + repeated("}", 140)),
    };
    reader.readContent = [](const Bytes& input)
    {
        const auto record = jsonOfFile(input);
        if (!record.isObject())
            return false;
        pageJson(json_text::toMultiLineString(juce::Array<juce::var>{record}));
        return true;
    };
    reader.readFiles = [](const Bytes& input)
    {
        const auto folder = workFolder().getChildFile("Themes");
        write(folder.getChildFile("mine.json"), input);
        const ThemeEditor editor(folder);
        pageJson(json_text::toMultiLineString(editor.readThemeList()));
    };
    return reader;
}

Reader patches()
{
    Reader reader;
    reader.seeds = {
        bytesOf("{\r\n  \"id\": \"patch-emoji\",\r\n  \"name\": \"Bass \\ud83c\\udfb8\",\r\n"
                "  \"tags\": [\r\n    \"warm\",\r\n    \"pad\"\r\n  ],\r\n"
                "  \"data\": \"<Patch originX=\\\"1\\\"><PatchMacros/></Patch>\"\r\n}"),
        bytesOf("{\"id\": \"p\", \"name\": \"\\u00e9\\\"\\\\\\/\\b\\f\\n\\r\\t\\a\", \"n\": "
                "-1.5e-7, \"k\": {\"\\udfb8\": [true, false, null]}}"),
        bytesOf("[{\"id\": \"in-an-array\"}, 'x', " + repeated("[", 120) + repeated("]", 120) +
                "]"),
        bytesOf("{\"id\": \"deep\", \"data\": " + repeated("{\"a\":", 140) + "1" +
                repeated("}", 140) + "}"),
    };
    reader.readContent = [](const Bytes& input)
    {
        const auto record = jsonOfFile(input);
        if (record.getDynamicObject() == nullptr)
            return false;
        pageJson(json_text::toMultiLineString(juce::Array<juce::var>{record}));
        return true;
    };
    reader.readFiles = [](const Bytes& input)
    {
        const auto data = workFolder().getChildFile("Data");
        write(patchFilesFolderIn(data).getChildFile("p.frpatch"), input);
        const auto records = pageJson(listPatchFiles(data));
        if (records.size() == 0)
            return;
        const auto id = records[0]["id"];
        if (id.isString() && id.toString().isNotEmpty() &&
            findPatchRecord(data, id.toString())["id"] != id)
            fail("a listed record is not found by its id");
    };
    return reader;
}

Reader settings()
{
    Reader reader;
    reader.seeds = {
        bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                "  <VALUE name=\"global.tagCategories\" val=\"music,soundDesign\"/>\n"
                "  <VALUE name=\"global.smallGrid\" val=\"1\"/>\n"
                "  <VALUE name=\"global.xml\">\n    <a b=\"1\"><c/></a>\n  </VALUE>\n"
                "  <VALUE name=\"global.text\" val=\"&lt;3 &amp; &#x1F3B8;\"/>\n</PROPERTIES>\n"),
        bytesOf("<?xml version=\"1.0\"?><!DOCTYPE P [<!ENTITY a b&a;&a;\">]><PROPERTIES><VALUE "
                "name=\"global.a\" val=\"&a;\"/></PROPERTIES>"),
        bytesOf("<PROPERTIES><VALUE name=\"global.a\">" + repeated("<a>", 70) +
                repeated("</a>", 70) + "</VALUE></PROPERTIES>"),
        bytesOf("PROP\x01\x00\x00\x00"),
        bytesOf("\xef\xbb\xbf<PROPERTIES><VALUE name=\"global.a\" val=\"1\"/></PROPERTIES>"),
        bytesOf(std::string("\xff\xfe<\0P\0R\0O\0P\0E\0R\0T\0I\0E\0S\0/\0>\0", 28)),
    };
    reader.readContent = [](const Bytes& input)
    {
        if (!ApplicationSettings::isReadable(textOf(input)))
            return false;
        // The text the framework reads from the file (after a byte order
        // mark, or from UTF-16).
        const auto text = safe_xml::textOfFile(textOf(input));
        const auto framework =
            juce::parseXML(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
        if (framework == nullptr || !framework->hasTagName("PROPERTIES"))
            fail("the framework does not read what the reader takes as settings");
        return true;
    };
    reader.readFiles = [](const Bytes& input)
    {
        const auto file = ApplicationSettings::storageOptions().getDefaultFile();
        const auto damaged = file.getSiblingFile(file.getFileName() + ".damaged");
        damaged.deleteFile();
        write(file, input);
        {
            ApplicationSettings opened;
            opened.open();
            if (opened.userSettings == nullptr)
                fail("the settings file was not opened");
            if (!opened.getGlobalSettings().isObject())
                fail("the settings do not read as an object");
            opened.setGlobalSetting("fuzz", "<a>1</a>");
        }
        const auto xml = safe_xml::parseFile(file, 64);
        if (xml == nullptr || !xml->hasTagName("PROPERTIES"))
            fail("the settings file left behind does not read as settings");
        if (!damaged.existsAsFile())
            return;
        juce::MemoryBlock kept;
        if (!damaged.loadFileAsData(kept) || kept.getSize() != input.size() ||
            (input.size() > 0 && std::memcmp(kept.getData(), input.data(), input.size()) != 0))
            fail("the damaged file was not kept byte for byte");
    };
    return reader;
}
} // namespace

// Every so many contents also go through the files.
constexpr long filesEvery = 512;

bool readOne(const Reader& reader, const Bytes& input, bool alsoFiles)
{
    const bool accepted = reader.readContent(input);
    if (alsoFiles)
        reader.readFiles(input);
    return accepted;
}

int main(int argc, char** argv)
{
    const std::map<std::string, std::function<Reader()>> readers{{"lfo-presets", lfoPresets},
                                                                 {"themes", themes},
                                                                 {"patches", patches},
                                                                 {"settings", settings}};
    const auto chosen = argc > 1 ? readers.find(argv[1]) : readers.end();
    const bool replay = argc > 2 && std::string(argv[2]) == "--replay";
    if (chosen == readers.end() || (replay && argc != 4))
    {
        std::fprintf(stderr,
                     "usage: %s lfo-presets|themes|patches|settings [iterations] [seed]\n"
                     "       %s lfo-presets|themes|patches|settings --replay <file>\n",
                     argv[0], argv[0]);
        return 2;
    }

    TemporaryHome home;
    if (home.path.empty())
        return 1;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto reader = chosen->second();

    if (replay)
    {
        juce::MemoryBlock bytes;
        if (!juce::File::getCurrentWorkingDirectory().getChildFile(argv[3]).loadFileAsData(bytes))
        {
            std::fprintf(stderr, "file fuzz loop: cannot read %s\n", argv[3]);
            return 2;
        }
        const auto* data = static_cast<const std::uint8_t*>(bytes.getData());
        const bool accepted = readOne(reader, Bytes(data, data + bytes.getSize()), true);
        std::printf("file fuzz loop: %s: %s %s\n", chosen->first.c_str(), argv[3],
                    accepted ? "read" : "refused");
        return 0;
    }

    const long iterations = argc > 2 ? std::atol(argv[2]) : 200000;
    for (const auto& text : reader.seeds)
        readOne(reader, text, true);
    for (const auto seed : fuzzSeeds(argc > 3 ? argv[3] : nullptr, 20261214u))
    {
        announceSeed("file fuzz loop",
                     std::string(argv[0]) + " " + chosen->first + " " + std::to_string(iterations),
                     seed);
        std::size_t accepted = 0;
        Mutator mutator(seed);
        for (currentIteration = 0; currentIteration < iterations; ++currentIteration)
        {
            const auto& base =
                reader.seeds[static_cast<std::size_t>(currentIteration) % reader.seeds.size()];
            if (readOne(reader, mutator.mutate(base, reader.seeds),
                        currentIteration % filesEvery == 0))
                ++accepted;
        }
        std::printf("file fuzz loop: %s: %ld mutated files (%zu read, every %ldth also through "
                    "the folder), seed %u, no failure\n",
                    chosen->first.c_str(), iterations, accepted, filesEvery, seed);
    }
    return 0;
}
