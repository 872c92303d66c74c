/*
 * Decides whether a slider is copied to its node, the node to the slider, or neither. The
 * automation mode picks the rule; the rate and stage sliders share one function, while morph has
 * its own. The latched flag belongs to the caller: these functions raise it but do not clear it,
 * so the caller has to when the latch ends.
 */
#include "modulation/carriers/CarrierSyncRules.h"

#include "modulation/carriers/AutomationModeRule.h"

namespace
{
SliderSync sliderWhenChanged(const SliderSituation& s)
{
    return s.sliderChanged ? SliderSync::sliderToModel : SliderSync::none;
}

SliderSync readModeSync(const SliderSituation& s)
{
    // Tested first, so when both sides changed in one pass the slider wins and the node's change
    // is not recorded.
    if (s.sliderChanged)
        return SliderSync::sliderToModel;
    return s.modelChanged ? SliderSync::modelToSlider : SliderSync::none;
}
} // namespace

namespace
{
// The value and stage sliders: a gesture writes in touch mode; whether it
// also latches is the caller's.
SliderSync settingSync(const SliderSituation& s, bool& latched, bool gestureLatches)
{
    const bool controllerMoved = s.modelChanged && s.controllerLearned;
    switch (ruleForAutomationMode(s.automationMode))
    {
    case AutomationModeRule::write:
        return SliderSync::modelToSlider;
    case AutomationModeRule::touch:
        return s.touched || controllerMoved ? SliderSync::modelToSlider : sliderWhenChanged(s);
    case AutomationModeRule::latch:
        // Keeps an earlier latch and adds new reasons. A touched stage slider does not latch, so
        // here it still follows REAPER, although the same touch writes in touch mode.
        latched = latched || (gestureLatches && s.touched) || controllerMoved;
        return latched ? SliderSync::modelToSlider : sliderWhenChanged(s);
    case AutomationModeRule::read:
        break;
    }
    return readModeSync(s);
}
} // namespace

SliderSync freeRateSync(const SliderSituation& s, bool& latched)
{
    return settingSync(s, latched, true);
}

SliderSync stageSync(const SliderSituation& s, bool& latched)
{
    return settingSync(s, latched, false);
}

SliderSync morphSync(const SliderSituation& s, bool& latched)
{
    switch (ruleForAutomationMode(s.automationMode))
    {
    case AutomationModeRule::write:
        return SliderSync::modelToSlider;
    case AutomationModeRule::touch:
        // No learned controller is needed here: a model change alone writes.
        return s.touched || s.modelChanged ? SliderSync::modelToSlider : sliderWhenChanged(s);
    case AutomationModeRule::latch:
        latched = latched || s.modelChanged;
        return latched ? SliderSync::modelToSlider : sliderWhenChanged(s);
    case AutomationModeRule::read:
        break;
    }
    return readModeSync(s);
}
