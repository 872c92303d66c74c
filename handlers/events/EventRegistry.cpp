/*
 * Ties the names the page uses to the C++ functions that handle them. Each row of the constant
 * table holds a name, a kind and a handler, and withPageEvents turns the rows into registrations
 * on the browser options. The registered callbacks do not call the handler themselves: they hand
 * their row and the payload to the WebView's receivePageEvent, so events and native functions
 * enter through one place. A new event needs its handler's header included above, a row in the
 * table and a higher array size.
 */
#include "handlers/events/EventRegistry.h"

#include "handlers/events/PatchEvents.h"
#include "handlers/events/GlobalSettingsEvents.h"
#include "handlers/events/ThemeEvents.h"
#include "handlers/selftest/SelfTestEvents.h"
#include "handlers/events/AutomationEvents.h"
#include "handlers/events/CommentEvents.h"
#include "handlers/events/ConnectionEvents.h"
#include "handlers/events/CreateConnectEvents.h"
#include "handlers/events/LayoutViewEvents.h"
#include "handlers/events/LfoEvents.h"
#include "handlers/events/LfoPresetEvents.h"
#include "handlers/events/MidiLearnEvents.h"
#include "handlers/events/NativeFunctions.h"
#include "handlers/events/NodeMoveEvents.h"
#include "handlers/events/PageStartEvents.h"
#include "handlers/events/SettingsEvents.h"
#include "handlers/events/SlotEvents.h"
#include "handlers/events/SlotThemeEvents.h"
#include "handlers/events/UndoEvents.h"
#include "handlers/events/ValueEditEvents.h"
#include "handlers/events/ViewportEvents.h"
#include "handlers/host/WebView.h"

#include <array>

namespace
{
using namespace page_events;
using enum PageEventKind;

// Name, kind, handler; the comment names the handler's file.
// clang-format off
const std::array<PageEventEntry, 99> table{{
    {"debugProjectTree",                    nativeFunction, onDebugProjectTree},                 // NativeFunctions
    {"resizeExtension",                     nativeFunction, onResizeExtension},                  // NativeFunctions
    {"requestAddComponent",                 nativeFunction, onRequestAddComponent},              // NativeFunctions
    {"componentAdded",                      nativeFunction, onComponentAdded},                   // NativeFunctions
    {"REACT_PARAM_CHANGED",                 event,          onReactParamChanged},                // ValueEditEvents
    {"KNOB_VALUE_TEXT_INPUT",               event,          onKnobValueTextInput},               // ValueEditEvents
    {"REQUEST_FACING_VALUE",                event,          onRequestFacingValue},               // ValueEditEvents
    {"REQUEST_TARGET_VALUE",                event,          onRequestTargetValue},               // ValueEditEvents
    {"REQUEST_LFO_MOD_VALUES",              event,          onRequestLfoModValues},              // ValueEditEvents
    {"MACRO_LABEL_CHANGED",                 event,          onMacroLabelChanged},                // ValueEditEvents
    {"KNOB_LABEL_CHANGED",                  event,          onKnobLabelChanged},                 // ValueEditEvents
    {"MACRO_MIDI_LEARN",                    event,          onMacroMidiLearn},                   // MidiLearnEvents
    {"MACRO_MIDI_CLEAR",                    event,          onMacroMidiClear},                   // MidiLearnEvents
    {"PARAM_EDIT_STARTED",                  event,          onParamEditStarted},                 // ValueEditEvents
    {"PARAM_EDIT_ENDED",                    event,          onParamEditEnded},                   // ValueEditEvents
    {"MACRO_MAP_CHANGED",                   event,          onMacroMapChanged},                  // MidiLearnEvents
    {"MACRO_FLIP_CHILDREN",                 event,          onMacroFlipChildren},                // MidiLearnEvents
    {"MACRO_AUTOMATION_CHANGED",            event,          onMacroAutomationChanged},           // AutomationEvents
    {"MACRO_AUTOMATION_BYPASS_CHANGED",     event,          onMacroAutomationBypassChanged},     // AutomationEvents
    {"MACRO_AUTOMATION_LANE_VISIBLE",       event,          onMacroAutomationLaneVisible},       // AutomationEvents
    {"MACRO_AUTOMATION_CLEAR",              event,          onMacroAutomationClear},             // AutomationEvents
    {"SLOT_VISIBILITY_CHANGED",             event,          onSlotVisibilityChanged},            // SlotThemeEvents
    {"SLOT_THEME_CHANGED",                  event,          onSlotThemeChanged},                 // SlotThemeEvents
    {"LFO_SHAPE_UPDATE",                    event,          onLfoShapeUpdate},                   // LfoEvents
    {"LFO_PROP_CHANGED",                    event,          onLfoPropChanged},                   // LfoEvents
    {"SAVE_LFO_PRESET",                     event,          onSaveLfoPreset},                    // LfoPresetEvents
    {"GET_LFO_THUMBS",                      event,          onGetLfoThumbs},                     // LfoPresetEvents
    {"LFO_PRESET_CHANGED",                  event,          onLfoPresetChanged},                 // LfoPresetEvents
    {"DELETE_LFO_PRESET",                   event,          onDeleteLfoPreset},                  // LfoPresetEvents
    {"MIDI_NOTE_LISTEN",                    event,          onMidiNoteListen},                   // LfoEvents
    {"MIDI_NOTE_LISTEN_STOP",               event,          onMidiNoteListenStop},               // LfoEvents
    {"ENV_CC_LEARN",                        event,          onEnvCcLearn},                       // LfoEvents
    {"SAVE_MORPH_SNAPSHOTS",                event,          onSaveMorphSnapshots},               // LfoEvents
    {"ENV_CC_LEARN_STOP",                   event,          onEnvCcLearnStop},                   // LfoEvents
    {"MORPH_CC_LEARN",                      event,          onMorphCcLearn},                     // LfoEvents
    {"MORPH_CC_LEARN_STOP",                 event,          onMorphCcLearnStop},                 // LfoEvents
    {"TEXT_INPUT_FOCUS",                    event,          onTextInputFocus},                   // PageStartEvents
    {"TEXT_INPUT_BLUR",                     event,          onTextInputBlur},                    // PageStartEvents
    {"REACT_READY",                         event,          onReactReady},                       // PageStartEvents
    {"CLEAR_CANVAS",                        event,          onClearCanvas},                      // PageStartEvents
    {"CONTROL_RANGE_CHANGED",               event,          onControlRangeChanged},              // SettingsEvents
    {"CONTROL_SKEW_CHANGED",                event,          onControlSkewChanged},               // SettingsEvents
    {"CONTROL_MOD_DEPTH_CHANGED",           event,          onControlModDepthChanged},           // SettingsEvents
    {"CONTROL_SETTING_CHANGED",             event,          onControlSettingChanged},            // SettingsEvents
    {"NODE_SETTING_CHANGED",                event,          onNodeSettingChanged},               // SettingsEvents
    {"NODE_POSITION_CHANGED",               event,          onNodePositionChanged},              // NodeMoveEvents
    {"MACRO_COLOR_CHANGED",                 event,          onMacroColorChanged},                // SettingsEvents
    {"UPDATE_MOD_CONNECTION",               event,          onUpdateModConnection},              // ConnectionEvents
    {"UPDATE_KNOB_CONNECTION",              event,          onUpdateKnobConnection},             // ConnectionEvents
    {"REQUEST_DELETE_ITEMS",                event,          onRequestDeleteItems},               // ConnectionEvents
    {"THEME_CHANGED",                       event,          onThemeChanged},                     // SettingsEvents
    {"NODE_THEME_CHANGED",                  event,          onNodeThemeChanged},                 // SettingsEvents
    {"FORWARD_KEY_TO_REAPER",               event,          onForwardKeyToReaper},               // LayoutViewEvents
    {"SLOT_SELECTED",                       event,          onSlotSelected},                     // SlotEvents
    {"ADD_SLOT",                            event,          onAddSlot},                          // SlotEvents
    {"SLOT_REMOVED",                        event,          onSlotRemoved},                      // SlotEvents
    {"SLOT_RENAMED",                        event,          onSlotRenamed},                      // SlotEvents
    {"SLOTS_REORDERED",                     event,          onSlotsReordered},                   // SlotEvents
    {"REQUEST_ADD_COMMENT",                 event,          onRequestAddComment},                // CommentEvents
    {"COMMENT_COLLAPSED_CHANGE",            event,          onCommentCollapsedChange},           // CommentEvents
    {"COMMENT_RESIZED",                     event,          onCommentResized},                   // CommentEvents
    {"COMMENT_LABEL_CHANGE",                event,          onCommentLabelChange},               // CommentEvents
    {"NODE_PARENT_CHANGED_BATCH",           event,          onNodeParentChangedBatch},           // NodeMoveEvents
    {"TOGGLE_EDGES_ON_TOP",                 event,          onToggleEdgesOnTop},                 // LayoutViewEvents
    {"TOGGLE_MOD_TABLE",                    event,          onToggleModTable},                   // LayoutViewEvents
    {"TOGGLE_SLOT_SIDEBAR",                 event,          onToggleSlotSidebar},                // LayoutViewEvents
    {"TOGGLE_INFO_MODE",                    event,          onToggleInfoMode},                   // LayoutViewEvents
    {"KNOB_INFO_HOVER",                     event,          onKnobInfoHover},                    // LayoutViewEvents
    {"REQUEST_UNDO",                        event,          onRequestUndo},                      // UndoEvents
    {"REQUEST_REDO",                        event,          onRequestRedo},                      // UndoEvents
    {"REQUEST_CLEAR_UNDO_HISTORY",          event,          onRequestClearUndoHistory},          // UndoEvents
    {"ALIGN_NODES",                         event,          onAlignNodes},                       // LayoutViewEvents
    {"NODE_COLLAPSED_CHANGED",              event,          onNodeCollapsedChanged},             // LayoutViewEvents
    {"DIRECT_KNOB_CONNECTION",              event,          onDirectKnobConnection},             // CreateConnectEvents
    {"ADD_MACRO_AND_CONNECT",               event,          onAddMacroAndConnect},               // CreateConnectEvents
    {"ADD_LAST_TOUCHED_AND_CONNECT",        event,          onAddLastTouchedAndConnect},         // CreateConnectEvents
    {"ADD_LAST_TOUCHED_AND_CONNECT_CONTROL",event,          onAddLastTouchedAndConnectControl},  // CreateConnectEvents
    {"ADD_LFO_AND_CONNECT",                 event,          onAddLfoAndConnect},                 // CreateConnectEvents
    {"REFRESH",                             event,          onRefresh},                          // SlotEvents
    {"OPEN_URL",                            event,          onOpenUrl},                          // LayoutViewEvents
    {"RUN_JSFX_TESTS",                      event,          onRunJsfxTests},                     // SelfTestEvents
    {"VIEWPORT_CHANGED",                    event,          onViewportChanged},                  // ViewportEvents
    {"themeEditorAction",                   nativeFunction, onThemeEditorAction},                // ThemeEvents
    {"GET_ALL_THEMES",                      event,          onGetAllThemes},                     // ThemeEvents
    {"SAVE_THEME_PRESET",                   event,          onSaveThemePreset},                  // ThemeEvents
    {"DELETE_THEME_PRESET",                 event,          onDeleteThemePreset},                // ThemeEvents
    {"INIT_FACTORY_THEMES",                 event,          onInitFactoryThemes},                // ThemeEvents
    {"GET_ALL_PATCHES",                     event,          onGetAllPatches},                    // PatchEvents
    {"SAVE_PATCH",                          event,          onSavePatch},                        // PatchEvents
    {"SAVE_PATCH_PREVIEW",                  event,          onSavePatchPreview},                 // PatchEvents
    {"DELETE_PATCH",                        event,          onDeletePatch},                      // PatchEvents
    {"CAPTURE_PATCH_DATA",                  event,          onCapturePatchData},                 // PatchEvents
    {"LOAD_PATCH_DATA",                     event,          onLoadPatchData},                    // PatchEvents
    {"OPEN_PATCH_FOLDER",                   event,          onOpenPatchFolder},                  // PatchEvents
    {"GET_SELECTED_TRACKS",                 event,          onGetSelectedTracks},                // PatchEvents
    {"COPY_NODES",                          event,          onCopyNodes},                        // PatchEvents
    {"PASTE_NODES",                         event,          onPasteNodes},                       // PatchEvents
    {"GET_GLOBAL_SETTINGS",                 event,          onGetGlobalSettings},                // GlobalSettingsEvents
    {"SET_GLOBAL_SETTING",                  event,          onSetGlobalSetting},                 // GlobalSettingsEvents
}};
// clang-format on
} // namespace

// Gives read access to the same rows that withPageEvents registers, in table order, so a caller
// that walks them sees what the page can reach. The size in the array's type is written by hand
// and must follow the rows: one row too many does not compile, but one too few for the size leaves
// a last entry built from an empty initialiser, which would be listed here and registered below
// like a real one.
std::span<const PageEventEntry> pageEventTable()
{
    // The span copies no rows, it only points at the table. That is sound to return because the
    // table is a namespace-scope constant that lasts as long as the program, so callers may keep
    // the span or the address of a row.
    return table;
}

// Takes the options by value and returns them with a registration added for each row, so settings
// the caller made earlier are kept and the caller must use the returned object. It has to run
// before the browser component is created from the options, since that is when they are read.
// Nothing is called on the WebView here, only its address is stored, but the callbacks use that
// address later, so the WebView must stay alive and in place for as long as the browser can
// deliver events.
juce::WebBrowserComponent::Options withPageEvents(juce::WebBrowserComponent::Options options,
                                                  WebView& webView)
{
    // The loop variable must stay a reference. With a copy, the address taken below would belong
    // to a local that ends with each pass, and the callbacks would later read a dead row.
    for (const auto& entry : table)
    {
        // The callbacks keep a pointer to the row rather than its handler alone, so that
        // receivePageEvent gets the name and kind along with the function. Capturing the pointer
        // by value gives each callback its own row: the one registered for "ADD_SLOT" still points
        // at that row after the loop has moved on to "SLOT_REMOVED".
        const auto* row = &entry;
        // A plain pointer that the lambdas copy. Capturing the parameter itself by reference would
        // make the code less clear about what outlives this function, which is the WebView and not
        // the options being built.
        auto* view = &webView;
        // The kind must match the way the page sends the name, because an emitted event does not
        // reach a native function, nor a function call a listener. It is tested row by row since
        // the kinds are mixed in the table: "themeEditorAction" is a native function that stands
        // between events. Every kind other than event takes the else branch, so a further kind
        // added to the enum would be registered as a native function unless it gets a branch of
        // its own.
        if (entry.kind == PageEventKind::event)
        {
            // The with functions return a changed copy and leave the object they are called on as
            // it was, so the result has to be assigned back or the registration is lost. An event
            // has no caller waiting for a result, hence the nullptr completion: an EventContext
            // given it answers false to isNativeFunctionCall and ignores complete().
            options =
                options.withEventListener(entry.name, [view, row](juce::var payload)
                                          { view->receivePageEvent(*row, payload, nullptr); });
        }
        else
        {
            // A native function call leaves the page holding a promise, which is settled through
            // the completion. The completion therefore travels with the payload instead of being
            // called here, and the handler may answer at once or later. A handler that never
            // answers leaves the page's promise pending.
            options = options.withNativeFunction(
                entry.name,
                [view, row](const juce::Array<juce::var>& arguments,
                            juce::WebBrowserComponent::NativeFunctionCompletion completion)
                {
                    // Reduces the argument list to the single payload that handlers take. A call
                    // with the arguments "a" and "b" gives "a" and drops "b", so a page function
                    // with several values has to send them as one object. A call without arguments
                    // gives a void value, on which the payload readers return their defaults.
                    const auto payload = arguments.isEmpty() ? juce::var() : arguments.getFirst();
                    // The completion arrived by value and belongs to this call, so it can be moved
                    // on without affecting any other call of the same function.
                    view->receivePageEvent(*row, payload, std::move(completion));
                });
        }
    }
    // Holds the caller's own settings plus what every pass of the loop added, since each pass
    // built on the result of the one before.
    return options;
}
