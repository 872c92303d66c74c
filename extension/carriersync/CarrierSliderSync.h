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
// slider and "morphValue". What REAPER moves (a slider, its automation, a
// learned controller) reaches the tree without undo, the running modulator
// and the page, and is kept across undo and redo as REAPER's edit. A value sliders and model
// exchange passes on however little it moved; learned controllers' inputs only when they move by
// more than 0.001. Latched clears whenever playback is stopped or paused.

class Extension;
class ModulatorNode;
class OutsideEdits;
class ParamLinkJSFX;

void syncCarrierSlidersWithModel(Extension& extension);

// The three passes, each over every carrier in list order.
void syncCarrierControllersAndRates(Extension& extension);
void syncEnvelopeStageSliders(Extension& extension);
void syncMorphSliders(Extension& extension);

// A morph REAPER set, by the carrier's Morph slider or the controller learned
// onto it: the LFO's "morphValue" without undo (the tree's listener hands it
// to the running LFO), and the page; kept as REAPER's edit.
void setMorphFromReaper(Extension& extension, ParamLinkJSFX& carrier, double value);

// An envelope stage REAPER set, by the carrier's stage slider or the
// controller learned onto the stage: the envelope and its Props without
// undo; kept as REAPER's edit. The page's anchors are the caller's to send.
void setStageFromReaper(OutsideEdits& outsideEdits, const ParamLinkJSFX& carrier,
                        ModulatorNode& node, int stage, double value);
