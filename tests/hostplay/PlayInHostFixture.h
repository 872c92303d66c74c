#pragma once

// The host program's demo project with the real plug-in, driven as a user
// drives it (the page's events and native functions over the page's socket,
// REAPER's side by the program's commands), its own timer and audio thread
// running. What plays is read after counted timer ticks and audio blocks:
// the positions the page is sent, REAPER's parameters and the saved state.

#include "support/HostPage.h"
#include "support/StateBlobBytes.h"
#include "support/TemporaryFolder.h"
#include "support/VarObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host_play
{
using test_support::HostPage;
using test_support::object;

// About 32 ms of audio (48 kHz, 512 frames) per timer tick of 33 ms.
constexpr int blocksPerTick = 3;

class PlayInHost : public ::testing::Test
{
protected:
    void SetUp() override { startHost(); }

    // The program started on the test's home folder, its page open: the
    // demo project made anew (its nodes with new ids), the one running
    // before ended first.
    void startHost()
    {
        host.reset();
        host = std::make_unique<HostPage>(home.path());
        ASSERT_TRUE(host->connect());
        ASSERT_TRUE(host->waitUntilRunning());
        host->onScript = [this](const juce::String& script) { readPositions(script); };
        // The page's first requests done, the demo graph running.
        run(10);
    }

    // The program runs on for `ticks` timer ticks and at least as many
    // audio blocks as they span.
    void run(int ticks) { ASSERT_TRUE(host->runFor(ticks, ticks * blocksPerTick)); }

    void send(const juce::String& eventId, const juce::var& payload = object({}))
    {
        host->send(eventId, payload);
    }

    // A parameter's normalised value as REAPER holds it ("get TRACK FX PARAM").
    double parameter(const std::string& track, int fx, int param)
    {
        const auto line = host->command(
            "get " + track + " " + std::to_string(fx) + " " + std::to_string(param), "param ");
        double value = -1.0;
        if (line)
            std::sscanf(line->c_str(), "param %*s %*s %*s %lf", &value);
        return value;
    }

    // The effect index of the carrier of the node labelled `label` on the
    // slot track, or -1.
    int carrierFx(const juce::String& label)
    {
        const auto since = host->process.lineCount();
        host->process.send("tracks");
        if (!host->runFor(0, 0))
            return -1;
        const auto line = host->process.waitForLine(
            [name = "\"JS: Quorvel " + label + "\""](const std::string& l)
            { return l.rfind("  fx ", 0) == 0 && juce::String(l).contains(name); },
            std::chrono::milliseconds(0), since);
        int fx = -1;
        if (line)
            std::sscanf(line->c_str(), "  fx %d", &fx);
        return fx;
    }

    // The saved state's node of `branch` ("Macros", "Params") that `matches`
    // picks, or null.
    std::unique_ptr<juce::XmlElement>
    stateNode(const char* branch, const std::function<bool(const juce::XmlElement&)>& matches)
    {
        auto state = juce::parseXML(host->stateXml());
        if (state == nullptr)
            return nullptr;
        if (auto* nodes = state->getChildByName(branch))
            for (auto* node : nodes->getChildIterator())
                if (matches(*node))
                    return std::make_unique<juce::XmlElement>(*node);
        return nullptr;
    }
    std::unique_ptr<juce::XmlElement>
    macrosNode(const std::function<bool(const juce::XmlElement&)>& matches)
    {
        return stateNode("Macros", matches);
    }
    // The saved state's knob whose parameter is called `text`, or null.
    std::unique_ptr<juce::XmlElement> knobNamed(const juce::String& text)
    {
        return stateNode("Params", [&text](const juce::XmlElement& n)
                         { return n.getStringAttribute("Text") == text; });
    }
    // The saved state's first macro (the demo's only one), or null.
    std::unique_ptr<juce::XmlElement> firstMacro()
    {
        return macrosNode([](const juce::XmlElement& n)
                          { return n.getTagName().startsWith("Macro"); });
    }
    // The saved "Value" of the macro `id`, or -1 without one.
    double macroValue(const juce::String& id)
    {
        const auto node = macrosNode([&id](const juce::XmlElement& n)
                                     { return n.getStringAttribute("id") == id; });
        return node != nullptr ? node->getDoubleAttribute("Value", -1.0) : -1.0;
    }

    // Saves the state and opens it in a fresh instance, which then runs;
    // with `pageToo`, the fresh instance's page takes the page's events from
    // then on. A failed save or load fails fatally: call it inside
    // ASSERT_NO_FATAL_FAILURE, so that the test ends there rather than
    // judging the instance it had.
    void reopen(const std::string& name, bool pageToo = false)
    {
        const auto saved = home.path() + "/" + name + ".state";
        ASSERT_TRUE(host->command("save " + saved, "saved").has_value()) << "saving " << saved;
        const auto since = host->process.lineCount();
        ASSERT_TRUE(host->command("load " + saved, "loaded").has_value()) << "loading " << saved;
        if (pageToo)
        {
            ASSERT_TRUE(host->connect(std::chrono::seconds(30), since)) << "the fresh page";
        }
        run(10);
    }

    // Loads a state given as its XML text into a fresh instance, whose page
    // then takes the page's events, and runs it; fails fatally as reopen
    // does.
    void loadState(const std::string& name, const juce::String& xml)
    {
        const auto path = home.path() + "/" + name + ".state";
        const auto blob = state_blob_bytes::make(xml.toStdString());
        ASSERT_TRUE(juce::File(path).replaceWithData(blob.data(), blob.size())) << path;
        loadFile(path);
    }

    // Loads a saved state file into a fresh instance, whose page then takes
    // the page's events, and runs it; fails fatally as reopen does.
    void loadFile(const std::string& path)
    {
        const auto since = host->process.lineCount();
        ASSERT_TRUE(host->command("load " + path, "loaded").has_value()) << "loading " << path;
        ASSERT_TRUE(host->connect(std::chrono::seconds(30), since)) << "the fresh page";
        run(10);
    }

    // The project's tracks in order as the program lists them ("tracks"):
    // each one's name and the names of its effects.
    struct ListedTrack
    {
        std::string name;
        std::vector<std::string> effects;
        bool operator==(const ListedTrack&) const = default;
    };
    std::vector<ListedTrack> trackListing()
    {
        const auto since = host->process.lineCount();
        host->process.send("tracks");
        if (!host->runFor(0, 0))
            return {};
        // The first quoted text of a line (no name here holds a quote).
        const auto quotedName = [](const std::string& line)
        {
            const auto start = line.find('"');
            const auto end = start == std::string::npos ? start : line.find('"', start + 1);
            return end == std::string::npos ? std::string()
                                            : line.substr(start + 1, end - start - 1);
        };
        std::vector<ListedTrack> tracks;
        for (const auto& line : host->process.linesSince(since))
            if (line.rfind("track ", 0) == 0)
                tracks.push_back({quotedName(line), {}});
            else if (line.rfind("  fx ", 0) == 0 && !tracks.empty())
                tracks.back().effects.push_back(quotedName(line));
        return tracks;
    }

    // The plug-in's lines on REAPER's console from line `since` of the
    // program's output on that start with `start`.
    std::vector<std::string> consoleSince(size_t since, const std::string& start = {})
    {
        return host->process.linesSince(since, "[Quorvel] " + start);
    }

    // The last position of a modulator the page was sent, if any.
    std::optional<double> position(const juce::String& id) const
    {
        const auto found = positions.find(id);
        return found == positions.end() ? std::nullopt : std::optional<double>(found->second);
    }

    // The positions of a modulator the page is sent over `ticks` ticks, one
    // a tick (-1 until one comes).
    std::vector<double> positionsOver(const juce::String& id, int ticks)
    {
        std::vector<double> seen;
        for (int i = 0; i < ticks; ++i)
        {
            run(1);
            seen.push_back(position(id).value_or(-1.0));
        }
        return seen;
    }

    // The highest position of a modulator the page was sent from now on.
    void forgetPeaks() { peaks.clear(); }
    double peak(const juce::String& id) const
    {
        const auto found = peaks.find(id);
        return found == peaks.end() ? 0.0 : found->second;
    }

    TemporaryFolder home;
    std::unique_ptr<HostPage> host;

private:
    void readPositions(const juce::String& script)
    {
        const juce::String prefix = "window.__LFO_POSITIONS__ = ";
        // Each script comes after a line with its number.
        const auto text = script.fromFirstOccurrenceOf("\n", false, false);
        if (!text.startsWith(prefix))
            return;
        const auto read = juce::JSON::parse(text.substring(prefix.length()));
        if (auto* values = read.getDynamicObject())
            for (const auto& [id, value] : values->getProperties())
            {
                positions[id.toString()] = (double)value;
                peaks[id.toString()] = std::max(peaks[id.toString()], (double)value);
            }
    }

    std::map<juce::String, double> positions;
    std::map<juce::String, double> peaks;
};
} // namespace host_play
