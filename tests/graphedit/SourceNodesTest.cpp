// New macros, LFOs and envelopes: their numbers, their exact properties in
// order, the theme they take, and one undo step each.

#include "GraphEditFixture.h"

#include "extension/slots/SlotTree.h"
#include "editing/graph/SourceNodes.h"
#include "support/ScopedUserSetting.h"

#include <functional>

namespace
{
using Add = std::function<void(const juce::ValueTree&, juce::UndoManager&, int, int)>;
// Held as one function type so that a table or a loop can run all three operations through the
// same code.
const Add newMacro = requestAddMacro;
const Add newLfo = requestAddLfo;
const Add newEnv = requestAddEnv;

struct Property
{
    const char* name;
    juce::var value; // compared with its type: double, integer, truth value or text
};

juce::StringArray propertyNames(const juce::ValueTree& node)
{
    juce::StringArray names;
    for (int i = 0; i < node.getNumProperties(); ++i)
        names.add(node.getPropertyName(i).toString());
    return names;
}

// Checks values first and then the names as one joined text, so a missing, extra or misplaced
// property fails and the message shows both lists in full.
void expectProperties(const juce::ValueTree& node, const std::vector<Property>& expected)
{
    juce::StringArray names;
    for (const auto& property : expected)
    {
        names.add(property.name);
        const auto& value = node[property.name];
        // A plain comparison of `var` would let 1 pass for true or the text "4" for the number 4.
        // Here "gridX" must be text, "triggerRetrig" an integer and "snap" a truth value.
        EXPECT_TRUE(value.equalsWithSameType(property.value))
            << node.getType().toString() << "." << property.name << " = "
            << value.toString().toStdString();
    }
    const auto actual = propertyNames(node);
    EXPECT_EQ(actual.joinIntoString(","), names.joinIntoString(","));
}

// Accepts the prefix followed by exactly 32 lower-case hexadecimal digits. `startsWith` is needed
// as well, because the digits are taken after the first occurrence of the prefix, which could lie
// further along in the text.
bool isNewId(const juce::String& id, const juce::String& prefix)
{
    const auto digits = id.fromFirstOccurrenceOf(prefix, false, false);
    return id.startsWith(prefix) && digits.length() == 32 &&
           digits.containsOnly("0123456789abcdef");
}
} // namespace

class SourceNodes : public GraphEdit
{
public:
    // Runs the operation with the listeners live and returns the last child of "Macros", so it
    // relies on new nodes being appended. If an operation adds nothing, the result is an older
    // node, or an invalid tree when "Macros" is empty.
    juce::ValueTree add(const Add& operation, int x = 0, int y = 0)
    {
        operation(root, extension.undoManager, x, y);
        return macros.getChild(macros.getNumChildren() - 1);
    }
};

// Macros on one side, LFOs and envelopes on the other, each take the
// smallest number that no child of "Macros" carries as its type, whatever
// that child is.
TEST_F(SourceNodes, NumbersAreTheSmallestFreeOnesOverAllMacrosChildren)
{
    struct Case
    {
        const char* what;
        std::function<void(SourceNodes&)> graph;
        Add operation;
        const char* type;
        const char* text;
    };
    // An envelope's type also begins with "LFO"; only its text says "ENV". So LFO1 and an envelope
    // of type LFO2 leave 3 as the next number for either kind.
    const std::vector<Case> cases{
        {"first macro", [](SourceNodes&) {}, newMacro, "Macro1", "Macro 1"},
        {"macros 1 and 3: the gap",
         [](SourceNodes& t)
         {
             t.addMacro("macro-1", "Macro1");
             t.addMacro("macro-3", "Macro3");
         },
         newMacro, "Macro2", "Macro 2"},
        {"LFO 1 and envelope 2: a new LFO",
         [](SourceNodes& t)
         {
             t.addLfo("lfo-1", "LFO1");
             t.addLfo("lfo-2", "LFO2", 0, 0, true);
         },
         newLfo, "LFO3", "LFO 3"},
        {"LFO 1 and envelope 2: a new envelope",
         [](SourceNodes& t)
         {
             t.addLfo("lfo-1", "LFO1");
             t.addLfo("lfo-2", "LFO2", 0, 0, true);
         },
         newEnv, "LFO3", "ENV 3"},
        {"a free link toward macro 4 holds number 4",
         [](SourceNodes& t)
         {
             // Macros 1 to 3 exist and the free entry has the type "Macro4" directly under
             // "Macros", so 4 counts as taken and the new macro gets 5.
             for (int n = 1; n <= 3; ++n)
                 t.addMacro("macro-" + juce::String(n), "Macro" + juce::String(n));
             t.addEntry(t.macros, "control-free", "Macro4");
         },
         newMacro, "Macro5", "Macro 5"},
        {"a link entry under a macro holds no number",
         [](SourceNodes& t) { t.addEntry(t.addMacro("macro-1", "Macro1"), "control-a", "Macro2"); },
         newMacro, "Macro2", "Macro 2"},
        {"macro numbers do not block LFOs", [](SourceNodes& t) { t.addMacro("macro-1", "Macro1"); },
         newLfo, "LFO1", "LFO 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Numbers depend on whatever is in "Macros", so each case has to start from an empty one.
        macros.removeAllChildren(nullptr);
        c.graph(*this);
        const auto node = add(c.operation);
        EXPECT_EQ(node.getType().toString(), c.type);
        EXPECT_EQ(node[IDs::Text].toString(), c.text);
    }
}

TEST_F(SourceNodes, MacroHasItsPropertiesInOrderWithTheirTypes)
{
    // The value of "showModArcs" follows this setting, so it is fixed here rather than left to the
    // user's own.
    const ScopedUserSetting arcs("global.collapsedArcs", nullptr);
    const auto macro = add(newMacro, 200, -400);

    // The id differs on every run. Its form is checked first, and then it is used as its own
    // expected value, so that its place among the properties is still tested.
    const auto id = macro["id"].toString();
    EXPECT_TRUE(isNewId(id, "macro-")) << id;
    // The listener stamps the selected slot last.
    expectProperties(macro, {{"Value", 0.5},
                             {"Text", "Macro 1"},
                             {"Color", "FFFFFFFF"},
                             {"X", 200},
                             {"Y", -400},
                             {"id", id},
                             {"theme", "cyberpunk"},
                             {"showModArcs", true},
                             {"selected_slot", slotId}});
    EXPECT_EQ(macro.getNumChildren(), 0);
}

TEST_F(SourceNodes, LfoHasItsPropertiesAndAFiveAnchorCurve)
{
    const auto lfo = add(newLfo, 400, 600);

    const auto id = lfo["id"].toString();
    EXPECT_TRUE(isNewId(id, "lfo-")) << id;
    expectProperties(lfo, {{"Value", 0.5},
                           {"Text", "LFO 1"},
                           {"X", 400},
                           {"Y", 600},
                           {"id", id},
                           {"theme", "cyberpunk"},
                           {"showModArcs", true},
                           {"selected_slot", slotId}});
    // ASSERT, because the next line takes child 0 for granted.
    ASSERT_EQ(childTypes(lfo), juce::StringArray({"Props"}));
    const auto props = lfo.getChild(0);
    expectProperties(props, {{"rate", "Bar"},
                             {"mode", "FREE"},
                             {"snap", false},
                             {"drawMode", "GATE"},
                             {"gridX", "4"},
                             {"gridY", "4"},
                             {"freeRate", 0.25},
                             {"morphValue", 0.5},
                             {"triggerGate", 0},
                             {"triggerRetrig", 0},
                             {"triggerPlay", 1},
                             {"oneshot", 0},
                             {"showAnchors", 1},
                             {"randomY", 0}});
    // Each row is x, y and tension. The array is of `double` so that 0 and 1 reach the comparison
    // as doubles; as integers they would fail the check of the type.
    const double points[5][3] = {
        {0, 0.5, 0.62}, {0.25, 1, 0.38}, {0.5, 0.5, 0.62}, {0.75, 0, 0.38}, {1, 0.5, 0.62}};
    ASSERT_EQ(childTypes(props),
              juce::StringArray({"Anchor0", "Anchor1", "Anchor2", "Anchor3", "Anchor4"}));
    for (int i = 0; i < 5; ++i)
        expectProperties(props.getChild(i),
                         {{"x", points[i][0]}, {"y", points[i][1]}, {"tension", points[i][2]}});
}

// The stage lengths are the single-precision values widened to double;
// the curve's points are exact.
TEST_F(SourceNodes, EnvelopeHasItsStagesWidenedFromSinglePrecision)
{
    const auto envelope = add(newEnv, 0, 0);

    const auto id = envelope["id"].toString();
    EXPECT_TRUE(isNewId(id, "lfo-")) << id;
    // Compared with an LFO, an envelope has "Width" and "Height" as well, placed between "Y" and
    // "id".
    expectProperties(envelope, {{"Value", 0.5},
                                {"Text", "ENV 1"},
                                {"X", 0},
                                {"Y", 0},
                                {"Width", 574},
                                {"Height", 222},
                                {"id", id},
                                {"theme", "cyberpunk"},
                                {"showModArcs", true},
                                {"selected_slot", slotId}});
    const auto props = envelope.getChildWithName(IDs::Props);
    // 0.15, 0.6 and 0.45 have no exact binary form, so widening from single precision shows in
    // their digits. 0.25 and 0.0 are exact and look the same in both precisions.
    expectProperties(props, {{"snap", false},
                             {"showAnchors", 1},
                             {"nodeMode", "ENV"},
                             {"envDelay", 0.0},
                             {"envAttack", 0.15000000596046448},
                             {"envHold", 0.15000000596046448},
                             {"envDecay", 0.25},
                             {"envSustain", 0.6000000238418579},
                             {"envRelease", 0.44999998807907104}});
    // The points match the stages laid end to end: the attack ends at 0.15, the hold at 0.15 +
    // 0.15 = 0.3, and the decay at 0.3 + 0.25 = 0.55 on the sustain level 0.6. The release of 0.45
    // then reaches 1.
    const double points[5][3] = {
        {0, 0, 0.5}, {0.15, 1, 0.5}, {0.3, 1, 0.5}, {0.55, 0.6, 0.5}, {1, 0, 0.5}};
    // Must hold before the loop, which reads children 0 to 4 by index.
    ASSERT_EQ(props.getNumChildren(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(props.getChild(i).getType().toString(), "Anchor" + juce::String(i));
        expectProperties(props.getChild(i),
                         {{"x", points[i][0]}, {"y", points[i][1]}, {"tension", points[i][2]}});
    }
}

// The theme comes from the selected slot while that slot has a "theme"
// property, even an empty one; otherwise from the root.
TEST_F(SourceNodes, ThemeIsTheSelectedSlotsOrElseTheRoots)
{
    // A handle to the node in the tree, so what the cases change through it is what the operations
    // read.
    auto slot = slot_tree::slotsOf(root).getChild(0);
    root.setProperty(IDs::theme, "root-theme", nullptr);
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        const char* theme;
    };
    // The cases build on each other and nothing is reset between them, so their order matters.
    const std::vector<Case> cases{
        {"slot theme", [&] { slot.setProperty(IDs::theme, "sunset", nullptr); }, "sunset"},
        {"empty slot theme", [&] { slot.setProperty(IDs::theme, "", nullptr); }, ""},
        {"slot without theme", [&] { slot.removeProperty(IDs::theme, nullptr); }, "root-theme"},
        {"no slot with the selected id",
         [&]
         {
             // The previous case removed the slot's theme. Putting it back means that "root-theme"
             // can only come from the selection naming no slot. The selection is not restored
             // afterwards, so this case has to stay last.
             slot.setProperty(IDs::theme, "sunset", nullptr);
             root.setProperty(IDs::selected_slot, "slot-gone", nullptr);
         },
         "root-theme"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.arrange();
        for (const auto& operation : {newMacro, newLfo, newEnv})
            EXPECT_EQ(add(operation)[IDs::theme].toString(), c.theme);
    }
}

TEST_F(SourceNodes, ModArcsFollowTheCollapsedArcsSetting)
{
    // The setting and the property have opposite senses: a stored "1" collapses the arcs and gives
    // false, while "0" or no stored value gives true.
    const struct
    {
        const char* stored;
        bool shown;
    } cases[] = {{nullptr, true}, {"0", true}, {"1", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        const ScopedUserSetting arcs("global.collapsedArcs", c.stored);
        for (const auto& operation : {newMacro, newLfo, newEnv})
        {
            const juce::var shown = add(operation)[IDs::showModArcs];
            // The cast below would turn an integer 1 into true as well, so the stored type is
            // checked on its own.
            EXPECT_TRUE(shown.isBool());
            EXPECT_EQ((bool)shown, c.shown);
        }
    }
}

// Each creation is one undo step: the macro's joins the step its caller
// began, the LFO and the envelope begin their own. One undo gives back the
// tree as it was; redo brings back the same node.
TEST_F(SourceNodes, EachCreationIsOneUndoStepThatRestoresTheTree)
{
    // With a macro, a free entry and an LFO already present, undo has to restore a tree that was
    // not empty, and the new nodes take number 2.
    addMacro("macro-1", "Macro1");
    addEntry(macros, "control-free", "UnAssigned");
    addLfo("lfo-1", "LFO1", 0, 200);
    // The last two rows show the difference: an LFO replaces the name its caller gave, "Add LFO &
    // Connect", by its own, while a macro keeps "Add Macro & Connect".
    const struct
    {
        const char* caller;
        Add operation;
        const char* step;
    } cases[] = {
        {"Add Macro", newMacro, "Add Macro"},
        {"", newLfo, "Add LFO"},
        {"", newEnv, "Add ENV"},
        {"Add LFO & Connect", newLfo, "Add LFO"},
        {"Add Macro & Connect", newMacro, "Add Macro & Connect"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        clearHistory();
        const auto before = xml();
        // Only names the coming step. Nothing is listed in the history until a change is made
        // through the undo manager.
        extension.undoManager.beginNewTransaction(c.caller);
        const auto node = add(c.operation, 400, 400);
        // Taken as text now, since the undo below removes the node from the tree. It includes the
        // id, so the redo must bring back the same id and not a fresh one.
        const auto added = node.toXmlString();

        // Trees compare by the node they refer to, so this asks for the very same "Macros", not
        // for one with equal contents.
        EXPECT_EQ(node.getParent(), macros);
        EXPECT_EQ(undoSteps(), juce::StringArray({c.step}));
        ASSERT_TRUE(extension.undoManager.undo());
        EXPECT_EQ(xml(), before);
        ASSERT_TRUE(extension.undoManager.redo());
        EXPECT_EQ(macros.getChild(macros.getNumChildren() - 1).toXmlString(), added);
        // Removes the redone node, so that the next case starts from the same tree and the same
        // free numbers.
        ASSERT_TRUE(extension.undoManager.undo());
    }
}

TEST_F(SourceNodes, TwoMacrosInARowAndAFreedNumberTakenAgain)
{
    const auto first = add(newMacro);
    const auto second = add(newMacro);
    EXPECT_NE(first["id"].toString(), second["id"].toString());
    EXPECT_EQ(childTypes(macros), juce::StringArray({"Macro1", "Macro2"}));

    add(newMacro);
    // Frees number 2 while Macro1 and Macro3 stay. The next macro takes the number but is appended
    // at the end, which gives the order Macro1, Macro3, Macro2.
    macros.removeChild(second, nullptr);
    EXPECT_EQ(add(newMacro).getType().toString(), "Macro2");
    EXPECT_EQ(childTypes(macros), juce::StringArray({"Macro1", "Macro3", "Macro2"}));
}

// The page hears of each new node through the Extension's listener.
TEST_F(SourceNodes, ThePageHearsOfTheNewNode)
{
    const auto lfo = add(newLfo, 200, 200);
    // One creation must send exactly one script. ASSERT, because the lines below read the first
    // one.
    ASSERT_EQ(page.scripts.size(), 1);
    // The script tests that the handler exists before it calls it, so it does nothing on a page
    // that has not defined the handler.
    EXPECT_TRUE(page.scripts[0].startsWith("window.handleNodeAdded && window.handleNodeAdded("));
    EXPECT_TRUE(page.scripts[0].contains(lfo["id"].toString()));
}

TEST_F(SourceNodes, WithoutMacrosNothingChangesAndNoStepIsLeft)
{
    // The fixture's `macros` still refers to the detached node, but the operations start from
    // `root` and no longer find it there.
    root.removeChild(macros, nullptr);
    const auto before = xml();
    // Called directly, because `add` would read its result from the detached node.
    for (const auto& operation : {newMacro, newLfo, newEnv})
        operation(root, extension.undoManager, 0, 0);
    EXPECT_EQ(xml(), before);
    // A step that was begun without any change would not show here; what this rules out is a step
    // that holds one.
    EXPECT_TRUE(undoSteps().isEmpty());
}
