#include "MessageThreadChurn.h"

#include "modulation/modulators/CurveAnchor.h"
#include "modulation/modulators/ModulatorNode.h"
#include "foundation/shared/Identifiers.h"

#include <vector>

namespace
{
constexpr int minimumSources = 4;
constexpr int minimumKnobs = 6;
constexpr int snapshotCount = 3;
} // namespace

ChurnCounts MessageThreadChurn::run(std::chrono::milliseconds duration,
                                    std::chrono::milliseconds limit,
                                    const std::function<bool(const ChurnCounts&)>& enough)
{
    project.processor->getStateInformation(savedState);
    const auto start = std::chrono::steady_clock::now();
    const auto goOn = [&]
    {
        const auto now = std::chrono::steady_clock::now();
        return now < start + duration || (now < start + limit && !enough(counts));
    };
    for (int number = 0; goOn(); ++number)
    {
        round(number);
        ++counts.rounds;
    }
    while (!project.rebuild())
    {
    }
    return counts;
}

void MessageThreadChurn::round(int number)
{
    switch (random() % 8)
    {
    case 0:
        addLinkedModulator();
        break;
    case 1:
        removeSource();
        break;
    case 2:
        addOrRemoveKnob();
        break;
    case 3:
        editMorphSnapshots();
        break;
    case 4:
        editEnvelopeStage();
        break;
    case 5:
        saveOrRestore(number);
        break;
    default:
        editCurve();
        break;
    }
    auto& extension = project.extension();
    extension.timerTick();
    if (project.rebuild())
        ++counts.rebuilds;
    extension.modulationEngine.reclaimRetired();
}

juce::ValueTree MessageThreadChurn::pick(const juce::ValueTree& parent)
{
    const int children = parent.getNumChildren();
    return children == 0 ? juce::ValueTree()
                         : parent.getChild((int)(random() % (unsigned)children));
}

ModulatorNode* MessageThreadChurn::pickModulatorNode()
{
    auto& nodes = project.extension().modulatorNodes;
    return nodes.isEmpty() ? nullptr : nodes[(int)(random() % (unsigned)nodes.size())];
}

// A new LFO or envelope on two knobs and, now and then, on a macro.
void MessageThreadChurn::addLinkedModulator()
{
    auto& extension = project.extension();
    auto source = project.addModulator(random() % 3 == 0, random() % 2 == 0);
    for (int l = 0; l < 2; ++l)
        if (auto knob = pick(extension.paramsTree); knob.isValid())
            ProcessorProject::linkTo(source, knob, 0.2 + 0.6 * unit(), random() % 2 == 0);
    auto other = pick(extension.macrosTree);
    if (other.isValid() && other.getType().toString().startsWith("Macro"))
        ProcessorProject::linkTo(source, other, 0.3);
}

// A macro, LFO or envelope leaves; its carrier and runtime go with the rebuild.
void MessageThreadChurn::removeSource()
{
    const auto macros = project.extension().macrosTree;
    if (macros.getNumChildren() <= minimumSources)
        return;
    project.remove(pick(macros));
    ++counts.removals;
}

void MessageThreadChurn::addOrRemoveKnob()
{
    const auto params = project.extension().paramsTree;
    if (params.getNumChildren() > minimumKnobs && random() % 2 == 0)
    {
        project.remove(pick(params));
        ++counts.removals;
        return;
    }
    auto knob = random() % 2 == 0 ? project.addFxKnob((int)(random() % 4))
                                  : project.addTakeKnob((int)(random() % 2));
    if (auto source = pick(project.extension().macrosTree); source.isValid())
        ProcessorProject::linkTo(source, knob, 0.5);
}

// New points for one curve, handed to the audio thread's table.
void MessageThreadChurn::editCurve()
{
    auto* node = pickModulatorNode();
    if (node == nullptr)
        return;
    const int points = 2 + (int)(random() % 15);
    std::vector<CurveAnchor> anchors;
    for (int p = 0; p < points; ++p)
        anchors.push_back({(float)p / (float)(points - 1), unit(), unit()});
    node->anchors = anchors;
    node->buildCurveTable();
    ++counts.curveEdits;
}

// Morph snapshots written into the node's Props, loaded, then morphed; the
// blend is heard while the anchors are hidden, the points' table otherwise.
void MessageThreadChurn::editMorphSnapshots()
{
    auto* node = pickModulatorNode();
    if (node == nullptr)
        return;
    auto props = node->findProps();
    if (!props.isValid())
        return;
    props.removeChild(props.getChildWithName(IDs::MorphSnapshots), nullptr);
    juce::ValueTree snapshots(IDs::MorphSnapshots);
    for (int s = 0; s < snapshotCount; ++s)
    {
        juce::ValueTree snapshot(IDs::Snapshot);
        for (int p = 0; p < 6; ++p)
        {
            juce::ValueTree point("Point");
            point.setProperty("x", p / 5.0, nullptr);
            point.setProperty("y", unit(), nullptr);
            point.setProperty("tension", 0.5, nullptr);
            snapshot.appendChild(point, nullptr);
        }
        snapshots.appendChild(snapshot, nullptr);
    }
    props.appendChild(snapshots, nullptr);
    node->loadMorphSnapshots();
    node->setAnchorsShown(unit() < 0.5);
    node->setMorphValue(unit());
    ++counts.curveEdits;
}

void MessageThreadChurn::editEnvelopeStage()
{
    if (auto* node = pickModulatorNode())
    {
        node->setEnvelopeStage((int)(random() % 6), unit());
        ++counts.curveEdits;
    }
}

// Mostly restores the state saved earlier (which tears every modulator down
// on the next tick); now and then saves the current one instead.
void MessageThreadChurn::saveOrRestore(int number)
{
    auto& processor = *project.processor;
    if (number % 3 == 0)
    {
        processor.getStateInformation(savedState);
        return;
    }
    processor.setStateInformation(savedState.getData(), (int)savedState.getSize());
    ++counts.restores;
}
