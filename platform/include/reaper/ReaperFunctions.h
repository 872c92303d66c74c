#pragma once

// The REAPER functions the system binds, in binding order, as one X-macro
// list: X(name, return type, (parameter list)). The plug-in's function table
// and the simulated REAPER both expand this list, so names, order and
// signatures cannot drift apart.

#include "reaper/ReaperTypes.h"

#include <cstddef>

// clang-format off
#define FERRULO_REAPER_FUNCTIONS(X) \
    X(CountTrackMediaItems, int, (MediaTrack* track)) \
    X(plugin_register, int, (const char* name, void* infostruct)) \
    X(stringToGuid, void, (const char* str, GUID* g)) \
    X(EnumProjects, ReaProject*, (int idx, char* projfnOutOptional, int projfnOutOptional_sz)) \
    X(CountTracks, int, (ReaProject* projOptional)) \
    X(CountTakes, int, (MediaItem* item)) \
    X(GetProjectStateChangeCount, int, (ReaProject* proj)) \
    X(GetPlayPosition, double, ()) \
    X(GetPlayState, int, ()) \
    X(GetTrack, MediaTrack*, (ReaProject* proj, int trackidx)) \
    X(GetTrackName, bool, (MediaTrack* track, char* bufOut, int bufOut_sz)) \
    X(GetSetProjectInfo, double, (ReaProject* project, const char* desc, double value, bool is_set)) \
    X(GetTrackUIVolPan, bool, (MediaTrack* track, double* volumeOut, double* panOut)) \
    X(GetMasterTrack, MediaTrack*, (ReaProject* proj)) \
    X(GetMediaTrackInfo_Value, double, (MediaTrack* tr, const char* parmname)) \
    X(GetTrackGUID, GUID*, (MediaTrack* tr)) \
    X(GetLastTouchedFX, bool, (int* tracknumberOut, int* fxnumberOut, int* paramnumberOut)) \
    X(GetSetMediaTrackInfo, void*, (MediaTrack* tr, const char* parmname, void* setNewValue)) \
    X(GetTrackSendInfo_Value, double, (MediaTrack* tr, int category, int sendidx, const char* parmname)) \
    X(Master_GetTempo, double, ()) \
    X(TimeMap_timeToQN, double, (double tpos)) \
    X(TrackFX_GetParamNormalized, double, (MediaTrack* track, int fx, int param)) \
    X(TrackFX_SetParamNormalized, bool, (MediaTrack* track, int fx, int param, double value)) \
    X(TrackFX_EndParamEdit, bool, (MediaTrack* track, int fx, int param)) \
    X(TrackFX_GetCount, int, (MediaTrack* track)) \
    X(TrackFX_GetFXName, bool, (MediaTrack* track, int fx, char* bufOut, int bufOut_sz)) \
    X(TrackFX_GetFXGUID, GUID*, (MediaTrack* track, int fx)) \
    X(TrackFX_GetNumParams, int, (MediaTrack* track, int fx)) \
    X(TrackFX_GetParamName, bool, (MediaTrack* track, int fx, int param, char* bufOut, int bufOut_sz)) \
    X(GetTrackMediaItem, MediaItem*, (MediaTrack* tr, int itemidx)) \
    X(GetMediaItemTake, MediaItem_Take*, (MediaItem* item, int tk)) \
    X(TakeFX_GetCount, int, (MediaItem_Take* take)) \
    X(TakeFX_GetFXName, bool, (MediaItem_Take* take, int fx, char* bufOut, int bufOut_sz)) \
    X(TakeFX_GetFXGUID, GUID*, (MediaItem_Take* take, int fx)) \
    X(TakeFX_GetNumParams, int, (MediaItem_Take* take, int fx)) \
    X(TakeFX_GetParamName, bool, (MediaItem_Take* take, int fx, int param, char* bufOut, int bufOut_sz)) \
    X(GetTrackEnvelopeByChunkName, TrackEnvelope*, (MediaTrack* tr, const char* cfgchunkname_or_guid)) \
    X(GetFXEnvelope, TrackEnvelope*, (MediaTrack* track, int fxindex, int parameterindex, bool create)) \
    X(SetTrackAutomationMode, void, (MediaTrack* tr, int mode)) \
    X(GetSetEnvelopeInfo_String, bool, (TrackEnvelope* env, const char* parmname, char* stringNeedBig, bool setNewValue)) \
    X(TrackList_AdjustWindows, void, (bool isMinor)) \
    X(UpdateArrange, void, ()) \
    X(GetSetObjectState, char*, (void* obj, const char* str)) \
    X(FreeHeapPtr, void, (void* ptr)) \
    X(Main_OnCommand, void, (int command, int flag)) \
    X(GetNumTracks, int, ()) \
    X(GetTrackSendUIVolPan, bool, (MediaTrack* track, int send_index, double* volumeOut, double* panOut)) \
    X(GetSetTrackSendInfo, void*, (MediaTrack* tr, int category, int sendidx, const char* parmname, void* setNewValue)) \
    X(CountMediaItems, int, (ReaProject* proj)) \
    X(GetTouchedOrFocusedFX, bool, (int mode, int* trackidxOut, int* itemidxOut, int* takeidxOut, int* fxidxOut, int* parmOut)) \
    X(GetLastTouchedTrack, MediaTrack*, ()) \
    X(GetTrackNumSends, int, (MediaTrack* tr, int category)) \
    X(TrackFX_GetNamedConfigParm, bool, (MediaTrack* track, int fx, const char* parmname, char* bufOutNeedBig, int bufOutNeedBig_sz)) \
    X(GetMediaItem, MediaItem*, (ReaProject* proj, int itemidx)) \
    X(GetMediaItem_Track, MediaTrack*, (MediaItem* item)) \
    X(MIDI_GetRecentInputEvent, int, (int idx, char* bufOut, int* bufOut_sz, int* tsOut, int* devIdxOut, double* projPosOut, int* projLoopCntOut)) \
    X(CreateTrackSend, int, (MediaTrack* tr, MediaTrack* desttrInOptional)) \
    X(RemoveTrackSend, bool, (MediaTrack* tr, int category, int sendidx)) \
    X(SetTrackSendInfo_Value, bool, (MediaTrack* tr, int category, int sendidx, const char* parmname, double newvalue)) \
    X(SetTrackUIPan, double, (MediaTrack* track, double pan, bool relative, bool done, int igngroupflags)) \
    X(SetTrackSendUIVol, bool, (MediaTrack* track, int send_idx, double vol, int isend)) \
    X(SetTrackSendUIPan, bool, (MediaTrack* track, int send_idx, double pan, int isend)) \
    X(TrackFX_Delete, bool, (MediaTrack* track, int fx)) \
    X(InsertTrackAtIndex, void, (int idx, bool wantDefaults)) \
    X(SetMediaTrackInfo_Value, bool, (MediaTrack* tr, const char* parmname, double newvalue)) \
    X(DeleteTrack, void, (MediaTrack* tr)) \
    X(GetEnvelopeStateChunk, bool, (TrackEnvelope* env, char* strNeedBig, int strNeedBig_sz, bool isundoOptional)) \
    X(SetEnvelopeStateChunk, bool, (TrackEnvelope* env, const char* str, bool isundoOptional)) \
    X(GetTrackEnvelopeByName, TrackEnvelope*, (MediaTrack* track, const char* envname)) \
    X(CountTrackEnvelopes, int, (MediaTrack* track)) \
    X(GetTrackEnvelope, TrackEnvelope*, (MediaTrack* track, int envidx)) \
    X(DeleteEnvelopePointRange, bool, (TrackEnvelope* envelope, double time_start, double time_end)) \
    X(GetTrackAutomationMode, int, (MediaTrack* tr)) \
    X(CountEnvelopePoints, int, (TrackEnvelope* envelope)) \
    X(TrackFX_AddByName, int, (MediaTrack* track, const char* fxname, bool recFX, int instantiate)) \
    X(GetResourcePath, const char*, ()) \
    X(Envelope_Evaluate, int, (TrackEnvelope* envelope, double time, double samplerate, int samplesRequested, double* valueOut, double* dVdSOut, double* ddVdSOut, double* dddVdSOut)) \
    X(TrackFX_SetParam, bool, (MediaTrack* track, int fx, int param, double val)) \
    X(TrackFX_GetParam, double, (MediaTrack* track, int fx, int param, double* minvalOut, double* maxvalOut)) \
    X(TrackFX_GetFloatingWindow, HWND, (MediaTrack* track, int index)) \
    X(TrackFX_Show, void, (MediaTrack* track, int index, int showFlag)) \
    X(TrackFX_GetOpen, bool, (MediaTrack* track, int fx)) \
    X(GetSetMediaTrackInfo_String, bool, (MediaTrack* tr, const char* parmname, char* stringNeedBig, bool setNewValue)) \
    X(ShowConsoleMsg, void, (const char* msg)) \
    X(SetOnlyTrackSelected, void, (MediaTrack* track)) \
    X(SetTrackSelected, void, (MediaTrack* track, bool selected)) \
    X(ReorderSelectedTracks, bool, (int beforeTrackIdx, int makePrevFolder)) \
    X(SetTrackUIVolume, double, (MediaTrack* track, double volume, bool relative, bool done, int igngroupflags)) \
    X(TrackFX_GetFormattedParamValue, bool, (MediaTrack* track, int fx, int param, char* bufOut, int bufOut_sz)) \
    X(TakeFX_GetFormattedParamValue, bool, (MediaItem_Take* take, int fx, int param, char* bufOut, int bufOut_sz)) \
    X(TakeFX_GetNamedConfigParm, bool, (MediaItem_Take* take, int fx, const char* parmname, char* bufOutNeedBig, int bufOutNeedBig_sz)) \
    X(TakeFX_GetParamNormalized, double, (MediaItem_Take* take, int fx, int param)) \
    X(TakeFX_SetParamNormalized, bool, (MediaItem_Take* take, int fx, int param, double value)) \
    X(GetTake, MediaItem_Take*, (MediaItem* item, int takeidx)) \
    X(TrackFX_FormatParamValueNormalized, bool, (MediaTrack* track, int fx, int param, double value, char* bufOut, int bufOut_sz)) \
    X(TakeFX_FormatParamValueNormalized, bool, (MediaItem_Take* take, int fx, int param, double value, char* bufOut, int bufOut_sz)) \
    X(Undo_OnStateChangeEx, void, (const char* descchange, int whichStates, int trackparm)) \
    X(GetSelectedTrack, MediaTrack*, (ReaProject* proj, int seltrackidx)) \
    X(CountSelectedTracks, int, (ReaProject* proj))
// clang-format on

namespace reaper
{
// Function-pointer type of each function, e.g. reaper::fn::GetTrack.
namespace fn
{
#define FERRULO_REAPER_POINTER_TYPE(name, ret, params) using name = ret(*) params;
FERRULO_REAPER_FUNCTIONS(FERRULO_REAPER_POINTER_TYPE)
#undef FERRULO_REAPER_POINTER_TYPE
} // namespace fn

// The names in binding order.
inline constexpr const char* functionNames[] = {
#define FERRULO_REAPER_NAME(name, ret, params) #name,
    FERRULO_REAPER_FUNCTIONS(FERRULO_REAPER_NAME)
#undef FERRULO_REAPER_NAME
};

inline constexpr std::size_t functionCount = sizeof(functionNames) / sizeof(functionNames[0]);
static_assert(functionCount == 99, "the system binds exactly 99 REAPER functions");
} // namespace reaper
