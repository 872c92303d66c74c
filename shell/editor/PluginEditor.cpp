/*
 * Builds the plug-in's editor and keeps its size in step with the state tree. createPluginEditor
 * links the page view to the instance and, when a size is stored, raises restoreEditorSizePending
 * before it resizes the host window. That flag decides whether resized() reads the tree or writes
 * it.
 */
#include "shell/editor/PluginEditor.h"

#include "extension/instance/Extension.h"
#include "foundation/shared/EditorSize.h"
#include "foundation/host/FloatingWindow.h"
#include "foundation/host/ProjectScan.h"
#include "shell/processor/PluginProcessor.h"

AudioPluginAudioProcessorEditor::AudioPluginAudioProcessorEditor(
    AudioPluginAudioProcessor& processorIn)
    : juce::AudioProcessorEditor(processorIn), processor(processorIn),
      mainPanel(std::make_unique<MainPanel>(processorIn))
{
}

AudioPluginAudioProcessorEditor::~AudioPluginAudioProcessorEditor()
{
    mainPanel.reset();
}

void AudioPluginAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

// The first resize after the editor opens brings the stored size back; every
// later one stores the new size.
void AudioPluginAudioProcessorEditor::resized()
{
    auto& extension = processor.getExtension();
    if (extension.restoreEditorSizePending)
    {
        // The flag stays raised during this call because setBounds can re-enter resized() at once.
        // The nested call then finds the size already right and lowers the flag instead of
        // storing.
        restoreStoredSize();
        extension.restoreEditorSizePending = false;
    }
    else
    {
        editor_size::storeEditorSize(extension.rootTree, {getWidth(), getHeight()});
    }
    mainPanel->setBounds(getLocalBounds());
}

void AudioPluginAudioProcessorEditor::restoreStoredSize()
{
    const auto stored = editor_size::storedEditorSize(processor.getExtension().rootTree);
    if (stored && (getWidth() != stored->x || getHeight() != stored->y))
        setBounds(getX(), getY(), stored->x, stored->y);
}

void AudioPluginAudioProcessorEditor::limitSize()
{
    // These are the limits storedEditorSize clamps to, so a restored size also satisfies the
    // constrainer.
    constrainer.setSizeLimits(editor_size::minimumWidth, editor_size::minimumHeight,
                              editor_size::maximumWidth, editor_size::maximumHeight);
    setConstrainer(&constrainer);
    setResizable(true, true);
}

juce::AudioProcessorEditor* createPluginEditor(AudioPluginAudioProcessor& processor)
{
    auto* editor = new AudioPluginAudioProcessorEditor(processor);
    auto& extension = processor.getExtension();
    auto& panel = *editor->mainPanel;
    // A raw pointer into the panel, which stays valid until MainPanel's destructor clears it.
    extension.pageUpdates.webView = &panel.webView;
    panel.addAndMakeVisible(panel.webView);
    panel.startTimer(MainPanel::timerIntervalMs);
    editor->addAndMakeVisible(panel);

    const auto window = editor_size::storedWindowSize(extension.rootTree);
    // Without a stored size the editor keeps its own size, gets no limits here and leaves the
    // pending flag alone.
    if (!window)
        return editor;
    editor->limitSize();
    // Must precede the window resize: that may reach resized() before it returns, which would
    // otherwise overwrite the stored size.
    extension.restoreEditorSizePending = true;
    // REAPER's floating window of the plug-in (the first in the project
    // scan) takes the stored size; the editor follows at its first resize.
    floating_window::resize(floating_window::Functions::fromReaperApi(),
                            findHostTrack(extension.projectScan), *window);
    return editor;
}
