#pragma once

// The four ways a carrier slider and the model it carries follow each other,
// by the automation mode of the carrier's track. For an unlinked macro's
// value and its carrier's value slider:
// - read: the slider (REAPER's automation, the user in REAPER) moves the
//   tree; the page's edits reach the slider when they change the value;
// - touch: the slider moves the tree unless the page's gesture, or a learned
//   controller, is changing the value;
// - write: the tree is written to the slider on every tick;
// - latch: the slider moves the tree until the page's gesture or a learned
//   controller changes the value; from then on the tree is written to the
//   slider on every tick until the transport stops or pauses.
// In every mode a value an undo or redo gave back reaches the slider once.
enum class AutomationModeRule
{
    read,
    touch,
    write,
    latch
};

// REAPER's automation modes: 0 trim/read and 1 read, 2 touch, 3 write,
// 4 latch and 5 latch preview; any other mode reads.
inline AutomationModeRule ruleForAutomationMode(int mode)
{
    switch (mode)
    {
    case 2:
        return AutomationModeRule::touch;
    case 3:
        return AutomationModeRule::write;
    case 4:
    case 5:
        return AutomationModeRule::latch;
    default:
        return AutomationModeRule::read;
    }
}
