#pragma once

// Which side wins between a carrier slider and the node it carries, by the
// slot track's automation mode: in the read modes the slider (automation,
// controllers) plays into the node and a change of the node is recorded into
// the slider; in write mode the node always writes; in touch mode the node
// writes while a page gesture runs; in latch mode once the page has touched
// it, until playback stops. A value that follows a learned controller also
// writes when the node changes in touch or latch mode.

enum class SliderSync
{
    none,
    sliderToModel, // or to the page, for the morph position
    modelToSlider,
};

struct SliderSituation
{
    int automationMode = 0; // as GetTrackAutomationMode reports it
    bool touched = false;   // a page gesture on the node runs
    bool sliderChanged = false;
    bool modelChanged = false;
    bool controllerLearned = false;
};

// The rate slider ("Free Rate"). A gesture, or a model change with a learned
// controller, raises latched in the latch modes.
SliderSync freeRateSync(const SliderSituation& situation, bool& latched);

// A stage value slider of an envelope; only a model change with a learned
// stage controller raises latched.
SliderSync stageSync(const SliderSituation& situation, bool& latched);

// The LFO's "Morph" slider; any model change raises latched in latch mode.
SliderSync morphSync(const SliderSituation& situation, bool& latched);
