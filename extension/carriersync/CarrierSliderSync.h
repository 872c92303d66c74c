#pragma once

// The LFO and envelope carriers' sliders and the native model follow each
// other once per timer tick. Macro carriers are left to the timer-side
// modulation.
//
// First, per LFO or envelope carrier: the note gate reaches the runtime
// (envelopes always, LFOs that retrigger or gate), learned stage, morph and
// rate controllers reach the node, and the rate slider and "freeRate"
// follow each other by the slot track's automation mode (CarrierSyncRules).
// Then the envelopes' stage sliders and stage values, then the LFOs' "Morph"
// slider and morph position (a slider move is told to the page, which edits
// the node). A value sliders and model exchange passes on however little it
// moved; learned controllers' inputs only when they move by more than 0.001.
// Latched clears whenever playback is stopped or paused.

class Extension;

void syncCarrierSlidersWithModel(Extension& extension);

// The three passes, each over every carrier in list order.
void syncCarrierControllersAndRates(Extension& extension);
void syncEnvelopeStageSliders(Extension& extension);
void syncMorphSliders(Extension& extension);
