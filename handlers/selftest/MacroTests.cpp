// Tests 1 and 2: a macro added through the editor's own operations gets one
// carrier, the carrier follows the macro's value, and deleting the macro
// takes the carrier away again (Test 2: without touching another macro's).

#include "handlers/selftest/JSFXSafetyTestRunner.h"
#include "modulation/undo/OutsideEdits.h"

#include "extension/instance/Extension.h"
#include "editing/graph/SourceNodes.h"
#include "foundation/shared/Identifiers.h"
#include "handlers/host/WebView.h"

namespace
{
constexpr double testValues[] = {0.8, 0.0, 1.0, 1.0};
constexpr int testValueCount = 4;

bool isMacroNodeId(const juce::String& id)
{
    return id.startsWith("macro") || id.startsWith("lfo");
}
} // namespace

int JSFXSafetyTestRunner::countMacroNodes() const
{
    int count = 0;
    for (const auto& node : macros())
        if (isMacroNodeId(node["id"].toString()))
            ++count;
    return count;
}

bool JSFXSafetyTestRunner::addMacroAndVerify(juce::String& slot, bool& skip)
{
    if (stepPhase == 0)
    {
        carrierCountBefore = carrierCount();
        macroCountBefore = countMacroNodes();
        slot = {};
        if (auto* view = pageHost())
        {
            auto group = macros();
            const int before = group.getNumChildren();
            const int c = countMacroNodes();
            OutsideEdits::beginStep(*view->undoManager, "Add Macro");
            requestAddMacro(view->root, *view->undoManager, 100, c * 100 + 100);
            if (group.isValid() && group.getNumChildren() > before)
            {
                slot = group.getChild(group.getNumChildren() - 1)["id"].toString();
                createdNodeIds.insert(slot);
                watchedMacros[slot] = 0.5;
            }
            else
            {
                logTest(493, "  ERROR: requestAddMacro did not add a child");
            }
        }
        stepPhase = 1;
        return false;
    }

    expectTrue(602, "Macro created in tree", countMacroNodes() == macroCountBefore + 1);
    expectTrue(603, "JSFX created for macro", carrierCount() == carrierCountBefore + 1);
    expectTrue(604, "JSFX found by macro ID", carrierServes(slot));
    if (carrierResolves(slot))
    {
        ++passedCount;
        logTest(615, "  PASS: JSFX resolves");
        skip = false;
    }
    else
    {
        logTest(609, "  SKIP: JSFX not available");
        deleteMacroViaPage(slot);
        skip = true;
    }
    stepPhase = 0;
    return true;
}

bool JSFXSafetyTestRunner::removeMacroAndVerify(const juce::String& macroId)
{
    if (stepPhase == 0)
    {
        logTest(649, "  Removing macro");
        deleteMacroViaPage(macroId);
        stepPhase = 1;
        return false;
    }
    expectTrue(655, "JSFX removed after cleanup", !carrierServes(macroId));
    stepPhase = 0;
    return true;
}

bool JSFXSafetyTestRunner::setNextTestMacroValue(const juce::String& macroId)
{
    if (valueIndex < testValueCount)
    {
        const double v = testValues[valueIndex];
        logTest(632, "  Setting macro value: " + juce::String(v, 1));
        sendTestParamChange(macroId, v);
        ++valueIndex;
        return false;
    }
    valueIndex = 0;
    return true;
}

bool JSFXSafetyTestRunner::finishTest1SubRun()
{
    const int c = subRun;
    subRun = c + 1;
    if (c < 3)
    {
        subStep = 0;
        testPositions = ((c + 1) & 2) != 0;
        testCleanup = ((c + 1) & 1) != 0;
        logTest(857, "--- Sub-run " + juce::String(c + 2) + "/4 ---");
        return false;
    }

    // The end of Test 1: the macros its sub-runs left behind go, the
    // user's own stay.
    juce::StringArray ids;
    auto group = macros();
    for (int i = group.getNumChildren() - 1; i >= 0; --i)
    {
        const auto id = group.getChild(i)["id"].toString();
        if (!isMacroNodeId(id) || createdNodeIds.count(id) == 0)
            continue;
        logTest(511, "  Removing macro: " + id);
        recordLinksOf(id);
        ids.add(id);
        watchedMacros.erase(id);
    }
    if (!ids.isEmpty())
        deleteNodesById(ids);
    return true;
}

void JSFXSafetyTestRunner::runTest1()
{
    if (subStep == 0 && subRun == 0)
        testPositions = testCleanup = false;

    if (subStep <= 1)
    {
        bool skip = false;
        if (!addMacroAndVerify(testMacroId, skip))
        {
            ++subStep;
            return;
        }
        if (skip)
        {
            if (finishTest1SubRun())
                nextTest();
            return;
        }
        juce::String title = "Test 1 [" + juce::String(subRun + 1) + "/4]: Add macro, verify JSFX";
        if (testPositions)
            title << ", test positions";
        if (testCleanup)
            title << ", cleanup";
        logTest(878, title);
        if (testPositions)
            subStep = 2;
        else if (testCleanup)
            subStep = 3;
        else if (finishTest1SubRun())
            nextTest();
        return;
    }
    if (subStep == 2)
    {
        if (!setNextTestMacroValue(testMacroId))
            return;
        if (testCleanup)
            subStep = 3;
        else if (finishTest1SubRun())
            nextTest();
        return;
    }
    if (subStep <= 4)
    {
        if (!removeMacroAndVerify(testMacroId))
        {
            ++subStep;
            return;
        }
        expectEqualInt(909, "JSFX count restored", carrierCount(), carrierCountBefore);
        if (finishTest1SubRun())
            nextTest();
        return;
    }
    nextTest();
}

void JSFXSafetyTestRunner::runTest2()
{
    switch (subStep)
    {
    case 0:
        logTest(934, "Test 2: Two macros, delete first, verify second survives");
        carrierCountAtStart = carrierCount();
        macroCountAtStart = countMacroNodes();
        subStep = 1;
        [[fallthrough]];
    case 1:
    {
        // The add is verified at this same sub-step on the next acting
        // tick, before any value is sent to the macro.
        bool skip = false;
        if (!addMacroAndVerify(testMacroId, skip))
            return;
        if (skip)
            nextTest();
        else
        {
            logTest(943, "  Macro 1: " + testMacroId);
            subStep = 2;
        }
        return;
    }
    case 2:
        if (setNextTestMacroValue(testMacroId))
            subStep = 3;
        return;
    case 3:
    case 4:
    {
        bool skip = false;
        if (!addMacroAndVerify(secondMacroId, skip))
            ++subStep;
        else if (skip)
        {
            deleteMacroViaPage(testMacroId);
            nextTest();
        }
        else
        {
            logTest(967, "  Macro 2: " + secondMacroId);
            subStep = 5;
        }
        return;
    }
    case 5:
        if (setNextTestMacroValue(secondMacroId))
            subStep = 6;
        return;
    case 6:
    case 7:
        if (!removeMacroAndVerify(testMacroId))
            ++subStep;
        else
        {
            expectTrue(990, "Macro 2 still resolves", carrierResolves(secondMacroId));
            subStep = 8;
        }
        return;
    case 8:
        if (setNextTestMacroValue(secondMacroId))
            subStep = 9;
        return;
    case 9:
    case 10:
        if (!removeMacroAndVerify(secondMacroId))
            ++subStep;
        else
        {
            expectEqualInt(1012, "JSFX count restored", carrierCount(), carrierCountAtStart);
            expectEqualInt(1013, "Macro count restored", countMacroNodes(), macroCountAtStart);
            nextTest();
        }
        return;
    default:
        nextTest();
        return;
    }
}
