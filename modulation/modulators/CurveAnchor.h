#pragma once

// One point of an LFO or envelope curve. x is the position (0..1 for an LFO;
// envelope positions count in x units and may pass 1), y the level 0..1 and
// tension the shape of the segment that starts here (0.5 is straight).
struct CurveAnchor
{
    float x = 0.0f;
    float y = 0.0f;
    float tension = 0.5f;
    bool operator==(const CurveAnchor&) const = default;
};
