// The registration table of page events and native functions, and what the
// page host registers from it.

#include "support/RecordingWebView.h"
#include "handlers/events/EventRegistry.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Kind = PageEventKind;
// Short names that keep the table below readable; the split by kind further down compares against
// this one and treats the rest as events.
constexpr auto function = PageEventKind::nativeFunction;
constexpr auto event = PageEventKind::event;

// The page's protocol: every name the page may send, in registration order.
const std::vector<std::pair<juce::String, Kind>> expectedRegistrations{
    {"debugProjectTree", function},
    {"resizeExtension", function},
    {"requestAddComponent", function},
    {"componentAdded", function},
    {"REACT_PARAM_CHANGED", event},
    {"KNOB_VALUE_TEXT_INPUT", event},
    {"REQUEST_FACING_VALUE", event},
    {"REQUEST_TARGET_VALUE", event},
    {"REQUEST_LFO_MOD_VALUES", event},
    {"MACRO_LABEL_CHANGED", event},
    {"KNOB_LABEL_CHANGED", event},
    {"MACRO_MIDI_LEARN", event},
    {"MACRO_MIDI_CLEAR", event},
    {"PARAM_EDIT_STARTED", event},
    {"PARAM_EDIT_ENDED", event},
    {"MACRO_MAP_CHANGED", event},
    {"MACRO_FLIP_CHILDREN", event},
    {"MACRO_AUTOMATION_CHANGED", event},
    {"MACRO_AUTOMATION_BYPASS_CHANGED", event},
    {"MACRO_AUTOMATION_LANE_VISIBLE", event},
    {"MACRO_AUTOMATION_CLEAR", event},
    {"SLOT_VISIBILITY_CHANGED", event},
    {"SLOT_THEME_CHANGED", event},
    {"LFO_SHAPE_UPDATE", event},
    {"LFO_PROP_CHANGED", event},
    {"SAVE_LFO_PRESET", event},
    {"GET_LFO_THUMBS", event},
    {"LFO_PRESET_CHANGED", event},
    {"DELETE_LFO_PRESET", event},
    {"MIDI_NOTE_LISTEN", event},
    {"MIDI_NOTE_LISTEN_STOP", event},
    {"ENV_CC_LEARN", event},
    {"SAVE_MORPH_SNAPSHOTS", event},
    {"ENV_CC_LEARN_STOP", event},
    {"MORPH_CC_LEARN", event},
    {"MORPH_CC_LEARN_STOP", event},
    {"TEXT_INPUT_FOCUS", event},
    {"TEXT_INPUT_BLUR", event},
    {"REACT_READY", event},
    {"CLEAR_CANVAS", event},
    {"CONTROL_RANGE_CHANGED", event},
    {"CONTROL_SKEW_CHANGED", event},
    {"CONTROL_MOD_DEPTH_CHANGED", event},
    {"CONTROL_SETTING_CHANGED", event},
    {"NODE_SETTING_CHANGED", event},
    {"NODE_POSITION_CHANGED", event},
    {"MACRO_COLOR_CHANGED", event},
    {"UPDATE_MOD_CONNECTION", event},
    {"UPDATE_KNOB_CONNECTION", event},
    {"REQUEST_DELETE_ITEMS", event},
    {"THEME_CHANGED", event},
    {"NODE_THEME_CHANGED", event},
    {"FORWARD_KEY_TO_REAPER", event},
    {"SLOT_SELECTED", event},
    {"ADD_SLOT", event},
    {"SLOT_REMOVED", event},
    {"SLOT_RENAMED", event},
    {"SLOTS_REORDERED", event},
    {"REQUEST_ADD_COMMENT", event},
    {"COMMENT_COLLAPSED_CHANGE", event},
    {"COMMENT_RESIZED", event},
    {"COMMENT_LABEL_CHANGE", event},
    {"NODE_PARENT_CHANGED_BATCH", event},
    {"TOGGLE_EDGES_ON_TOP", event},
    {"TOGGLE_MOD_TABLE", event},
    {"TOGGLE_SLOT_SIDEBAR", event},
    {"TOGGLE_INFO_MODE", event},
    {"KNOB_INFO_HOVER", event},
    {"REQUEST_UNDO", event},
    {"REQUEST_REDO", event},
    {"REQUEST_CLEAR_UNDO_HISTORY", event},
    {"ALIGN_NODES", event},
    {"NODE_COLLAPSED_CHANGED", event},
    {"DIRECT_KNOB_CONNECTION", event},
    {"ADD_MACRO_AND_CONNECT", event},
    {"ADD_LAST_TOUCHED_AND_CONNECT", event},
    {"ADD_LAST_TOUCHED_AND_CONNECT_CONTROL", event},
    {"ADD_LFO_AND_CONNECT", event},
    {"REFRESH", event},
    {"OPEN_URL", event},
    {"RUN_JSFX_TESTS", event},
    {"VIEWPORT_CHANGED", event},
    {"themeEditorAction", function},
    {"GET_ALL_THEMES", event},
    {"SAVE_THEME_PRESET", event},
    {"DELETE_THEME_PRESET", event},
    {"INIT_FACTORY_THEMES", event},
    {"GET_ALL_PATCHES", event},
    {"SAVE_PATCH", event},
    {"SAVE_PATCH_PREVIEW", event},
    {"DELETE_PATCH", event},
    {"CAPTURE_PATCH_DATA", event},
    {"LOAD_PATCH_DATA", event},
    {"OPEN_PATCH_FOLDER", event},
    {"GET_SELECTED_TRACKS", event},
    {"COPY_NODES", event},
    {"PASTE_NODES", event},
    {"GET_GLOBAL_SETTINGS", event},
    {"SET_GLOBAL_SETTING", event},
};

// Takes either of the browser options' lists, native functions or event listeners. Both hold pairs
// that start with a name, and only the names are kept, in list order, because the callbacks cannot
// be compared.
juce::StringArray namesOf(const auto& registrations)
{
    juce::StringArray names;
    for (const auto& [name, handler] : registrations)
        names.add(name.toString());
    return names;
}
} // namespace

// Adding, removing, renaming or moving a row in the table means making the same change in the
// expected list, and in the totals at the end if the number of rows of a kind changes.
TEST(PageEventRegistration, TheTableHoldsEveryNameOnceWithItsKindInRegistrationOrder)
{
    // Copied into the same pair type as the expected list, so that one comparison covers names,
    // kinds, order and length. A name entered twice makes the list longer and fails, and so do two
    // swapped rows.
    std::vector<std::pair<juce::String, Kind>> registered;
    for (const auto& entry : pageEventTable())
    {
        registered.emplace_back(entry.name, entry.kind);
        // Handlers are not part of the expected list, so a row without one is caught here, with
        // its name in the failure message.
        EXPECT_NE(entry.handler, nullptr) << entry.name;
    }
    // Exact equality of both vectors: a page name without a row fails just as a row without a page
    // name does.
    EXPECT_EQ(registered, expectedRegistrations);

    // What the browser is given: one registration per row, each kind in the
    // table's order.
    RecordingWebView view;
    // Starts from empty options, so whatever the two lists hold was put there by this call. The
    // view is declared first and therefore outlives the options built for it.
    const auto options = withPageEvents({}, view);
    // The browser options keep native functions and event listeners in separate lists, so the
    // order between the two kinds is lost and only the order within each can be checked.
    juce::StringArray functions, events;
    // Splits the expected list, not the table, so the browser's lists are checked against the
    // protocol itself. For example, "themeEditorAction" stands far down among the events but
    // becomes the fifth function, right after "componentAdded".
    for (const auto& [name, kind] : expectedRegistrations)
        (kind == function ? functions : events).add(name);
    // Compared as whole lists, so a registration that is missing, doubled or filed under the wrong
    // kind shows up here.
    EXPECT_EQ(namesOf(options.getNativeFunctions()), functions);
    EXPECT_EQ(namesOf(options.getEventListeners()), events);
    // Fixed totals for the expected list itself: 5 functions and 94 events make its 99 rows. They
    // fail when a row is dropped from the table and the expected list alike, which the comparisons
    // above would let pass.
    EXPECT_EQ(functions.size(), 5);
    EXPECT_EQ(events.size(), 94);
}
