/*
 * Builds carrier scripts from small node trees and checks the text line by line and through a
 * strict header parser. The node's type and its nodeMode choose the template, its properties fill
 * in slider defaults and its label ends up in the description line. The helpers make the trees,
 * split the text at CR LF and read the header into Slider records, which are compared with the
 * expected layouts. Line numbers in the checks count from 0 and depend on the exact template text,
 * so adding or removing a template line means updating them.
 */
#include "modulation/carriers/JsfxCarrierScripts.h"
#include "foundation/shared/Identifiers.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace
{
// Holds a slider as parsed and as expected alike, so that the two can be compared field by field.
struct Slider
{
    int number;
    std::string label;
    double defaultValue, min, max, step;
};

struct Header
{
    std::string description;
    std::vector<Slider> sliders;
};

// Reads the header part of a JSFX text as REAPER's loader sees it: lines up
// to the first "@" section, each a "desc:" line, a "sliderN:" declaration, a
// comment or empty. Anything else fails, as does a line end other than CR LF.
std::optional<Header> parseJsfxHeader(const std::string& text)
{
    // The groups are number, default, min, max, step and label: "slider2:-1<-1,128,1>MIDI CC"
    // gives 2, -1, -1, 128, 1 and "MIDI CC". The label comes last in the text but second in
    // Slider, which is why m[6] is passed early below.
    static const std::regex sliderLine(R"(slider(\d+):([^<]+)<([^,]+),([^,]+),([^>]+)>(.+))");
    Header header;
    size_t start = 0;
    while (start < text.size())
    {
        const auto end = text.find("\r\n", start);
        // Text left over without CR LF at its end makes the whole header fail.
        if (end == std::string::npos)
            return std::nullopt;
        const auto line = text.substr(start, end - start);
        start = end + 2;
        // The search above finds only the pair, so a lone CR or LF would still sit inside the
        // line; it is caught here.
        if (line.find_first_of("\r\n") != std::string::npos)
            return std::nullopt;
        std::smatch m;
        // The header ends here, so line ends and contents after the first section are not checked
        // by this parser.
        if (line.starts_with("@"))
            break;
        if (line.starts_with("desc:"))
            header.description = line.substr(5);
        else if (std::regex_match(line, m, sliderLine))
            header.sliders.push_back({std::stoi(m[1]), m[6], std::stod(m[2]), std::stod(m[3]),
                                      std::stod(m[4]), std::stod(m[5])});
        else if (!line.empty() && !line.starts_with("//"))
            return std::nullopt;
    }
    return header;
}

// An invalid props tree means a node with no child at all, which is a different case from an empty
// Props child.
juce::ValueTree withProps(const juce::String& type, const juce::ValueTree& props)
{
    juce::ValueTree node(type);
    if (props.isValid())
        node.appendChild(props, nullptr);
    return node;
}

// An empty mode leaves the property unset, so props("") tests an absent nodeMode, not one set to
// empty text.
juce::ValueTree props(const juce::String& nodeMode)
{
    juce::ValueTree p(IDs::Props);
    if (nodeMode.isNotEmpty())
        p.setProperty(IDs::nodeMode, nodeMode, nullptr);
    return p;
}

std::string scriptOf(const juce::ValueTree& node)
{
    return buildCarrierScript(node).toStdString();
}

// Counts only lines closed by CR LF: "a\r\nb\r\n" gives two, and text after the last pair is
// dropped. The line counts in the tests rely on this.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}
} // namespace

TEST(JsfxCarrierScripts, TemplateFollowsTypeAndNodeMode)
{
    struct Case
    {
        const char* what;
        juce::ValueTree node;
        CarrierTemplate expected;
    };
    // Matching is exact in case for both parts: "env" stays an LFO and "lfo1" is treated as a
    // macro. Whatever is not an LFO, even an invalid tree, falls to the macro template.
    const Case cases[] = {
        {"macro", juce::ValueTree("Macro1"), CarrierTemplate::macro},
        {"LFO without Props", juce::ValueTree("LFO1"), CarrierTemplate::lfo},
        {"LFO without nodeMode", withProps("LFO2", props("")), CarrierTemplate::lfo},
        {"nodeMode LFO", withProps("LFO3", props("LFO")), CarrierTemplate::lfo},
        {"nodeMode ENV", withProps("LFO4", props("ENV")), CarrierTemplate::envelope},
        {"nodeMode env is not ENV", withProps("LFO5", props("env")), CarrierTemplate::lfo},
        {"ENV mode on a macro", withProps("Macro2", props("ENV")), CarrierTemplate::macro},
        {"lower-case type", juce::ValueTree("lfo1"), CarrierTemplate::macro},
        {"invalid tree", juce::ValueTree(), CarrierTemplate::macro},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseCarrierTemplate(c.node), c.expected) << c.what;
}

// Every script is plain UTF-8 with CR LF ends, and a JSFX header reader finds
// the slider layout the rest of the system addresses (parameter = slider - 1).
TEST(JsfxCarrierScripts, HeadersGiveTheSliderLayouts)
{
    const std::vector<Slider> macro = {
        {1, "Value", 0, 0, 1, 0.000001},
        {2, "MIDI CC", -1, -1, 128, 1},
        {3, "MIDI Channel", 0, 0, 16, 1},
        {4, "MIDI Input", 0, 0, 1, 0.000001},
    };
    const std::vector<Slider> lfo = {
        {1, "Free Rate", 0.5, 0, 1, 0.000001}, {2, "MIDI CC", -1, -1, 128, 1},
        {3, "MIDI Channel", 0, 0, 16, 1},      {4, "MIDI Input", 0, 0, 1, 0.000001},
        {5, "Morph CC", -1, -1, 128, 1},       {6, "Morph MIDI In", 0, 0, 1, 0.000001},
        {7, "Morph", 0, 0, 1, 0.000001},       {8, "Note Low", 0, 0, 127, 1},
        {9, "Note High", 127, 0, 127, 1},      {10, "Note Gate", 0, 0, 1, 1},
    };
    std::vector<Slider> envelope = {
        {1, "Free Rate", 0.5, 0, 1, 0.000001}, {2, "MIDI CC", -1, -1, 128, 1},
        {3, "MIDI Channel", 0, 0, 16, 1},      {4, "MIDI Input", 0, 0, 1, 0.000001},
        {5, "Note Low", 0, 0, 127, 1},         {6, "Note High", 127, 0, 127, 1},
        {7, "Note Gate", 0, 0, 1, 1},
    };
    const char* stages[] = {"Delay", "Attack", "Hold", "Decay", "Sustain", "Release"};
    const double stageDefaults[] = {0, 0.15, 0.15, 0.25, 0.6, 0.45};
    // Each stage adds a CC slider and a MIDI slider side by side: k = 0 gives 8 and 9, k = 5 gives
    // 18 and 19.
    for (int k = 0; k < 6; ++k)
    {
        envelope.push_back({2 * k + 8, std::string(stages[k]) + " CC", -1, -1, 128, 1});
        envelope.push_back({2 * k + 9, std::string(stages[k]) + " MIDI In", 0, 0, 1, 0.000001});
    }
    // The stage values follow as 20 to 25, which makes 25 sliders with the first seven. The order
    // matters, since the comparison below goes by position.
    for (int k = 0; k < 6; ++k)
        envelope.push_back({20 + k, stages[k], stageDefaults[k], 0, 1, 0.000001});

    struct Case
    {
        const char* what;
        juce::ValueTree node;
        size_t lineCount;
        // A reference, so the three vectors must outlive the cases; all are locals of this test.
        const std::vector<Slider>& sliders;
    };
    const Case cases[] = {
        {"macro", juce::ValueTree("Macro1"), 42, macro},
        {"LFO", juce::ValueTree("LFO1"), 65, lfo},
        {"envelope", withProps("LFO2", props("ENV")), 85, envelope},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto text = scriptOf(c.node);
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(text.data(), (int)text.size()));
        // These three bytes are the UTF-8 byte order mark, which would stand before "desc:" on the
        // first line.
        EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF"));
        EXPECT_TRUE(text.ends_with("spl1 = spl1;\r\n"));
        EXPECT_EQ(linesOf(text).size(), c.lineCount);

        const auto header = parseJsfxHeader(text);
        ASSERT_TRUE(header.has_value());
        // The nodes have no Text property, so the label is empty and only the prefix with its
        // trailing space remains.
        EXPECT_EQ(header->description, "Quorvel ");
        // An assert, because the loop below indexes the parsed sliders by the expected count.
        ASSERT_EQ(header->sliders.size(), c.sliders.size());
        for (size_t i = 0; i < c.sliders.size(); ++i)
        {
            const auto& got = header->sliders[i];
            const auto& want = c.sliders[i];
            EXPECT_EQ(got.number, want.number);
            EXPECT_EQ(got.label, want.label) << "slider " << want.number;
            EXPECT_DOUBLE_EQ(got.defaultValue, want.defaultValue) << want.label;
            EXPECT_DOUBLE_EQ(got.min, want.min) << want.label;
            EXPECT_DOUBLE_EQ(got.max, want.max) << want.label;
            EXPECT_DOUBLE_EQ(got.step, want.step) << want.label;
        }
    }
}

TEST(JsfxCarrierScripts, EnvelopeKeepsItsEmDashAndAlignedLines)
{
    const auto lines = linesOf(scriptOf(withProps("LFO1", props("ENV"))));
    ASSERT_EQ(lines.size(), 85u);
    // The dash is compared as its three UTF-8 bytes, so a script converted through another
    // encoding would fail.
    EXPECT_EQ(lines[51], "  // CC messages \xE2\x80\x94 check all CC assignments");
    // The double spaces are part of the expected text: one-digit slider numbers are padded to the
    // width of two-digit ones.
    EXPECT_EQ(lines[55], "    (slider2  == ccNum && slider3 == channel) ? ( slider4  = ccVal );");
    EXPECT_EQ(lines[56], "    (slider8  == ccNum && slider3 == channel) ? ( slider9  = ccVal );");
}

TEST(JsfxCarrierScripts, SliderDefaultsComeFromTheNodeAsFloats)
{
    struct Case
    {
        juce::var value;
        const char* written;
    };
    // Numbers are written with up to six significant digits, so 0.123456789 becomes 0.123457 and
    // 0.00005 becomes 5e-05. Text that is no number counts as 0, while a value that is not finite
    // as a float gives the slider's own default.
    const Case cases[] = {
        {0.5, "0.5"},        {0.0, "0"},
        {1.0, "1"},          {0.123456789, "0.123457"},
        {0.00005, "5e-05"},  {0.15, "0.15"},
        {"0.25", "0.25"}, // restored state brings numbers back as text
        {"abc", "0"},        {std::numeric_limits<double>::quiet_NaN(), "fallback"},
        {"inf", "fallback"}, {1e300, "fallback"}, // beyond float range
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value.toString());
        juce::ValueTree macro("Macro1");
        macro.setProperty(IDs::Value, c.value, nullptr);
        juce::ValueTree lfo("LFO1");
        // ValueTree is a handle to a shared node, so the properties set through p belong to the
        // very Props child that is appended to the LFO.
        auto p = props("");
        p.setProperty(IDs::freeRate, c.value, nullptr);
        p.setProperty(IDs::morphValue, c.value, nullptr);
        lfo.appendChild(p, nullptr);

        // "fallback" is a marker, not expected text: it stands for 0 on Value and Morph but 0.5 on
        // Free Rate, so the checks below put in the right default for each slider.
        const bool fallback = std::string(c.written) == "fallback";
        const auto macroLines = linesOf(scriptOf(macro));
        const auto lfoLines = linesOf(scriptOf(lfo));
        EXPECT_EQ(macroLines[4],
                  std::string("slider1:") + (fallback ? "0" : c.written) + "<0,1,0.000001>Value");
        EXPECT_EQ(lfoLines[4], std::string("slider1:") + (fallback ? "0.5" : c.written) +
                                   "<0,1,0.000001>Free Rate");
        EXPECT_EQ(lfoLines[20],
                  std::string("slider7:") + (fallback ? "0" : c.written) + "<0,1,0.000001>Morph");
    }
}

TEST(JsfxCarrierScripts, AbsentPropertiesGiveTheFileDefaults)
{
    const auto macro = linesOf(scriptOf(juce::ValueTree("Macro1")));
    EXPECT_EQ(macro[0], "desc:Quorvel ");
    EXPECT_EQ(macro[4], "slider1:0<0,1,0.000001>Value");

    // This LFO has no Props child at all, so both defaults must hold without anything to read them
    // from.
    const auto lfo = linesOf(scriptOf(juce::ValueTree("LFO1")));
    EXPECT_EQ(lfo[4], "slider1:0.5<0,1,0.000001>Free Rate");
    EXPECT_EQ(lfo[20], "slider7:0<0,1,0.000001>Morph");
}

// The label comes from the user and from patch files; a line break in it
// must not add lines (a section or slider) to a script REAPER compiles.
TEST(JsfxCarrierScripts, LabelStaysOnTheDescriptionLine)
{
    struct Case
    {
        juce::String text;
        std::string desc;
    };
    // Line breaks and control characters are removed, not replaced by spaces, so "a\nb\rc\td"
    // becomes "abcd". The fourth case has the Unicode breaks U+0085 and U+2028; the last shows
    // that other characters outside ASCII are kept.
    const Case cases[] = {
        {"Macro 1", "desc:Quorvel Macro 1"},
        {"Filter\r\n@init\r\nslider1:1<0,1,1>X", "desc:Quorvel Filter@initslider1:1<0,1,1>X"},
        {"a\nb\rc\td", "desc:Quorvel abcd"},
        {juce::String::fromUTF8("x\xC2\x85y\xE2\x80\xA8z"), "desc:Quorvel xyz"},
        {juce::String::fromUTF8("M\xC3\xA4kro \xE2\x9C\x93"),
         "desc:Quorvel M\xC3\xA4kro \xE2\x9C\x93"},
    };
    for (const auto& c : cases)
    {
        juce::ValueTree macro("Macro1");
        macro.setProperty(IDs::Text, c.text, nullptr);
        const auto text = scriptOf(macro);
        const auto lines = linesOf(text);
        // 42 is also the line count of a macro without a label, so the label added no line.
        EXPECT_EQ(lines.size(), 42u) << c.desc;
        EXPECT_EQ(lines[0], c.desc);
        const auto header = parseJsfxHeader(text);
        ASSERT_TRUE(header.has_value()) << c.desc;
        // The second case carries a complete slider declaration in its label; had it reached a
        // line of its own, this count or the line count would be off.
        EXPECT_EQ(header->sliders.size(), 4u) << c.desc;
    }
}
