// The page draws every curve as the audio plays it: this test writes the
// tables the native side builds for the page's ready-made curves, a sweep of
// tensions and blended morph snapshots into a fixture, and the page's curve
// test requires its own curve code to give the same values.

#include "modulation/modulators/SnapshotMorph.h"
#include "modulation/realtime/CurveSampling.h"
#include "support/PageFixture.h"
#include "pagechannel/protocol/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using Triples = std::vector<std::array<double, 3>>;

// A curve under its fixture name. Each point is x, y and tension, with x never falling along the
// list; two points in a row with the same x are a jump, as the pair at 0.5 in basic:square.
struct NamedCurve
{
    std::string name;
    Triples points;
};

// The page's basic shapes ("basic:" and their id) and its draw modes' icons
// ("mode:" and their id), anchor for anchor; the page's test checks that
// they are still its own.
const std::vector<NamedCurve>& pageCurves()
{
    static const Triples sine{
        {0, 0.5, 0.62}, {0.25, 1, 0.38}, {0.5, 0.5, 0.62}, {0.75, 0, 0.38}, {1, 0.5, 0.62}};
    static const Triples cosine{
        {0, 1, 0.38}, {0.25, 0.5, 0.62}, {0.5, 0, 0.38}, {0.75, 0.5, 0.62}, {1, 1, 0.38}};
    static const Triples cosineInv{
        {0, 0, 0.38}, {0.25, 0.5, 0.62}, {0.5, 1, 0.38}, {0.75, 0.5, 0.62}, {1, 0, 0.38}};
    static const Triples triangle{{0, 0, 0.5}, {0.5, 1, 0.5}, {1, 0, 0.5}};
    static const Triples triangleDown{{0, 1, 0.5}, {0.5, 0, 0.5}, {1, 1, 0.5}};
    // The order counts: the test below finds basic:tan at index 14. The list is static, so the
    // reference handed out stays valid for morphs(), which searches it by name.
    static const std::vector<NamedCurve> curves{
        {"basic:sine", sine},
        {"basic:cosine", cosine},
        {"basic:cosine-inv", cosineInv},
        {"basic:triangle", triangle},
        {"basic:rev-triangle", triangleDown},
        {"basic:saw-up", {{0, 0, 0.5}, {1, 1, 0.5}, {1, 0, 0.5}}},
        {"basic:saw-down", {{0, 0, 0.5}, {0, 1, 0.5}, {1, 0, 0.5}}},
        {"basic:square", {{0, 1, 0.5}, {0.5, 1, 0.5}, {0.5, 0, 0.5}, {1, 0, 0.5}}},
        {"basic:square2", {{0, 0, 0.5}, {0.5, 0, 0.5}, {0.5, 1, 0.5}, {1, 1, 0.5}}},
        {"basic:flat-mid", {{0, 0.5, 0.5}, {1, 0.5, 0.5}}},
        {"basic:flat-top", {{0, 1, 0.5}, {1, 1, 0.5}}},
        {"basic:flat-bottom", {{0, 0, 0.5}, {1, 0, 0.5}}},
        {"basic:s-curve", {{0, 0, 0.22}, {0.5, 0.5, 0.78}, {1, 1, 0.22}, {1, 0, 0.22}}},
        {"basic:s-curve-inv", {{0, 0, 0.22}, {0, 1, 0.22}, {0.5, 0.5, 0.78}, {1, 0, 0.22}}},
        {"basic:tan", {{0, 0, 0.78}, {0.5, 0.5, 0.22}, {1, 1, 0.78}, {1, 0, 0.78}}},
        {"basic:cotan", {{0, 0, 0.78}, {0, 1, 0.78}, {0.5, 0.5, 0.22}, {1, 0, 0.78}}},
        {"basic:fall", {{0, 0, 0.78}, {0, 1, 0.78}, {1, 0, 0.78}}},
        {"basic:rise", {{0, 0, 0.22}, {1, 1, 0.78}, {1, 0, 0.22}}},
        {"basic:half-ramp-down", {{0, 0, 0.5}, {0, 1, 0.5}, {0.5, 0, 0.5}, {1, 0, 0.5}}},
        {"basic:half-ramp-up", {{0, 0, 0.5}, {0.5, 0, 0.5}, {1, 1, 0.5}, {1, 0, 0.5}}},
        {"basic:step-ramp-down", {{0, 0, 0.5}, {0, 1, 0.5}, {0.5, 1, 0.5}, {1, 0, 0.5}}},
        {"basic:step-ramp-up", {{0, 1, 0.5}, {0, 0, 0.5}, {0.5, 0, 0.5}, {1, 1, 0.5}}},
        {"mode:DOT", {{0.45, 0.45, 0.5}, {0.55, 0.55, 0.5}}},
        {"mode:RANDOM", {{0, 0, 0.5}, {0.5, 1, 0.62}, {1, 0, 0.38}}},
        {"mode:GATE", {{0, 0.5, 0.5}, {1, 0.5, 0.5}}},
        {"mode:TRIANGLE", triangle},
        {"mode:TRIANGLE_DOWN", triangleDown},
        {"mode:RAMP_UP", {{0, 0, 0.5}, {1, 1, 0.5}}},
        {"mode:RAMP_DOWN", {{0, 1, 0.5}, {1, 0, 0.5}}},
        {"mode:SINE", sine},
        {"mode:SINE_INV",
         {{0, 0.5, 0.62}, {0.25, 0, 0.38}, {0.5, 0.5, 0.62}, {0.75, 1, 0.38}, {1, 0.5, 0.62}}},
        {"mode:COSINE", cosine},
        {"mode:COSINE_INV", cosineInv},
        {"mode:S_CURVE", {{0, 0, 0.22}, {0.5, 0.5, 0.78}, {1, 1, 0.22}}},
        {"mode:S_CURVE_INV", {{0, 1, 0.22}, {0.5, 0.5, 0.78}, {1, 0, 0.22}}},
        {"mode:STEP_UP", {{0, 0, 0.5}, {0.5, 0, 0.5}, {0.5, 1, 0.5}, {1, 1, 0.5}}},
        {"mode:STEP_DOWN", {{0, 1, 0.5}, {0.5, 1, 0.5}, {0.5, 0, 0.5}, {1, 0, 0.5}}},
        {"mode:STEP_RAMP_UP", {{0, 0, 0.5}, {0.5, 0, 0.5}, {1, 1, 0.5}}},
        {"mode:STEP_RAMP_DOWN", {{0, 1, 0.5}, {0.5, 1, 0.5}, {1, 0, 0.5}}},
    };
    return curves;
}

// Every tension of the sweep on a rising segment over the whole cycle, and
// on a falling segment between inner positions after a jump at x 0.
std::vector<NamedCurve> tensionSweep()
{
    std::vector<NamedCurve> curves;
    for (double k : {0.0, 0.05, 0.25, 0.5, 0.75, 0.95, 1.0})
    {
        const auto name = juce::String(k).toStdString();
        // The rise has k at both ends. The fall has k at x 0.3 and 0.5 at x 0.8, so its table also
        // shows which of the two ends the slope takes its tension from, except where k is 0.5
        // itself.
        curves.push_back({"rise:" + name, {{0, 0, k}, {1, 1, k}}});
        curves.push_back(
            {"fall:" + name,
             {{0, 0.1, 0.5}, {0, 0.9, k}, {0.3, 0.9, k}, {0.8, 0.2, 0.5}, {1, 0.1, k}}});
    }
    return curves;
}

// A blend to record: the snapshots' anchors, and the position among them at which the native side
// is asked for the mixed curve.
struct Morph
{
    std::string name;
    std::vector<Triples> snapshots;
    double morphValue;
};

std::vector<Morph> morphs()
{
    const auto& curves = pageCurves();
    // Looks a curve up by its exact name and copies its points. An unknown name gives an empty
    // list and no message, so renaming one of these entries in pageCurves() means changing the
    // name here too.
    const auto find = [&](const std::string& name)
    {
        for (const auto& c : curves)
            if (c.name == name)
                return c.points;
        return Triples{};
    };
    const std::vector<Triples> three{find("basic:sine"), find("basic:tan"), find("basic:square")};
    const std::vector<Triples> jumps{find("basic:saw-down"),
                                     {{0, 0.2, 0.05}, {0.6, 0.7, 0.95}, {1, 0.4, 0.5}}};
    // Three snapshots at five positions and two at three make eight cases. The jumps pair sets a
    // curve with two points at x 0 against one with tensions near both extremes, 0.05 and 0.95.
    std::vector<Morph> out;
    for (double v : {0.0, 0.3, 0.5, 0.8, 1.0})
        out.push_back({"sine-tan-square:" + juce::String(v).toStdString(), three, v});
    for (double v : {0.0, 0.25, 0.7})
        out.push_back({"jumps:" + juce::String(v).toStdString(), jumps, v});
    return out;
}

// Narrows each number to float for the native anchors. The fixture's own anchors come from
// pointsVar() on the same list and stay doubles, so 0.62 reaches the page without float's
// rounding.
std::vector<CurveAnchor> anchorsOf(const Triples& points)
{
    std::vector<CurveAnchor> anchors;
    for (const auto& p : points)
        anchors.push_back({(float)p[0], (float)p[1], (float)p[2]});
    return anchors;
}

juce::var pointsVar(const Triples& points)
{
    juce::Array<juce::var> list;
    for (const auto& p : points)
        list.add(juce::Array<juce::var>{p[0], p[1], p[2]});
    return list;
}

// Samples to six decimals, far finer than the page's tolerance.
juce::var tableVar(const CurveSamples& samples)
{
    juce::Array<juce::var> list;
    // Widened to double before rounding, so float's coarser steps do not get into the written
    // decimals: 0.12345678 becomes 123456.78, then 123457, then 0.123457.
    for (float v : samples)
        list.add(std::round((double)v * 1e6) / 1e6);
    return list;
}

void appendCase(std::string& out, bool first, const juce::var& object)
{
    // The comma is put in front of every case but the first, so the caller can close the list
    // after any case without a trailing comma, which JSON forbids.
    out += first ? "\r\n    " : ",\r\n    ";
    json_text::appendVar(out, object, json_text::Layout::compact);
}

juce::var object(std::initializer_list<std::pair<const char*, juce::var>> members)
{
    // Not deleted here: the var returned below takes a counted reference to the object, which is
    // freed with the last var holding it.
    auto* o = new juce::DynamicObject();
    for (const auto& [key, value] : members)
        o->setProperty(key, value);
    return o;
}
} // namespace

TEST(PageCurveFixture, TheTablesOfTheNativeBuilderAreThePageFixture)
{
    std::string text = "{\r\n  \"curves\": [";
    auto curves = pageCurves();
    for (auto& c : tensionSweep())
        curves.push_back(c);
    for (size_t i = 0; i < curves.size(); ++i)
    {
        CurveSamples table{};
        // Single curves are sampled with laterPoint and the snapshots further down with
        // earlierPoint, so each list has to keep its rule. ASSERT leaves the test on a failure, so
        // a half-built text never gets to the fixture comparison.
        ASSERT_TRUE(sampleCurve(anchorsOf(curves[i].points), StepRule::laterPoint, table));
        appendCase(text, i == 0,
                   object({{"name", juce::String(curves[i].name)},
                           {"anchors", pointsVar(curves[i].points)},
                           {"table", tableVar(table)}}));
    }
    text += "\r\n  ],\r\n  \"morphs\": [";
    const auto cases = morphs();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        std::vector<CurveSamples> tables(cases[i].snapshots.size());
        juce::Array<juce::var> snapshots;
        for (size_t s = 0; s < tables.size(); ++s)
        {
            ASSERT_TRUE(
                sampleCurve(anchorsOf(cases[i].snapshots[s]), StepRule::earlierPoint, tables[s]));
            snapshots.add(pointsVar(cases[i].snapshots[s]));
        }
        CurveSamples blended{};
        ASSERT_TRUE(blendSnapshots(tables, (float)cases[i].morphValue, blended));
        appendCase(text, i == 0,
                   object({{"name", juce::String(cases[i].name)},
                           {"snapshots", snapshots},
                           {"morphValue", cases[i].morphValue},
                           {"table", tableVar(blended)}}));
    }
    text += "\r\n  ]\r\n}\r\n";

    // A few values the page drew differently before it followed this rule.
    const auto& tan = curves[14];
    // Guards the fixed index: a curve inserted ahead of basic:tan stops the test here instead of
    // having another shape measured against Tan's value.
    ASSERT_EQ(tan.name, "basic:tan");
    CurveSamples table{};
    sampleCurve(anchorsOf(tan.points), StepRule::laterPoint, table);
    // With 1024 samples over the cycle, index 102 is x = 102 / 1023, about 0.0997. A straight line
    // to the point at 0.5, 0.5 would give 0.0997 there too; 0.041 shows the tension pulling the
    // curve below it.
    EXPECT_NEAR(table[102], 0.041, 0.001) << "Tan at a tenth of the cycle";

    test_support::expectPageFixture("curveTables.json", juce::String(text));
}
