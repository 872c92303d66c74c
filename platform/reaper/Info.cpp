#include "platform/reaper/Info.h"

#include <cmath>

namespace simreaper
{
double InfoValue::get() const
{
    switch (type)
    {
    case 'B':
        return v.b ? 1.0 : 0.0;
    case 'I':
        return v.i;
    case 'C':
        return v.c;
    default:
        return v.d;
    }
}

void InfoValue::set(double value)
{
    switch (type)
    {
    case 'B':
        v.b = value != 0.0;
        break;
    case 'I':
        v.i = std::isfinite(value) ? static_cast<int>(value) : 0;
        break;
    case 'C':
        v.c = std::isfinite(value) ? static_cast<char>(static_cast<int>(value)) : 0;
        break;
    default:
        v.d = value;
        break;
    }
}

void* InfoValue::address()
{
    switch (type)
    {
    case 'B':
        return &v.b;
    case 'I':
        return &v.i;
    case 'C':
        return &v.c;
    default:
        return &v.d;
    }
}

namespace
{
struct Default
{
    const char* key;
    double value;
    bool readOnly;
};

InfoTable tableOf(std::initializer_list<Default> defaults)
{
    InfoTable table;
    for (const auto& d : defaults)
    {
        InfoValue value;
        value.type = d.key[0];
        value.readOnly = d.readOnly;
        value.set(d.value);
        table.emplace(d.key, value);
    }
    return table;
}
} // namespace

InfoTable newTrackInfo()
{
    return tableOf({
        {"B_MUTE", 0, false},
        {"B_PHASE", 0, false},
        {"B_RECMON_IN_EFFECT", 0, true},
        {"I_SOLO", 0, false},
        {"B_SOLO_DEFEAT", 0, false},
        {"I_FXEN", 1, false},
        {"I_RECARM", 0, false},
        {"I_RECINPUT", 0, false},
        {"I_RECMODE", 0, false},
        {"I_RECMON", 0, false},
        {"I_RECMONITEMS", 0, false},
        {"B_AUTO_RECARM", 0, false},
        {"I_AUTOMODE", 0, false},
        {"I_NCHAN", 2, false},
        {"I_SELECTED", 0, false},
        {"I_FOLDERDEPTH", 0, false},
        {"I_FOLDERCOMPACT", 0, false},
        {"I_MIDIHWOUT", -1, false},
        {"I_PERFFLAGS", 0, false},
        {"I_CUSTOMCOLOR", 0, false},
        {"I_HEIGHTOVERRIDE", 0, false},
        {"B_HEIGHTLOCK", 0, false},
        {"D_VOL", 1, false},
        {"D_PAN", 0, false},
        {"D_WIDTH", 1, false},
        {"D_DUALPANL", -1, false},
        {"D_DUALPANR", 1, false},
        {"I_PANMODE", -1, false},
        {"D_PANLAW", -1, false},
        {"B_SHOWINMIXER", 1, false},
        {"B_SHOWINTCP", 1, false},
        {"B_MAINSEND", 1, false},
        {"C_MAINSEND_OFFS", 0, false},
        {"C_MAINSEND_NCH", 0, false},
        {"B_FREEMODE", 0, false},
        {"B_TCPPIN", 0, false},
    });
}

InfoTable newSendInfo()
{
    return tableOf({
        {"B_MUTE", 0, false},
        {"B_PHASE", 0, false},
        {"B_MONO", 0, false},
        {"D_VOL", 1, false},
        {"D_PAN", 0, false},
        {"D_PANLAW", -1, false},
        {"I_SENDMODE", 0, false},
        {"I_AUTOMODE", -1, false},
        {"I_SRCCHAN", 0, false},
        {"I_DSTCHAN", 0, false},
        {"I_MIDIFLAGS", 0, false},
    });
}

InfoValue* findInfo(InfoTable& table, const char* key)
{
    if (key == nullptr)
        return nullptr;
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}
} // namespace simreaper
