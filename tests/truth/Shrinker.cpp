#include "Shrinker.h"

#include "IdTracking.h"
#include "TruthSupport.h"

#include "support/TemporaryFolder.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace truth
{
namespace
{
// What kind of difference a report shows: the first words of its first
// pair of lines ("modulator", "binding", "track", "send", "fx", or
// "document" for the document's line), live's and the fresh one's, and
// whether both lines are of the same thing (the same modulator, track...).
juce::String kindOf(const juce::String& report)
{
    const auto lines = linesOf(report);
    const auto wordOf = [](const juce::String& line)
    {
        const auto text = line.fromFirstOccurrenceOf(":", false, false).trim();
        if (text.startsWith("...") || text.startsWith("{"))
            return juce::String("document");
        return text.upToFirstOccurrenceOf(" ", false, false);
    };
    // The same thing differing, or one side lacking it.
    const auto thing = [](const juce::String& line)
    {
        return line.fromFirstOccurrenceOf(":", false, false)
                   .trim()
                   .upToFirstOccurrenceOf(" ", true, false) +
               line.fromFirstOccurrenceOf(":", false, false)
                   .trim()
                   .fromFirstOccurrenceOf(" ", false, false)
                   .upToFirstOccurrenceOf(" ", false, false);
    };
    return wordOf(lines[0]) + "/" + wordOf(lines[1]) +
           (thing(lines[0]) == thing(lines[1]) ? " same" : " other");
}

// A line's label ("live:", "fresh:", "then:", "now:") and the rest.
std::pair<juce::String, juce::String> labelled(const juce::String& line)
{
    return {line.upToFirstOccurrenceOf(":", true, false),
            line.fromFirstOccurrenceOf(":", false, false).trim()};
}

// A word with what changes from one replay to the next (ids, numbers) left
// out: runs of hexadecimal digits and of digits.
juce::String withoutNumbers(const juce::String& word)
{
    juce::String out;
    for (int i = 0; i < word.length();)
    {
        int end = i;
        while (end < word.length() && juce::CharacterFunctions::isLetterOrDigit(word[end]) &&
               juce::String("0123456789abcdefABCDEF").containsChar(word[end]))
            ++end;
        const auto run = word.substring(i, end);
        if (end - i >= 8 || (end > i && run.containsOnly("0123456789")))
        {
            out << "#";
            i = end;
        }
        else
        {
            out << word[i];
            ++i;
        }
    }
    return out;
}

// What the first differing pair of lines differs in: the name of the first
// word where its two sides part ("Attack" of "Attack=0.27", a document's
// "label" of "\"label\": ...", else the word with its numbers left out).
// The pair is the first line and the first later one of the other side.
juce::String differingWordOf(const juce::String& report)
{
    const auto lines = linesOf(report);
    if (lines.isEmpty())
        return {};
    const auto [label, first] = labelled(lines[0]);
    juce::String other;
    for (int i = 1; i < lines.size() && other.isEmpty(); ++i)
        if (const auto [otherLabel, text] = labelled(lines[i]); otherLabel != label)
            other = text;
    juce::StringArray one, two;
    one.addTokens(first, " ", "\"");
    two.addTokens(other, " ", "\"");
    for (int i = 0; i < one.size(); ++i)
        if (!sameWithin(one[i], two[i]))
        {
            if (one[i].containsChar('='))
                return one[i].upToFirstOccurrenceOf("=", true, false);
            if (i > 0 && one[i - 1].endsWithChar(':'))
                return one[i - 1];
            return withoutNumbers(one[i]);
        }
    return {};
}

} // namespace

// The kind alone let a shorter sequence that fails on another setting of
// the same kind of thing pass for the failure being shrunk.
juce::String failureOf(const juce::String& report)
{
    return kindOf(report) + " " + differingWordOf(report);
}

namespace
{
// What one process tells another through a pipe: all of it, then the pipe
// closes.
void tell(int fd, const juce::String& text)
{
    const auto bytes = text.toStdString();
    for (size_t sent = 0; sent < bytes.size();)
    {
        const auto put = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (put <= 0 && errno != EINTR)
            break;
        sent += put > 0 ? (size_t)put : 0;
    }
}

// All a pipe brings until every writer closed it; the read end is closed.
juce::String hear(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;)
        if (got > 0)
            text.append(buffer, (size_t)got);
        else if (errno != EINTR)
            break;
    ::close(fd);
    return juce::String::fromUTF8(text.data(), (int)text.size());
}

// Whether the process ended by exiting with 0.
bool waitFor(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Ends a forked process as soon as the one that forked it ends, however
// that stops; false when it already has.
bool endWithParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    return ::getppid() == parent;
}

// A process forked to run `body` with the write end of a pipe, then end;
// its id and the pipe's read end (-1 for both when it could not be made).
struct Forked
{
    pid_t pid = -1;
    int pipe = -1;
};
Forked forkWith(const std::function<void(int)>& body)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return {};
    const pid_t parent = ::getpid();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (!endWithParent(parent))
            ::_exit(1);
        ::close(ends[0]);
        body(ends[1]);
        ::close(ends[1]);
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(ends[1]);
    if (pid < 0)
    {
        ::close(ends[0]);
        return {};
    }
    return {pid, ends[0]};
}

// Which steps of a sequence are left out, by index.
using LeftOut = std::vector<bool>;

LeftOut leftOutRun(size_t length, size_t from, size_t to)
{
    LeftOut out(length, false);
    for (size_t i = from; i < to && i < length; ++i)
        out[i] = true;
    return out;
}

// A candidate as it replayed: how it failed, and the events it played up to
// the failing step, as written for a world that plays them from its start,
// with what each named.
struct Played
{
    std::optional<Failure> failure;
    Sequence sequence;
    Ledger ledger;
};

// Plays the steps of `sequence` from `from` on that `gone` keeps, in a
// world that played the steps before `from` (what it named in `tracker`,
// the ledger's rows up to `from` alike); every kept event names the ids the
// sequence named (by its ledger), counted as this world counts them, so
// that a step left out before a reopen, which counts them anew in tree
// order (a node left alive, a slot more), moves no later event onto
// another node. Held to the undo model at every step and to the fresh
// restore at the last step kept only.
Played playCandidate(ReplayedWorld& world, Tracker tracker, const Sequence& sequence,
                     const Ledger& ledger, const LeftOut& gone, size_t from)
{
    const auto isGone = [&gone](size_t i) { return i < gone.size() && gone[i]; };
    const bool known = ledger.size() == sequence.size() + 1;
    size_t last = sequence.size();
    while (last > from && isGone(last - 1))
        --last;
    Played played;
    Meanings meant;
    for (size_t i = 0; i < from && i < sequence.size(); ++i)
    {
        played.sequence.push_back(sequence[i]);
        if (known)
        {
            meant.take(ledger[i]);
            played.ledger.push_back(ledger[i]);
        }
    }
    if (known)
        played.ledger.push_back(ledger[from]);
    // A step's index in the candidate, by its index in the sequence.
    std::vector<long> newIndex(sequence.size(), -1);
    for (size_t i = 0, kept = 0; i < sequence.size(); ++i)
        if (!isGone(i))
            newIndex[i] = (long)kept++;
    for (size_t i = from; i < last; ++i)
    {
        if (known)
            meant.take(ledger[i]);
        if (isGone(i))
            continue;
        const auto event =
            known ? PageEvent{sequence[i].name, translated(sequence[i].payload, meant, tracker)}
                  : sequence[i];
        world.play(event);
        auto named = tracker.note(world.named(), (long)i);
        for (auto& identity : named.ids)
            if (identity.step >= 0 && (size_t)identity.step < newIndex.size())
                identity.step = newIndex[(size_t)identity.step];
        played.sequence.push_back(event);
        played.ledger.push_back(std::move(named));
        if (auto report = world.check(i + 1 == last); report.isNotEmpty())
        {
            played.failure = Failure{played.sequence.size() - 1, report};
            return played;
        }
    }
    return played;
}

// Plays the candidate in a world of its own (see playCandidate).
Played playCandidate(const WorldMaker& make, const Sequence& sequence, const Ledger& ledger,
                     const LeftOut& gone)
{
    const auto world = make();
    Tracker tracker;
    const auto made = tracker.note(world->named(), -1);
    auto played = playCandidate(*world, tracker, sequence, ledger, gone, 0);
    // Without a ledger the events stay as they were; what they named is
    // noted all the same.
    if (ledger.size() != sequence.size() + 1)
        played.ledger.insert(played.ledger.begin(), made);
    if (played.ledger.size() != played.sequence.size() + 1)
        played.ledger.clear();
    return played;
}

// A candidate's answer through a pipe: "pass", or the failing step, the
// ledger, the length of the sequence's text and the text, each up to a
// newline, then the report.
juce::String toldOf(const Played& played)
{
    if (!played.failure)
        return "pass";
    const auto text = toText(played.sequence);
    return juce::String((juce::int64)played.failure->step) + "\n" + ledgerText(played.ledger) +
           "\n" + juce::String(text.length()) + "\n" + text + played.failure->report;
}

// A candidate's answer (toldOf); one that ended without telling counts as
// no failure.
Played playedOf(const juce::String& told)
{
    Played played;
    if (told.isEmpty() || told == "pass")
        return played;
    const auto line = [](juce::String& rest)
    {
        const auto out = rest.upToFirstOccurrenceOf("\n", false, false);
        rest = rest.fromFirstOccurrenceOf("\n", false, false);
        return out;
    };
    auto rest = told;
    const auto step = (size_t)line(rest).getLargeIntValue();
    played.ledger = ledgerOf(line(rest));
    const auto length = line(rest).getIntValue();
    played.sequence = fromText(rest.substring(0, length));
    played.failure = Failure{step, rest.substring(length)};
    if (played.ledger.size() != played.sequence.size() + 1)
        played.ledger.clear();
    return played;
}

// What each step of the sequence names, from one replay of it held to the
// undo model alone.
Ledger ledgerOfReplay(const Sequence& sequence, const WorldMaker& make)
{
    const auto world = make();
    Tracker tracker;
    Ledger ledger{tracker.note(world->named(), -1)};
    for (size_t i = 0; i < sequence.size(); ++i)
    {
        world->play(sequence[i]);
        ledger.push_back(tracker.note(world->named(), (long)i));
        world->check(false);
    }
    return ledger;
}

// Replays each candidate (the sequence without the steps it leaves out) in
// a process of its own, at most `jobs` at once (forked from this one before
// any instance of the candidate exists, so each has its own simulated
// REAPER and project folder), and returns how each played. A candidate is
// held to the undo model at every step and to the fresh restore at its last
// step only: a restore that differs earlier is found at the last step or
// not at all, which shrinks less, never wrongly (the shrinker replays its
// result in full at the end).
std::vector<Played> replayEach(const Sequence& sequence, const Ledger& ledger,
                               const std::vector<LeftOut>& candidates, const WorldMaker& make,
                               int jobs)
{
    std::vector<Played> outcomes(candidates.size());
    const auto replayed = [&](size_t i)
    { return playCandidate(make, sequence, ledger, candidates[i]); };
    if (jobs < 2 || candidates.size() < 2)
    {
        for (size_t i = 0; i < candidates.size(); ++i)
            outcomes[i] = replayed(i);
        return outcomes;
    }
    std::vector<std::pair<Forked, size_t>> running;
    const auto collect = [&](const std::pair<Forked, size_t>& child)
    {
        outcomes[child.second] = playedOf(hear(child.first.pipe));
        waitFor(child.first.pid);
    };
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        if ((int)running.size() >= jobs)
        {
            collect(running.front());
            running.erase(running.begin());
        }
        const auto child = forkWith([&](int told) { tell(told, toldOf(replayed(i))); });
        if (child.pid < 0)
            outcomes[i] = replayed(i);
        else
            running.emplace_back(child, i);
    }
    for (const auto& child : running)
        collect(child);
    return outcomes;
}

// The project folder as it stands, copied to `to`.
void copyFolder(const std::string& from, const std::string& to)
{
    std::error_code ignored;
    std::filesystem::remove_all(to, ignored);
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::copy_symlinks,
                          ignored);
}

// Gives this process, and those it forks, a folder of its own at `path`:
// `copy` mounted over it in a mount namespace of its own.
bool ownFolder(const std::string& path, const std::string& copy)
{
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(copy.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

// Whether a forked process can have a folder of its own (making a mount
// namespace takes a right a process may lack).
bool foldersOfTheirOwn()
{
    static const bool can = []
    {
        const TemporaryFolder scratch;
        const auto path = scratch.path() + "/path", copy = scratch.path() + "/copy";
        std::filesystem::create_directories(path);
        std::filesystem::create_directories(copy);
        const auto probe = forkWith([&](int) { ::_exit(ownFolder(path, copy) ? 0 : 1); });
        if (probe.pid < 0)
            return false;
        hear(probe.pipe);
        return waitFor(probe.pid);
    }();
    return can;
}

// One pass of the shrinker over runs of `run` events, in a process forked
// for it, which never returns: one world plays the sequence once, and at
// the start of each run a process forked from it replays the candidate
// without the run from there (held to the undo model at every step and to
// the fresh restore at its last), so that no candidate replays the prefix
// it shares with the sequence. A removal that fails alike is taken, and the
// world goes on from the same place. Forked processes share the project
// folder (carrier scripts, presets), so each candidate's process works on a
// copy of it as it stood at its fork: mounted over the folder where
// processes can have folders of their own (`ownFolders`), and then this
// world plays the run while the candidate replays, with a keeper forked at
// the run's start that takes its place if the candidate is taken, and goes
// on to the next runs while at most `jobs` candidates replay; otherwise,
// and for the last run, the world waits for the candidate and puts the
// folder back.
// A candidate names the ids the sequence named (playCandidate), and a
// removal taken is the sequence as its candidate played it, with what each
// step named there.
// Tells `out` the budget left, the world's folder, the ledger and the
// sequence, each up to a newline.
// `prefixesTried`: lengths of the prefix whose removal from this very
// sequence was replayed before the pass and failed otherwise or not at all;
// the pass plays those runs without a candidate until it takes a removal.
[[noreturn]] void drivePass(Sequence failing, Ledger ledger, size_t run, int budget,
                            const WorldMaker& make,
                            const std::function<bool(const std::optional<Failure>&)>& alike,
                            std::set<size_t> prefixesTried, bool ownFolders, int jobs,
                            const std::string& scratch, int out)
{
    auto* world = make().release(); // the process ends without taking it down
    const auto folder = world->folder();
    Tracker tracker;
    if (const auto made = tracker.note(world->named(), -1); !ledger.empty())
        ledger[0] = made;
    const auto finish = [&]()
    {
        tell(out, juce::String(budget) + "\n" + folder + "\n" + ledgerText(ledger) + "\n" +
                      toText(failing));
        ::close(out);
        std::fflush(nullptr);
        ::_exit(0);
    };
    // A candidate taken: the sequence as it played it, up to its failing
    // step, with what each step named.
    const auto takeRemoval = [&](const Played& played)
    {
        failing = played.sequence;
        ledger = played.ledger;
        prefixesTried.clear();
    };
    const auto candidateFrom = [&](size_t start)
    {
        return playCandidate(*world, tracker, failing, ledger,
                             leftOutRun(failing.size(), start, start + run), start);
    };
    // Plays the run from `start`; a step that fails ends the pass, at that
    // step where it fails alike.
    const auto playRun = [&](size_t start) -> std::optional<Failure>
    {
        for (size_t i = start; i < start + run; ++i)
        {
            world->play(failing[i]);
            if (auto named = tracker.note(world->named(), (long)i); !ledger.empty())
                ledger[i + 1] = std::move(named);
            if (auto report = world->check(false); report.isNotEmpty())
                return Failure{i, report};
        }
        return std::nullopt;
    };
    // Plays the run with no candidate beside it.
    const auto playOn = [&](size_t start)
    {
        if (const auto failure = playRun(start))
        {
            if (alike(failure))
            {
                failing.resize(failure->step + 1);
                ledger.resize(ledger.empty() ? 0 : failing.size() + 1);
            }
            finish();
        }
    };
    // The candidates replaying while the world plays on, oldest first, each
    // with its keeper (and the pipe that tells it to go on) and the copies
    // of the folder set aside for them.
    struct Pending
    {
        size_t start;
        Forked candidate;
        pid_t keeper;
        int control;
        std::string aside;
    };
    std::deque<Pending> pending;
    const auto closeEnds = [](const Pending& p)
    {
        if (p.candidate.pipe >= 0)
            ::close(p.candidate.pipe);
        if (p.control >= 0)
            ::close(p.control);
    };
    // Takes the oldest candidate's answer: a removal taken ends this world's
    // pass (its keeper goes on with it), after the later candidates, made
    // for the sequence with that run, are ended.
    const auto settle = [&]()
    {
        const auto p = pending.front();
        pending.pop_front();
        const auto told = p.candidate.pid < 0 ? juce::String() : hear(p.candidate.pipe);
        const auto played = playedOf(told);
        const auto& outcome = played.failure;
        if (p.candidate.pid >= 0)
            waitFor(p.candidate.pid);
        std::error_code ignored;
        std::filesystem::remove_all(p.aside + "-candidate", ignored);
        if (alike(outcome))
            for (const auto& later : pending)
            {
                if (later.candidate.pid >= 0)
                    ::kill(later.candidate.pid, SIGKILL);
                closeEnds(later);
                if (later.candidate.pid >= 0)
                    waitFor(later.candidate.pid);
                if (later.keeper > 0)
                    waitFor(later.keeper);
                std::filesystem::remove_all(later.aside + "-candidate", ignored);
                std::filesystem::remove_all(later.aside + "-keeper", ignored);
                ++budget; // never answered
            }
        if (alike(outcome))
            pending.clear();
        if (p.keeper > 0 && alike(outcome))
        {
            tell(p.control, juce::String(budget) + "\n" + told);
            ::close(p.control);
            if (waitFor(p.keeper))
            {
                ::close(out);
                ::_exit(0);
            }
            // The keeper could not go on: the pass ends with the removal.
            takeRemoval(played);
            finish();
        }
        if (p.keeper > 0)
        {
            ::close(p.control);
            waitFor(p.keeper);
        }
        std::filesystem::remove_all(p.aside + "-keeper", ignored);
        if (alike(outcome))
        {
            // No keeper could be had: the removal is taken, the pass ends.
            takeRemoval(played);
            finish();
        }
    };
    const auto settleAll = [&]()
    {
        while (!pending.empty())
            settle();
    };
    int serial = 0;
    for (size_t start = 0; start + run < failing.size() && budget > 0;)
    {
        if (start == 0 && prefixesTried.count(run) > 0)
        {
            playOn(start);
            start += run;
            continue;
        }
        --budget;
        const auto aside =
            scratch + "/" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        // After the last run nothing is left to play beside its candidate.
        const bool lastRun = start + 2 * run >= failing.size();
        // Nor does it replay beside the candidates before it: it has no
        // folder of its own.
        if (!ownFolders || lastRun)
            settleAll();
        copyFolder(folder, aside + "-candidate");
        const auto candidate = forkWith(
            [&](int told)
            {
                ::close(out);
                for (const auto& earlier : pending)
                    closeEnds(earlier);
                if (ownFolders && !lastRun && !ownFolder(folder, aside + "-candidate"))
                    return;
                tell(told, toldOf(candidateFrom(start)));
            });
        std::error_code ignored;
        if (!ownFolders || lastRun)
        {
            const auto played = candidate.pid < 0 ? Played{} : playedOf(hear(candidate.pipe));
            const auto& outcome = played.failure;
            if (candidate.pid >= 0)
                waitFor(candidate.pid);
            std::filesystem::remove_all(folder, ignored);
            copyFolder(aside + "-candidate", folder);
            std::filesystem::remove_all(aside + "-candidate", ignored);
            if (alike(outcome))
            {
                takeRemoval(played);
                continue;
            }
            playOn(start);
            start += run;
            continue;
        }
        // The keeper: this world as it stands at the run's start, with a
        // copy of the folder then.
        copyFolder(folder, aside + "-keeper");
        int control[2] = {-1, -1};
        pid_t keeper = -1;
        const pid_t parent = ::getpid();
        if (::pipe(control) == 0)
        {
            std::fflush(nullptr);
            keeper = ::fork();
            if (keeper == 0)
            {
                if (!endWithParent(parent))
                    ::_exit(1);
                ::close(control[1]);
                if (candidate.pipe >= 0)
                    ::close(candidate.pipe);
                // The runs after the removal are the keeper's to try; the
                // candidates before it are the world's.
                for (const auto& earlier : pending)
                    closeEnds(earlier);
                pending.clear();
                // The budget left and the candidate's answer when it is taken.
                const auto told = hear(control[0]);
                if (told.isEmpty() || !ownFolder(folder, aside + "-keeper"))
                    ::_exit(1);
                takeRemoval(playedOf(told.fromFirstOccurrenceOf("\n", false, false)));
                budget = told.upToFirstOccurrenceOf("\n", false, false).getIntValue();
                continue;
            }
            ::close(control[0]);
            if (keeper < 0)
            {
                ::close(control[1]);
                control[1] = -1;
            }
        }
        pending.push_back({start, candidate, keeper, control[1], aside});
        if (const auto own = playRun(start))
        {
            // The removals before the failing step come first.
            settleAll();
            if (alike(own))
            {
                failing.resize(own->step + 1);
                ledger.resize(ledger.empty() ? 0 : failing.size() + 1);
            }
            finish();
        }
        start += run;
        while ((int)pending.size() >= jobs)
            settle();
    }
    settleAll();
    finish();
    ::_exit(0);
}
} // namespace

Sequence shrink(Sequence failing, int budget, WorldOptions options, int jobs,
                std::optional<Failure> original)
{
    return shrink(std::move(failing), budget, worldOf(options), jobs, std::move(original));
}

Sequence shrink(Sequence failing, int budget, const WorldMaker& make, int jobs,
                std::optional<Failure> original)
{
    if (!original)
        original = replay(failing, make);
    if (!original)
        return failing;
    failing.resize(original->step + 1);
    const auto cut = failing;
    const TemporaryFolder scratch; // the copies of the project folder the passes set aside
    const auto kind = failureOf(original->report);
    const auto alike = [&kind](const std::optional<Failure>& failure)
    { return failure && failureOf(failure->report) == kind; };
    // What each step names, so that a candidate without some of them names
    // the same things (playCandidate).
    auto ledger = ledgerOfReplay(failing, make);
    // The prefixes whose removal from the sequence as it stands failed
    // otherwise or not at all: the passes over runs of their length leave
    // them be.
    std::set<size_t> prefixesTried;
    // First the prefix by halves, while the failure does without it: half
    // of what comes before the failing step, or else a quarter (tried side
    // by side), and again on what is left. A replay costs as many steps as
    // it plays, so every later one gains.
    while (budget > 0 && failing.size() > 2)
    {
        const size_t before = failing.size() - 1;
        std::vector<LeftOut> candidates{leftOutRun(failing.size(), 0, before / 2)};
        if (jobs > 1 && before / 4 > 0)
            candidates.push_back(leftOutRun(failing.size(), 0, before / 4));
        budget -= (int)candidates.size();
        const auto outcomes = replayEach(failing, ledger, candidates, make, jobs);
        size_t taken = candidates.size();
        for (size_t i = 0; i < outcomes.size() && taken == candidates.size(); ++i)
            if (alike(outcomes[i].failure))
                taken = i;
        if (taken == candidates.size())
        {
            prefixesTried.insert(before / 2);
            if (candidates.size() > 1)
                prefixesTried.insert(before / 4);
            break;
        }
        failing = outcomes[taken].sequence;
        ledger = outcomes[taken].ledger;
    }
    // Then every event of one name at once (the failing step stays), the
    // names most played first, `jobs` of them side by side: most of a long
    // sequence is of a few names, scattered all through it, and the failure
    // seldom needs every one of them. Names that make up less than a
    // fiftieth of the sequence are left to the runs.
    {
        std::map<juce::String, size_t> counts;
        for (size_t i = 0; i + 1 < failing.size(); ++i)
            ++counts[failing[i].name];
        std::vector<std::pair<size_t, juce::String>> names;
        for (const auto& [name, count] : counts)
            if (count >= std::max<size_t>(2, failing.size() / 50))
                names.emplace_back(count, name);
        std::sort(names.begin(), names.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t next = 0; next < names.size() && budget > 0 && failing.size() > 2;)
        {
            std::vector<LeftOut> candidates;
            std::vector<size_t> nameOf;
            for (; next < names.size() && (int)candidates.size() < std::max(1, jobs); ++next)
            {
                LeftOut out(failing.size(), false);
                for (size_t i = 0; i + 1 < failing.size(); ++i)
                    out[i] = failing[i].name == names[next].second;
                if (std::find(out.begin(), out.end(), true) == out.end())
                    continue;
                nameOf.push_back(next);
                candidates.push_back(out);
            }
            budget -= (int)candidates.size();
            const auto outcomes = replayEach(failing, ledger, candidates, make, jobs);
            for (size_t i = 0; i < outcomes.size(); ++i)
                if (alike(outcomes[i].failure))
                {
                    failing = outcomes[i].sequence;
                    ledger = outcomes[i].ledger;
                    prefixesTried.clear();
                    // The names after it were tried without it: again.
                    next = nameOf[i] + 1;
                    break;
                }
        }
    }
    // Runs of events left out, halving the run length down to one event;
    // at each length from the front, one pass of forked processes each (see
    // drivePass), so that the prefix goes first and every later replay is
    // shorter. The failing step itself stays.
    for (size_t run = std::max<size_t>(1, (failing.size() - 1) / 2); run >= 1 && budget > 0;
         run /= 2)
    {
        std::fflush(nullptr);
        const auto driver = forkWith(
            [&](int out)
            {
                drivePass(failing, ledger, run, budget, make, alike, prefixesTried,
                          foldersOfTheirOwn() && jobs > 1, jobs, scratch.path(), out);
            });
        if (driver.pid < 0)
            break;
        const auto told = hear(driver.pipe);
        waitFor(driver.pid);
        // The budget left, the world's folder, the ledger, then the sequence.
        const auto budgetLeft = told.upToFirstOccurrenceOf("\n", false, false);
        const auto rest = told.fromFirstOccurrenceOf("\n", false, false);
        std::error_code ignored;
        std::filesystem::remove_all(rest.upToFirstOccurrenceOf("\n", false, false).toStdString(),
                                    ignored);
        const auto afterFolder = rest.fromFirstOccurrenceOf("\n", false, false);
        const auto sequence = fromText(afterFolder.fromFirstOccurrenceOf("\n", false, false));
        if (budgetLeft.isEmpty() || sequence.empty())
            break; // the pass ended without telling
        budget = budgetLeft.getIntValue();
        if (sequence.size() != failing.size())
            prefixesTried.clear();
        failing = sequence;
        ledger = ledgerOf(afterFolder.upToFirstOccurrenceOf("\n", false, false));
        if (ledger.size() != failing.size() + 1)
            ledger.clear();
        if (run == 1)
            break;
    }
    // The replays above made no restore before a candidate's last step: the
    // result is held to every check once more, or the sequence cut after its
    // failing step is what is known to fail.
    return alike(replay(failing, make)) ? failing : cut;
}
} // namespace truth
