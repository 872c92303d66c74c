#include "extension/instance/Extension.h"

#include "foundation/shared/Identifiers.h"
#include "foundation/host/ReaperApi.h"

namespace
{

juce::ValueTree makeRootTree()
{
    juce::ValueTree root{IDs::Ferrulo};
    root.setProperty(IDs::selected_slot, juce::String(), nullptr);
    for (const auto& type : {IDs::Params, IDs::Macros, IDs::Comments, IDs::Slots})
        root.appendChild(juce::ValueTree{type}, nullptr);
    return root;
}

juce::File themesFolderIn(const juce::File& presetsFolder)
{
    return presetsFolder == juce::File() ? juce::File() : presetsFolder.getChildFile("Themes");
}
} // namespace

Extension::Extension()
    : rootTree(makeRootTree()), appSettings(ApplicationSettings::getInstance()),
      instanceId(juce::Uuid().toString())
{
    appSettings->open();
    presetsFolder = appSettings->presetsFolder;
    if (const auto makeThemeEditor = instanceParts().makeThemeEditor)
        themeEditor = makeThemeEditor(themesFolderIn(presetsFolder));

    paramsTree = rootTree.getChildWithName(IDs::Params);
    macrosTree = rootTree.getChildWithName(IDs::Macros);
    setRootDefaults();

    rootTree.addListener(this);
    paramLinkManager.stageLinks.setUndoManager(&undoManager);
    paramLinkManager.outsideEdits.attach(undoManager);
    rootTree.setProperty(IDs::selected_slot, createSlot(), nullptr);
    // The first slot is where a new instance starts, not a step of the
    // user's: undo must not take it away (nor, after a restore, act on the
    // tree that the restore replaced).
    undoManager.clearUndoHistory();
}

// The goodbye comes first and waits for the service; the members then go in
// reverse order.
Extension::~Extension()
{
    sendGoodbye();
    // The carriers stay in the project when the instance goes.
    for (auto* carrier : carriers)
        carrier->keepFx = true;
}

void Extension::setRootDefaults()
{
    macrosTree.setProperty(IDs::Assign, -1, nullptr);
    rootTree.setProperty(IDs::Width, 1300, nullptr);
    rootTree.setProperty(IDs::MaxWidth, 1300, nullptr);
    rootTree.setProperty(IDs::Height, 800, nullptr);
    rootTree.setProperty(IDs::MaxHeight, 800, nullptr);
    rootTree.setProperty(IDs::theme, "cyberpunk", nullptr);
    rootTree.setProperty(IDs::edgesOnTop, false, nullptr);
}
