#include "extension/capture/CaptureStep.h"

#include "extension/instance/Extension.h"
#include "extension/capture/MappingCapture.h"
#include "extension/capture/TouchDetection.h"
#include "extension/capture/TouchedDescriptor.h"

#include <utility>

void runParameterCapture(Extension& extension, const std::function<void()>& refreshPage)
{
    auto& capture = extension.parameterCapture;
    // A knob that went (deleted, or its capture undone) left its target at
    // its base: that write is the instance's own, which mapping mode would
    // take for a touch and map the target anew.
    if (std::exchange(extension.paramLinkManager.releasedKnobs, false) && capture.isMapping())
        capture.captureTouchedState();
    if (!capture.isMapping())
        detectTouchedChanges(capture, extension.paramLinkManager.nodes, extension.projectScan);
    sendTouchedDescriptor(extension);
    if (capture.isMapping())
        captureForMapping(extension, refreshPage);
}

void sendTouchedDescriptor(Extension& extension)
{
    const auto& capture = extension.parameterCapture;
    const juce::String descriptor =
        touchedDescriptor(capture, extension.projectScan, extension.paramsTree);
    if (descriptor == extension.lastTouchedDescriptor)
        return;
    extension.lastTouchedDescriptor = descriptor;
    evaluateInPage(extension.pageUpdates.webView,
                   lastTouchedScript(descriptor, touchedDescriptorValue(capture)));
}
