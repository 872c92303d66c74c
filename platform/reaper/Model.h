#pragma once

// The simulated REAPER's in-memory project model. Objects are owned by the
// State's pools and never freed before the State itself, so a handle stays
// unique for the simulator's whole life and a stale one is recognised (its
// object is marked dead) instead of pointing at a newer object.

#include "reaper/ReaperTypes.h"
#include "window/WindowRecord.h"

#include <map>
#include <string>
#include <vector>

namespace simreaper
{
struct Envelope;
struct Fx;
struct Item;
struct Project;
struct Take;
struct Track;

// A typed attribute, addressable through GetSetMediaTrackInfo and
// GetSetTrackSendInfo. The key's first letter gives the type.
struct InfoValue
{
    char type = 'D'; // 'B' bool, 'I' int, 'D' double, 'C' char
    bool readOnly = false;
    union
    {
        bool b;
        int i;
        double d;
        char c;
    } v{};

    double get() const;
    void set(double value);
    void* address();
};

// Node-based, so the address of a value never moves.
using InfoTable = std::map<std::string, InfoValue>;

enum class Scale
{
    Linear,
    Logarithmic,
};

struct FxParam
{
    std::string name;
    double min = 0.0;
    double max = 1.0;
    double defaultValue = 0.0; // native units
    double step = 0.0;         // 0: continuous
    Scale scale = Scale::Linear;
    std::string unit;                // appended to the formatted value, e.g. "dB"
    std::vector<std::string> labels; // enumerated values (JSFX "{a,b,c}")
    double normalized = 0.0;
    // How the value is written, as real plug-ins vary: with `step`'s
    // decimals (plain); with three significant digits, in `thousandUnit`
    // from 1000 of `unit` on ("999 Hz", "1.00 kHz"); as a whole number with
    // its thousands grouped ("12,000 Hz"); or with the Unicode minus.
    enum class Style
    {
        plain,
        threeDigits,
        groupedWhole,
        unicodeMinus
    };
    Style style = Style::plain;
    std::string thousandUnit;

    double toNative(double normalizedValue) const;
    double toNormalized(double nativeValue) const;
    std::string format(double normalizedValue) const;
};

enum class FxKind
{
    Plugin,    // a plug-in type from the catalogue
    Jsfx,      // a JSFX read from a file or a stock effect
    Container, // REAPER's FX container
    Hosted,    // a real plug-in the host program runs
};

struct FxChain
{
    std::vector<Fx*> fx;
};

struct Fx
{
    GUID guid{};
    FxKind kind = FxKind::Plugin;
    std::string identity;        // what TrackFX_AddByName matches on, e.g. "js:quorvel/a.jsfx"
    std::string addedAs;         // the name it was added by
    std::string defaultName;     // "VST3: Name (Vendor)", "JS: desc", "Container"
    std::string renamedName;     // the user's rename, if any
    std::string typeName;        // "VST3", "JS", "Container"
    std::string fileName;        // plug-in or JSFX file as REAPER reports it in "fx_name"
    std::vector<FxParam> params; // the effect's own, then Bypass, Wet and Delta
    int ownParamCount = 0;
    bool nativeIsNormalized = true; // plug-ins report native values as 0..1
    bool formatsNormalized = true;  // answers TrackFX_FormatParamValueNormalized
    bool floating = false;
    int hostedId = -1;
    FxChain children; // containers only
    Fx* parentContainer = nullptr;
    FxChain* ownerChain = nullptr; // the chain that lists this FX
    bool inRecordChain = false;
    Track* track = nullptr; // owning track, also for take FX
    Take* take = nullptr;   // set for take FX
    std::map<int, Envelope*> envelopes;
    bool alive = true;
    // The floating window; its address is the window's handle, open while
    // the FX floats.
    ferrulo::window::WindowRecord window;

    const std::string& displayName() const
    {
        return renamedName.empty() ? defaultName : renamedName;
    }
};

struct EnvelopePoint
{
    double time = 0.0;
    double value = 0.0;
    int shape = 0;
    std::string rest; // tension and selection fields, kept as text
};

struct Envelope
{
    GUID guid{};
    std::string tag;  // "PARMENV", "VOLENV2", "PANENV2"
    std::string name; // display name
    Track* track = nullptr;
    Fx* fx = nullptr;
    int param = -1;
    bool active = true;
    bool visible = true;
    bool ownLane = true;
    int visThird = 1;
    int actSecond = -1;
    bool armed = false;
    int laneHeight = 0;
    int laneCompact = 0;
    std::string defaultShape = "0 -1 -1";
    double min = 0.0;
    double max = 1.0;
    double defaultValue = 0.5;
    std::string paramIdentifier; // text after the index in "<PARMENV 3:ident"
    std::vector<EnvelopePoint> points;
    // Made by REAPER itself, recording a parameter write; cleared once
    // GetFXEnvelope asks for it with create (the caller's lane from then on).
    bool recorded = false;
    std::vector<std::string> otherLines;           // kept verbatim
    std::map<std::string, std::string> extensions; // "P_EXT:" values
    bool alive = true;
};

struct Send
{
    Track* source = nullptr;
    Track* dest = nullptr; // null for a hardware output
    InfoTable info;
};

struct Take
{
    std::string name;
    Item* item = nullptr;
    FxChain fx;
    bool alive = true;
};

struct Item
{
    Track* track = nullptr;
    double position = 0.0;
    double length = 1.0;
    std::vector<Take*> takes;
    bool alive = true;
};

struct Track
{
    Project* project = nullptr;
    bool isMaster = false;
    GUID guid{};
    std::string name;
    InfoTable info;
    std::map<std::string, std::string> strings; // "P_EXT:", layouts, icon
    FxChain fx;
    FxChain recordFx;
    bool chainWindowOpen = false;
    Fx* chainSelected = nullptr;
    std::vector<Send*> sends;
    std::vector<Send*> hardwareOutputs;
    std::vector<Item*> items;
    std::vector<Envelope*> envelopes; // track envelopes and FX parameter envelopes
    bool alive = true;
};

struct UndoPoint
{
    std::string description;
    int whichStates = 0;
    int trackParam = -1;
};

struct TouchedParam
{
    Fx* fx = nullptr;
    int param = -1;
};

struct Project
{
    std::string path; // empty while never saved
    Track* master = nullptr;
    std::vector<Track*> tracks;
    int stateChangeCount = 1;
    bool dirty = false;
    int playState = 0;
    double playPosition = 0.0;
    double tempo = 120.0;
    std::map<std::string, double> settings; // GetSetProjectInfo
    std::vector<UndoPoint> undoPoints;
    bool alive = true;
};
} // namespace simreaper
