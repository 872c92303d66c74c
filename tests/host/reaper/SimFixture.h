#pragma once

// A simulated REAPER with a temporary resource folder, and its API as typed
// members (api.GetTrack(...)), as the plug-in sees it.

#include "platform/reaper/SimulatedReaper.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

struct ReaperApiTable
{
#define FERRULO_TEST_MEMBER(name, ret, params) reaper::fn::name name = nullptr;
    FERRULO_REAPER_FUNCTIONS(FERRULO_TEST_MEMBER)
#undef FERRULO_TEST_MEMBER

    explicit ReaperApiTable(const simreaper::SimulatedReaper& r)
    {
#define FERRULO_TEST_LOAD(name, ret, params) name = r.function<reaper::fn::name>(#name);
        FERRULO_REAPER_FUNCTIONS(FERRULO_TEST_LOAD)
#undef FERRULO_TEST_LOAD
    }
};

class SimTest : public ::testing::Test
{
protected:
    TemporaryFolder resource;
    simreaper::SimulatedReaper sim{resource.path()};
    ReaperApiTable api{sim};

    std::string fxName(MediaTrack* track, int fx)
    {
        char buffer[256] = {};
        api.TrackFX_GetFXName(track, fx, buffer, sizeof(buffer));
        return buffer;
    }
    std::string paramName(MediaTrack* track, int fx, int param)
    {
        char buffer[256] = {};
        api.TrackFX_GetParamName(track, fx, param, buffer, sizeof(buffer));
        return buffer;
    }
    std::string formatted(MediaTrack* track, int fx, int param)
    {
        char buffer[256] = {};
        api.TrackFX_GetFormattedParamValue(track, fx, param, buffer, sizeof(buffer));
        return buffer;
    }
    std::string namedConfig(MediaTrack* track, int fx, const char* key)
    {
        char buffer[4096] = {};
        return api.TrackFX_GetNamedConfigParm(track, fx, key, buffer, sizeof(buffer))
                   ? std::string(buffer)
                   : std::string("<false>");
    }
    std::string chunk(TrackEnvelope* envelope)
    {
        static char buffer[32768];
        buffer[0] = '\0';
        api.GetEnvelopeStateChunk(envelope, buffer, sizeof(buffer), false);
        return buffer;
    }
    std::string trackName(MediaTrack* track)
    {
        char buffer[512] = {};
        api.GetTrackName(track, buffer, sizeof(buffer));
        return buffer;
    }
    int changeCount() { return api.GetProjectStateChangeCount(nullptr); }
};
