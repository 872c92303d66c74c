#include "platform/reaper/JsfxMidi.h"

#include "platform/reaper/Info.h"

#include <cmath>
#include <set>
#include <string>

namespace simreaper
{
namespace
{
struct Message
{
    int status = 0;  // high nibble
    int channel = 0; // 1..16
    int data1 = 0;
    int data2 = 0;
};

Message read(const std::vector<std::uint8_t>& bytes)
{
    Message m;
    m.status = bytes.empty() ? 0 : bytes[0] & 0xF0;
    m.channel = bytes.empty() ? 0 : (bytes[0] & 0x0F) + 1;
    m.data1 = bytes.size() > 1 ? bytes[1] : 0;
    m.data2 = bytes.size() > 2 ? bytes[2] : 0;
    return m;
}

bool isChannelMessage(const Message& m)
{
    return m.status >= 0x80 && m.status < 0xF0;
}

// The effect's own slider of that name, or null.
FxParam* slider(Fx& fx, const std::string& name)
{
    for (int i = 0; i < fx.ownParamCount && i < static_cast<int>(fx.params.size()); ++i)
        if (fx.params[static_cast<size_t>(i)].name == name)
            return &fx.params[static_cast<size_t>(i)];
    return nullptr;
}

double value(const FxParam& p)
{
    return p.toNative(p.normalized);
}

bool holds(const FxParam* p, double expected)
{
    return p != nullptr && std::abs(value(*p) - expected) < 1e-6;
}

void set(FxParam* p, double native)
{
    if (p != nullptr)
        p->normalized = p->toNormalized(native);
}

// The input slider a controller slider feeds.
std::string inputFor(const std::string& controllerName)
{
    if (controllerName == "MIDI CC")
        return "MIDI Input";
    return controllerName.substr(0, controllerName.size() - 3) + " MIDI In";
}

bool isControllerSlider(const std::string& name)
{
    return name.size() > 3 && name.compare(name.size() - 3, 3, " CC") == 0;
}

void controlChange(Fx& fx, const Message& m)
{
    if (!holds(slider(fx, "MIDI Channel"), m.channel))
        return;
    for (int i = 0; i < fx.ownParamCount && i < static_cast<int>(fx.params.size()); ++i)
    {
        const FxParam& p = fx.params[static_cast<size_t>(i)];
        if (isControllerSlider(p.name) && holds(&p, m.data1))
            set(slider(fx, inputFor(p.name)), m.data2 / 127.0);
    }
}

void pitchBend(Fx& fx, const Message& m)
{
    if (holds(slider(fx, "MIDI Channel"), m.channel) && holds(slider(fx, "MIDI CC"), 128))
        set(slider(fx, "MIDI Input"), (m.data2 * 128 + m.data1) / 16383.0);
}

void note(Fx& fx, const Message& m)
{
    const FxParam* low = slider(fx, "Note Low");
    const FxParam* high = slider(fx, "Note High");
    if (low == nullptr || high == nullptr || m.data1 < value(*low) - 1e-6 ||
        m.data1 > value(*high) + 1e-6)
        return;
    const bool on = m.status == 0x90 && m.data2 > 0;
    set(slider(fx, "Note Gate"), on ? 1.0 : 0.0);
}

void runJsfx(Fx& fx, const Message& m)
{
    if (m.status == 0xB0)
        controlChange(fx, m);
    else if (m.status == 0xE0)
        pitchBend(fx, m);
    else if (m.status == 0x90 || m.status == 0x80)
        note(fx, m);
}

double info(Track& t, const char* key)
{
    const InfoValue* v = findInfo(t.info, key);
    return v == nullptr ? 0.0 : v->get();
}

bool takesInput(Track& t, const Message& m, int device, bool playing)
{
    const int input = static_cast<int>(info(t, "I_RECINPUT"));
    if (input < 4096 || info(t, "I_RECARM") == 0.0)
        return false;
    const int monitor = static_cast<int>(info(t, "I_RECMON"));
    if (monitor == 0 || (monitor == 2 && playing))
        return false;
    const int inputDevice = (input >> 5) & 63;
    const int inputChannel = input & 31;
    if (inputDevice != 63 && inputDevice != (device & 0xFFFF))
        return false;
    return inputChannel == 0 || !isChannelMessage(m) || inputChannel == m.channel;
}

// The message as the send passes it on, or false when the send drops it.
bool throughSend(Send& send, Message& m)
{
    const InfoValue* flagsValue = findInfo(send.info, "I_MIDIFLAGS");
    const int flags = flagsValue == nullptr ? 0 : static_cast<int>(flagsValue->get());
    const int source = flags & 31;
    const int destination = (flags >> 5) & 31;
    if (source == 31)
        return false;
    if (isChannelMessage(m))
    {
        if (source != 0 && source != m.channel)
            return false;
        if (destination >= 1 && destination <= 16)
            m.channel = destination;
    }
    return true;
}

void playThroughTrack(Track& t, Message m, std::set<const Track*>& visited)
{
    if (!t.alive || !visited.insert(&t).second)
        return;
    for (Fx* fx : t.fx.fx)
        if (fx != nullptr && fx->alive && fx->kind == FxKind::Jsfx)
            runJsfx(*fx, m);
    for (Send* send : t.sends)
    {
        Message passed = m;
        if (send != nullptr && send->dest != nullptr && throughSend(*send, passed))
            playThroughTrack(*send->dest, passed, visited);
    }
}
} // namespace

void playLiveMidi(State& state, const std::vector<std::uint8_t>& bytes, int device)
{
    Project* p = state.current;
    if (p == nullptr || bytes.empty())
        return;
    const Message m = read(bytes);
    const bool playing = (p->playState & 1) != 0;
    std::set<const Track*> visited;
    for (Track* t : p->tracks)
        if (t != nullptr && t->alive && takesInput(*t, m, device, playing))
            playThroughTrack(*t, m, visited);
}
} // namespace simreaper
