/*
 * Keeps the page view filling the panel and withdraws its pointer from the instance on
 * destruction; timer ticks do no work here.
 */
#include "shell/editor/MainPanel.h"

#include "extension/instance/Extension.h"
#include "shell/processor/PluginProcessor.h"

MainPanel::MainPanel(AudioPluginAudioProcessor& processorIn)
    : processor(processorIn), webView(processorIn.getExtension())
{
}

MainPanel::~MainPanel()
{
    if (processor.hasExtension())
        processor.getExtension().pageUpdates.webView = nullptr;
}

void MainPanel::resized()
{
    webView.setBounds(getLocalBounds());
}

void MainPanel::timerCallback() {}
