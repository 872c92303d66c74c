#include "platform/host/Commands.h"

#include "platform/vst3host/StateBlob.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace ferrulohost
{
const char* const commandHelp =
    "Commands (one a line on standard input; TRACK is a track's name or index):\n"
    "  tracks                          list the tracks (shown in the track list and mixer,\n"
    "                                  automation mode), their sends, effects and parameters\n"
    "  touch TRACK FX PARAM            touch an effect parameter (REAPER's last touched)\n"
    "  set TRACK FX PARAM VALUE        set a parameter to a normalised value (0..1)\n"
    "  get TRACK FX PARAM              print a parameter's normalised and shown value\n"
    "  play | stop                     start or stop the transport\n"
    "  note NOTE [VELOCITY]            play a MIDI note on channel 1 (velocity 0 ends it)\n"
    "  cc CONTROLLER VALUE [CHANNEL]   send a MIDI controller message (CHANNEL 1..16,\n"
    "                                  1 unless given), as a controller's knob does\n"
    "  add-fx TRACK NAME               add an effect by name to the end of a track's chain\n"
    "  insert-track INDEX NAME         insert a track at INDEX (later tracks move down)\n"
    "  delete-track TRACK              delete a track with its effects, items and sends\n"
    "  move-track TRACK INDEX          move a track so that it lands at INDEX\n"
    "  wait TICKS [BLOCKS]             answer \"waited T B\" (timer ticks and audio blocks\n"
    "                                  so far) once TICKS more timer ticks have fired and\n"
    "                                  BLOCKS more audio blocks have run\n"
    "  state                           print the plug-in's saved state (XML as a JSON string)\n"
    "  save FILE                       save the plug-in's state to FILE\n"
    "  load FILE                       load FILE into a fresh instance of the plug-in\n"
    "  help | quit\n";

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            (out += '\\') += c;
        else if (c == '\n')
            out += "\\n";
        else if (byte < 0x20 || byte == 0x7f)
        {
            char escape[7];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        }
        else
            out += c;
    }
    return out + "\"";
}

namespace
{
using Words = std::vector<std::string>;

Words split(const std::string& line)
{
    std::istringstream in(line);
    return Words(std::istream_iterator<std::string>(in), {});
}

// The rest of the line after `count` words.
std::string restAfter(const std::string& line, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        at = line.find_first_not_of(" \t", at);
        at = at == std::string::npos ? at : line.find_first_of(" \t", at);
    }
    const auto start = at == std::string::npos ? at : line.find_first_not_of(" \t", at);
    return start == std::string::npos ? std::string() : line.substr(start);
}

bool toInt(const std::string& word, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0')
        return false;
    value = static_cast<int>(parsed);
    return true;
}

class Commands
{
public:
    Commands(CommandHost& commandHost, const std::string& commandLine)
        : host(commandHost), line(commandLine), w(split(commandLine))
    {
    }

    void run()
    {
        if (w.empty())
            return;
        const auto& name = w[0];
        if (name == "help")
            host.print(commandHelp);
        else if (name == "tracks")
            tracks();
        else if (name == "touch" || name == "set" || name == "get")
            parameter(name);
        else if (name == "play" || name == "stop")
        {
            host.reaper.setPlayState(name == "play" ? 1 : 0);
            host.print(name == "play" ? "playing" : "stopped");
        }
        else if (name == "note")
            note();
        else if (name == "cc")
            controller();
        else if (name == "add-fx")
            addFx();
        else if (name == "insert-track")
            insertTrack();
        else if (name == "delete-track")
            deleteTrack();
        else if (name == "move-track")
            moveTrack();
        else if (name == "wait")
            wait();
        else if (name == "state")
            host.print("state " + quoted(vst3host::xmlOfStateBlob(host.saveState())));
        else if (name == "save" || name == "load")
            stateFile(name);
        else if (name == "quit")
            host.quit();
        else
            error("unknown command \"" + name + "\" (help lists them)");
    }

private:
    template <typename Fn> Fn api(const char* fn) const { return host.reaper.function<Fn>(fn); }

    void error(const std::string& message) { host.print("error: " + message); }

    void wait()
    {
        int ticks = 0, blocks = 0;
        if (w.size() < 2 || w.size() > 3 || !toInt(w[1], ticks) ||
            (w.size() == 3 && !toInt(w[2], blocks)) || ticks < 0 || blocks < 0)
            return error("usage: wait TICKS [BLOCKS]");
        host.wait(ticks, blocks);
    }

    MediaTrack* track(const std::string& word) const
    {
        const auto getTrack = api<::reaper::fn::GetTrack>("GetTrack");
        int index = 0;
        if (toInt(word, index))
            return getTrack(nullptr, index);
        const auto nameOf = api<::reaper::fn::GetTrackName>("GetTrackName");
        for (int i = 0; MediaTrack* t = getTrack(nullptr, i); ++i)
        {
            char text[512] = {};
            if (nameOf(t, text, sizeof text) && word == text)
                return t;
        }
        return nullptr;
    }

    std::string paramLine(MediaTrack* t, int fx, int param) const
    {
        char shown[256] = {};
        api<::reaper::fn::TrackFX_GetFormattedParamValue>("TrackFX_GetFormattedParamValue")(
            t, fx, param, shown, sizeof shown);
        const double value = api<::reaper::fn::TrackFX_GetParamNormalized>(
            "TrackFX_GetParamNormalized")(t, fx, param);
        char number[32];
        std::snprintf(number, sizeof number, "%.6f", value);
        return "param " + w[1] + " " + w[2] + " " + w[3] + " " + number + " " + quoted(shown);
    }

    void parameter(const std::string& name)
    {
        const std::size_t wanted = name == "set" ? 5 : 4;
        int fx = 0, param = 0;
        MediaTrack* t = w.size() == wanted ? track(w[1]) : nullptr;
        if (w.size() != wanted || !toInt(w[2], fx) || !toInt(w[3], param))
            return error("usage: " + name + " TRACK FX PARAM" + (name == "set" ? " VALUE" : ""));
        const int params =
            t == nullptr ? 0
                         : api<::reaper::fn::TrackFX_GetNumParams>("TrackFX_GetNumParams")(t, fx);
        if (t == nullptr || param < 0 || param >= params)
            return error("no parameter " + w[3] + " of FX " + w[2] + " on track " + w[1]);
        if (name == "touch")
            host.reaper.touchParam(t, fx, param);
        else if (name == "set")
        {
            char* end = nullptr;
            const double value = std::strtod(w[4].c_str(), &end);
            if (*end != '\0' || !(value >= 0.0 && value <= 1.0))
                return error("VALUE is a number from 0 to 1");
            api<::reaper::fn::TrackFX_SetParamNormalized>("TrackFX_SetParamNormalized")(
                t, fx, param, value);
        }
        host.print(paramLine(t, fx, param));
    }

    void note()
    {
        int number = 0, velocity = 100;
        if (w.size() < 2 || w.size() > 3 || !toInt(w[1], number) ||
            (w.size() == 3 && !toInt(w[2], velocity)) || number < 0 || number > 127 ||
            velocity < 0 || velocity > 127)
            return error("usage: note NOTE [VELOCITY], both 0..127");
        host.reaper.injectMidi(
            {0x90, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(velocity)});
        host.print("note " + std::to_string(number) + " " + std::to_string(velocity));
    }

    // A controller message from a MIDI device, as a knob or fader on it
    // sends: into REAPER's recent MIDI input (where a MIDI learn reads it)
    // and live through the project, as a note is.
    void controller()
    {
        int number = 0, value = 0, channel = 1;
        if (w.size() < 3 || w.size() > 4 || !toInt(w[1], number) || !toInt(w[2], value) ||
            (w.size() == 4 && !toInt(w[3], channel)) || number < 0 || number > 127 || value < 0 ||
            value > 127 || channel < 1 || channel > 16)
            return error("usage: cc CONTROLLER VALUE [CHANNEL], CONTROLLER and VALUE 0..127, "
                         "CHANNEL 1..16");
        host.reaper.injectMidi({static_cast<std::uint8_t>(0xB0 | (channel - 1)),
                                static_cast<std::uint8_t>(number),
                                static_cast<std::uint8_t>(value)});
        host.print("cc " + std::to_string(number) + " " + std::to_string(value) + " " +
                   std::to_string(channel));
    }

    void addFx()
    {
        const std::string fxName = restAfter(line, 2);
        MediaTrack* t = w.size() >= 3 ? track(w[1]) : nullptr;
        if (t == nullptr || fxName.empty())
            return error("usage: add-fx TRACK NAME (an existing track)");
        const int index =
            api<::reaper::fn::TrackFX_AddByName>("TrackFX_AddByName")(t, fxName.c_str(), false, -1);
        if (index < 0)
            return error("no effect named " + quoted(fxName));
        char shown[512] = {};
        api<::reaper::fn::TrackFX_GetFXName>("TrackFX_GetFXName")(t, index, shown, sizeof shown);
        host.print("fx " + w[1] + " " + std::to_string(index) + " " + quoted(shown));
    }

    int trackCount() const { return api<::reaper::fn::CountTracks>("CountTracks")(nullptr); }

    int indexOf(MediaTrack* t) const
    {
        const auto getTrack = api<::reaper::fn::GetTrack>("GetTrack");
        for (int i = 0; MediaTrack* other = getTrack(nullptr, i); ++i)
            if (other == t)
                return i;
        return -1;
    }

    // As REAPER's InsertTrackAtIndex: the index is clamped to the track
    // count, and the new track gets the user's defaults.
    void insertTrack()
    {
        const std::string trackName = restAfter(line, 2);
        int index = 0;
        if (w.size() < 3 || !toInt(w[1], index) || index < 0 || trackName.empty())
            return error("usage: insert-track INDEX NAME (INDEX from 0)");
        index = std::min(index, trackCount());
        api<::reaper::fn::InsertTrackAtIndex>("InsertTrackAtIndex")(index, true);
        MediaTrack* t = api<::reaper::fn::GetTrack>("GetTrack")(nullptr, index);
        std::string text = trackName;
        api<::reaper::fn::GetSetMediaTrackInfo_String>("GetSetMediaTrackInfo_String")(
            t, "P_NAME", text.data(), true);
        host.print("inserted track " + std::to_string(index) + " " + quoted(trackName));
    }

    void deleteTrack()
    {
        MediaTrack* t = w.size() == 2 ? track(w[1]) : nullptr;
        if (t == nullptr)
            return error("usage: delete-track TRACK (an existing track)");
        const int index = indexOf(t);
        api<::reaper::fn::DeleteTrack>("DeleteTrack")(t);
        host.print("deleted track " + std::to_string(index));
    }

    // A track dragged in the track list: REAPER moves the selected tracks
    // above another one; the selection is given back afterwards.
    void moveTrack()
    {
        MediaTrack* t = w.size() == 3 ? track(w[1]) : nullptr;
        int to = 0;
        if (t == nullptr || !toInt(w[2], to) || to < 0 || to >= trackCount())
            return error("usage: move-track TRACK INDEX (an existing track, INDEX from 0 to "
                         "the last track's)");
        const auto getTrack = api<::reaper::fn::GetTrack>("GetTrack");
        const auto info = api<::reaper::fn::GetMediaTrackInfo_Value>("GetMediaTrackInfo_Value");
        const auto select = api<::reaper::fn::SetTrackSelected>("SetTrackSelected");
        std::vector<MediaTrack*> selected;
        for (int i = 0; MediaTrack* other = getTrack(nullptr, i); ++i)
            if (info(other, "I_SELECTED") != 0.0)
                selected.push_back(other);
        const int from = indexOf(t);
        api<::reaper::fn::SetOnlyTrackSelected>("SetOnlyTrackSelected")(t);
        api<::reaper::fn::ReorderSelectedTracks>("ReorderSelectedTracks")(to <= from ? to : to + 1,
                                                                          0);
        select(t, false);
        for (MediaTrack* other : selected)
            select(other, true);
        host.print("moved track " + std::to_string(from) + " to " + std::to_string(indexOf(t)));
    }

    void tracks()
    {
        const auto getTrack = api<::reaper::fn::GetTrack>("GetTrack");
        const auto fxCount = api<::reaper::fn::TrackFX_GetCount>("TrackFX_GetCount");
        const auto paramCount = api<::reaper::fn::TrackFX_GetNumParams>("TrackFX_GetNumParams");
        const auto fxName = api<::reaper::fn::TrackFX_GetFXName>("TrackFX_GetFXName");
        const auto paramName = api<::reaper::fn::TrackFX_GetParamName>("TrackFX_GetParamName");
        const auto trackName = api<::reaper::fn::GetTrackName>("GetTrackName");
        for (int i = 0; MediaTrack* t = getTrack(nullptr, i); ++i)
        {
            char text[512] = {};
            trackName(t, text, sizeof text);
            host.print("track " + std::to_string(i) + " " + quoted(text) + trackView(t));
            printSends(t);
            for (int fx = 0; fx < fxCount(t); ++fx)
            {
                std::string params;
                for (int p = 0; p < paramCount(t, fx); ++p)
                {
                    paramName(t, fx, p, text, sizeof text);
                    params += (p > 0 ? ", " : "") + std::to_string(p) + " " + quoted(text);
                }
                fxName(t, fx, text, sizeof text);
                host.print("  fx " + std::to_string(fx) + " " + quoted(text) + ": " + params);
            }
        }
    }

    // Where REAPER shows the track and its automation mode, as
    // " tcp 1 mixer 0 automation touch".
    std::string trackView(MediaTrack* t)
    {
        static const char* const modes[] = {"trim/read", "read",  "touch",
                                            "write",     "latch", "latch preview"};
        const auto info = api<::reaper::fn::GetMediaTrackInfo_Value>("GetMediaTrackInfo_Value");
        const int mode = api<::reaper::fn::GetTrackAutomationMode>("GetTrackAutomationMode")(t);
        const auto flag = [&](const char* key) { return info(t, key) != 0.0 ? "1" : "0"; };
        return std::string(" tcp ") + flag("B_SHOWINTCP") + " mixer " + flag("B_SHOWINMIXER") +
               " automation " + (mode >= 0 && mode <= 5 ? modes[mode] : std::to_string(mode));
    }

    // One line a send: its index, the track it goes to, the audio channels
    // it carries ("none" for a MIDI-only send) and its MIDI channels ("all",
    // "off" or the source channel 1-16).
    void printSends(MediaTrack* t)
    {
        const auto count = api<::reaper::fn::GetTrackNumSends>("GetTrackNumSends");
        const auto sendInfo = api<::reaper::fn::GetTrackSendInfo_Value>("GetTrackSendInfo_Value");
        const auto sendPointer = api<::reaper::fn::GetSetTrackSendInfo>("GetSetTrackSendInfo");
        const auto trackName = api<::reaper::fn::GetTrackName>("GetTrackName");
        const auto getTrack = api<::reaper::fn::GetTrack>("GetTrack");
        for (int k = 0; k < count(t, 0); ++k)
        {
            auto* destination =
                static_cast<MediaTrack*>(sendPointer(t, 0, k, "P_DESTTRACK", nullptr));
            int index = 0;
            while (getTrack(nullptr, index) != nullptr && getTrack(nullptr, index) != destination)
                ++index;
            char text[512] = {};
            if (destination != nullptr)
                trackName(destination, text, sizeof text);
            const int source = static_cast<int>(sendInfo(t, 0, k, "I_SRCCHAN"));
            const int midi = static_cast<int>(sendInfo(t, 0, k, "I_MIDIFLAGS")) & 31;
            host.print("  send " + std::to_string(k) + " to " + std::to_string(index) + " " +
                       quoted(text) + " audio " +
                       (source < 0 ? std::string("none") : std::to_string(source)) + " midi " +
                       (midi == 0 ? std::string("all")
                                  : (midi == 31 ? std::string("off") : std::to_string(midi))));
        }
    }

    void stateFile(const std::string& name)
    {
        const std::string path = restAfter(line, 1);
        if (path.empty())
            return error("usage: " + name + " FILE");
        if (name == "save")
            return save(path);
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> state{std::istreambuf_iterator<char>(in), {}};
        if (!in.good() && !in.eof())
            return error("cannot read " + quoted(path));
        if (vst3host::xmlOfStateBlob(state).empty())
            return error(quoted(path) + " holds no saved state of the plug-in");
        if (!host.loadFreshInstance(state))
            return error("the fresh instance could not be set up");
        host.print("loaded " + quoted(path));
    }

    // Through a temporary file and a move, so that a failed save leaves the
    // old file as it was.
    void save(const std::string& path)
    {
        const auto state = host.saveState();
        const std::string temporary = path + ".saving";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(state.data()),
                      static_cast<std::streamsize>(state.size()));
            if (!out.good())
            {
                std::error_code ignored;
                std::filesystem::remove(temporary, ignored);
                return error("cannot write " + quoted(path));
            }
        }
        std::error_code failed;
        std::filesystem::rename(temporary, path, failed);
        if (failed)
            return error("cannot write " + quoted(path) + ": " + failed.message());
        host.print("saved " + quoted(path));
    }

    CommandHost& host;
    const std::string& line;
    const Words w;
};
} // namespace

void runCommand(CommandHost& host, const std::string& line)
{
    Commands(host, line).run();
}
} // namespace ferrulohost
