#include "game/app/LevelCheck.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "game/app/Application.h"
#include "game/app/LevelPlay.h"
#include "game/level/GamingManager.h"
#include "game/level/LevelSchemas.h"
#include "game/resources/ABMgr.h"
#include "game/ui/MainGuiMgr.h"
#include "host/audio/audio.h"
#include "host/content/manifest.h"
#include "host/core/engine.h"
#include "host/core/log.h"
#include "host/input/frontend.h"
#include "host/render/screen.h"

namespace fs = std::filesystem;

namespace levelplay {

namespace {
// What a trial's result says against what it should be; empty when it passed.
std::string judge(const TrialStroke& s, const TrialResult& r, bool mustWin) {
  char buf[200];
  if (!r.built) return s.name + ": the level was not built";
  if (!s.replay && r.blocks == 0) return s.mayLayNothing ? "" : s.name + ": laid no block (the trial proves nothing)";
  if (!r.released) return s.name + ": the stroke was never released";
  if (!r.decided) {
    std::snprintf(buf, sizeof buf, "%s: no result within %.0f s", s.name.c_str(), r.seconds);
    return buf;
  }
  if (r.won != mustWin) {
    std::snprintf(buf, sizeof buf, "%s: %s at step %lld%s%s", s.name.c_str(), r.won ? "won" : "lost",
                  static_cast<long long>(r.record.outcomeStep), r.won ? "" : ", ",
                  r.won ? "" : r.record.reason.c_str());
    return buf;
  }
  return "";
}
}  // namespace

std::vector<std::string> CurveFaults(const std::vector<LevelDifficulty>& levels, double tolerance) {
  std::vector<std::string> faults;
  const LevelDifficulty* lowestWon = nullptr;
  const LevelDifficulty* lowestClose = nullptr;
  constexpr double kSlack = 1e-9;  // shares are counts over the same battery: equal means equal
  char buf[240];
  for (const LevelDifficulty& d : levels) {
    if (lowestWon && d.wonPercent > lowestWon->wonPercent + tolerance + kSlack) {
      std::snprintf(buf, sizeof buf, "Level%d wins %.1f %% of the random strokes, %.1f points above Level%d's %.1f %%",
                    d.level, d.wonPercent, d.wonPercent - lowestWon->wonPercent, lowestWon->level,
                    lowestWon->wonPercent);
      faults.push_back(buf);
    }
    if (lowestClose && d.closePercent > lowestClose->closePercent + tolerance + kSlack) {
      std::snprintf(buf, sizeof buf, "Level%d brings %.1f %% of them close, %.1f points above Level%d's %.1f %%",
                    d.level, d.closePercent, d.closePercent - lowestClose->closePercent, lowestClose->level,
                    lowestClose->closePercent);
      faults.push_back(buf);
    }
    if (!lowestWon || d.wonPercent < lowestWon->wonPercent) lowestWon = &d;
    if (!lowestClose || d.closePercent < lowestClose->closePercent) lowestClose = &d;
  }
  return faults;
}

namespace {

// How a trial is judged: it must win, it must lose, or it is counted (a stroke of the precision battery: only a
// missing result is a fault).
enum class Judged { MustWin, MustLose, Counted };

// What one level is tried with, in the order its line reports it: the guide path (and, after it on the same worker, its
// replay), the guide path drawn late, shifted, the lazy strokes and, when asked for, the precision battery.
struct LevelTrials {
  int level = 0;
  std::vector<TrialStroke> strokes;
  std::vector<Judged> judged;
};

LevelTrials trialsOf(int level, const CheckOptions& check, const std::vector<LevelGuide>& guides) {
  LevelTrials t{level, {}, {}};
  auto add = [&t](TrialStroke s, bool win) {
    t.strokes.push_back(std::move(s));
    t.judged.push_back(win ? Judged::MustWin : Judged::MustLose);
  };
  auto guided = [](const char* name, host::Vec2 shift = {0, 0}, double wait = 0) {
    TrialStroke s{name};
    s.guide = true;
    s.shift = shift;
    s.waitSeconds = wait;
    return s;
  };
  add(guided("guide path"), true);
  add(guided("guide path drawn after 1.5 s", {0, 0}, 1.5), true);
  // The first levels teach: they forgive a stroke drawn half a unit off.
  if (level <= kForgivingLevels)
    for (const auto& [name, shift] :
         std::initializer_list<std::pair<const char*, host::Vec2>>{{"guide path 0.5 higher", {0, 0.5f}},
                                                                   {"guide path 0.5 lower", {0, -0.5f}},
                                                                   {"guide path 0.5 to the left", {-0.5f, 0}},
                                                                   {"guide path 0.5 to the right", {0.5f, 0}}})
      add(guided(name, shift), true);
  for (const auto& [name, shift] :
       std::initializer_list<std::pair<const char*, host::Vec2>>{{"guide path 0.3 higher", {0, 0.3f}},
                                                                 {"guide path 0.3 lower", {0, -0.3f}},
                                                                 {"guide path 0.3 to the left", {-0.3f, 0}},
                                                                 {"guide path 0.3 to the right", {0.3f, 0}}})
    add(guided(name, shift), true);
  for (TrialStroke& lazy : LazyStrokes()) add(std::move(lazy), false);
  // A level must ask something new: the stroke that solved the level before does not solve this one. Where it
  // falls into this level's walls it lays nothing, and that wins nothing either.
  if (level > 1 && static_cast<size_t>(level - 1) <= guides.size() && guides[level - 2].found) {
    TrialStroke previous{"the guide of Level" + std::to_string(level - 1), guides[level - 2].drawn};
    previous.mayLayNothing = true;
    add(std::move(previous), false);
  }
  for (TrialStroke& lazy : PlacedLazyStrokes()) add(std::move(lazy), false);
  if (check.precision)
    for (TrialStroke& near : PrecisionStrokes()) {
      t.strokes.push_back(std::move(near));
      t.judged.push_back(Judged::Counted);
    }
  return t;
}

// One trial's verdict: what failed (empty when it passed); for the guide path also its replay's.
struct TrialVerdict {
  TrialResult result;
  std::vector<std::string> faults;
  bool replayed = false;
};

std::string fault(const TrialStroke& s, const TrialResult& r, bool mustWin) {
  std::string f = judge(s, r, mustWin);
  if (!f.empty() && !r.built && !r.errors.empty()) f += " (first error: " + r.errors.front() + ")";
  return f;
}

TrialVerdict runTrial(int level, const TrialStroke& s, Judged judged, bool replayAfter, const std::string& data,
                      const ApplicationOptions& base) {
  TrialVerdict v;
  v.result = PlayTrial(level, s, data, kTrialBoundSeconds, base);
  if (judged == Judged::Counted) {
    // A stroke that laid nothing or was never released is not one the level judged; one that was must end.
    if (v.result.built && v.result.released && !v.result.decided)
      v.faults.push_back(s.name + ": no result within the bound");
    return v;
  }
  if (std::string f = fault(s, v.result, judged == Judged::MustWin); !f.empty()) v.faults.push_back(f);
  if (replayAfter && v.result.decided) {
    TrialStroke replay{"replay of the guide path"};
    replay.replay = &v.result.record;
    const TrialResult again = PlayTrial(level, replay, data, kTrialBoundSeconds, base);
    v.replayed = true;
    if (std::string f = fault(replay, again, v.result.won); !f.empty()) v.faults.push_back(f);
    if (again.decided && again.record.outcomeStep != v.result.record.outcomeStep)
      v.faults.push_back("replay of the guide path: ended at step " + std::to_string(again.record.outcomeStep) +
                         ", the attempt at step " + std::to_string(v.result.record.outcomeStep));
  }
  return v;
}

// The work of a check, spread over `jobs` threads of this process: every trial and every level's battery is a run of
// its own (a fresh application), so they run side by side; a battery stays one application, as a player retrying.
// Each worker has a data directory of its own. Results land in their slots; the levels are reported in order.
class CheckWork {
 public:
  CheckWork(std::vector<LevelTrials> levels, int battery, const ApplicationOptions& base, std::string root, int jobs)
      : m_levels(std::move(levels)), m_battery(battery), m_base(base), m_root(std::move(root)) {
    for (size_t l = 0; l < m_levels.size(); ++l) {
      m_verdicts.emplace_back(m_levels[l].strokes.size());
      m_batteries.emplace_back();
      m_left.push_back(static_cast<int>(m_levels[l].strokes.size()) + (battery > 0 ? 1 : 0));
      // On one worker level by level, so each line comes as soon as it can; on more the batteries (the longest
      // items) first, so no worker is left with one at the end.
      if (battery > 0 && jobs > 1) m_items.push_back({l, kBattery});
    }
    for (size_t l = 0; l < m_levels.size(); ++l) {
      for (size_t t = 0; t < m_levels[l].strokes.size(); ++t) m_items.push_back({l, t});
      if (battery > 0 && jobs <= 1) m_items.push_back({l, kBattery});
    }
  }

  /// Runs every item on `jobs` workers (this thread among them) while `report` is called for each level, in order,
  /// as soon as its items are done.
  void run(int jobs, const std::function<void(size_t level)>& report) {
    const int workers = std::clamp(jobs, 1, std::max(1, static_cast<int>(m_items.size())));
    std::thread reporter([this, &report] {
      for (size_t l = 0; l < m_levels.size(); ++l) {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_left[l] == 0; });
        lock.unlock();
        report(l);
      }
    });
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) threads.emplace_back([this, w] { work(w); });
    work(0);
    for (std::thread& t : threads) t.join();
    reporter.join();
  }

  const LevelTrials& trials(size_t l) const { return m_levels[l]; }
  const std::vector<TrialVerdict>& verdicts(size_t l) const { return m_verdicts[l]; }
  const BatteryResult& battery(size_t l) const { return m_batteries[l]; }

 private:
  static constexpr size_t kBattery = static_cast<size_t>(-1);
  struct Item {
    size_t level;
    size_t trial;  // kBattery: the level's battery
  };

  void work(int worker) {
    const std::string data = m_root + "/data-" + std::to_string(worker);
    for (size_t i; (i = m_next++) < m_items.size();) {
      const Item item = m_items[i];
      const LevelTrials& lt = m_levels[item.level];
      if (item.trial == kBattery)
        m_batteries[item.level] = PlayBattery(lt.level, m_battery, kBatterySeed, data, m_base);
      else
        m_verdicts[item.level][item.trial] =
            runTrial(lt.level, lt.strokes[item.trial], lt.judged[item.trial], item.trial == 0, data, m_base);
      std::lock_guard lock(m_mutex);
      --m_left[item.level];
      m_done.notify_all();
    }
  }

  std::vector<LevelTrials> m_levels;
  int m_battery;
  const ApplicationOptions& m_base;
  std::string m_root;
  std::vector<Item> m_items;
  std::atomic<size_t> m_next{0};
  std::vector<std::vector<TrialVerdict>> m_verdicts;
  std::vector<BatteryResult> m_batteries;
  std::vector<int> m_left;  // items of each level not done yet
  std::mutex m_mutex;
  std::condition_variable m_done;
};

}  // namespace

int CheckJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

namespace {

// What a level's guide says against the others: the previous level's guide must have been read (it is a trial of
// this level), and no other level may have this level's guide point for point.
std::vector<std::string> guideFaults(int level, const std::vector<LevelGuide>& guides) {
  std::vector<std::string> faults;
  if (level > 1 && (static_cast<size_t>(level - 1) > guides.size() || !guides[level - 2].found))
    faults.push_back("the guide of Level" + std::to_string(level - 1) + " could not be read");
  if (const size_t own = static_cast<size_t>(level - 1); own < guides.size() && guides[own].found)
    for (size_t k = 0; k < guides.size(); ++k)
      if (k != own && guides[k].found && guides[k].corners == guides[own].corners)
        faults.push_back("the same guide as Level" + std::to_string(k + 1) + " (point for point)");
  return faults;
}

// The random-stroke battery's figure for a level's line; its faults join `faults`, its point `curve`.
std::string batteryFigure(int level, const BatteryResult& b, std::vector<std::string>& faults,
                          std::vector<LevelDifficulty>& curve) {
  if (!b.built) faults.push_back("random strokes: the level was not built and armed every time");
  if (b.noResult) faults.push_back("random strokes: " + std::to_string(b.noResult) + " attempts without a result");
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "; random strokes: %d of %d won (%.1f %%), %d past half way (%.1f %%; alone the car gets to x %.1f)",
                b.won, b.strokes, b.strokes ? 100.0 * b.won / b.strokes : 0.0, b.close,
                b.strokes ? 100.0 * b.close / b.strokes : 0.0, b.reach);
  if (b.strokes > 0) curve.push_back({level, 100.0 * b.won / b.strokes, 100.0 * b.close / b.strokes});
  return buf;
}

// The precision battery's figure for a level's line, and its point on `curve`.
std::string precisionFigure(int level, int won, int played, std::vector<LevelDifficulty>& curve) {
  char buf[120];
  std::snprintf(buf, sizeof buf, "; precision: %d of %d near-guide strokes won (%.1f %%)", won, played,
                played ? 100.0 * won / played : 0.0);
  if (played > 0) curve.push_back({level, 100.0 * won / played, 100.0 * won / played});
  return buf;
}

// The random-stroke curve's lines; false when it does not fall.
bool reportDifficultyCurve(const std::vector<LevelDifficulty>& curve) {
  if (curve.size() < 2) return true;
  const std::vector<std::string> faults = CurveFaults(curve);
  for (const std::string& f : faults)
    std::printf("FAIL difficulty curve: %s (tolerance %.1f)\n", f.c_str(), kCurveTolerance);
  if (faults.empty())
    std::printf(
        "ok   difficulty curve: the share won falls from %.1f %% (Level%d) to %.1f %% (Level%d), no level more "
        "than %.1f points above the lowest before it\n",
        curve.front().wonPercent, curve.front().level, curve.back().wonPercent, curve.back().level, kCurveTolerance);
  return faults.empty();
}

// The precision curve's lines; false when it does not fall.
bool reportPrecisionCurve(const std::vector<LevelDifficulty>& curve) {
  if (curve.size() < 2) return true;
  // The won share stands for both of CurveFaults' shares: say each fault once.
  std::vector<std::string> faults = CurveFaults(curve, kPrecisionTolerance);
  std::erase_if(faults, [](const std::string& f) { return f.find(" close, ") != std::string::npos; });
  for (std::string f : faults) {
    // CurveFaults speaks of random strokes; here they are the near-guide ones.
    if (const size_t at = f.find("the random strokes"); at != std::string::npos)
      f.replace(at, 18, "the near-guide strokes");
    std::printf("FAIL precision curve: %s (tolerance %.1f)\n", f.c_str(), kPrecisionTolerance);
  }
  if (faults.empty())
    std::printf(
        "ok   precision curve: the share of near-guide strokes won falls from %.1f %% (Level%d) to %.1f %% "
        "(Level%d), no level more than %.1f points above the lowest before it\n",
        curve.front().wonPercent, curve.front().level, curve.back().wonPercent, curve.back().level,
        kPrecisionTolerance);
  return faults.empty();
}

}  // namespace

int CheckLevels(int first, int last, const ApplicationOptions& base, const CheckOptions& check) {
  const int battery = check.battery, jobs = check.jobs;
  if (last < first) {
    std::printf("FAIL no levels to check: the built packs hold no Levels/Level%d (build the inkway_content target)\n",
                first);
    return 1;
  }
  const std::string root = (fs::temp_directory_path() / ("inkway-levelcheck-" + std::to_string(::getpid()))).string();
  // Every built level's guide, read from the templates first: the previous level's is a trial of each level, and
  // no two levels may share one.
  const std::vector<LevelGuide> guides = BuiltLevelGuides(std::max(last, BuiltLevelCount()), root + "/guides", base);
  std::vector<LevelTrials> levels;
  for (int level = first; level <= last; ++level) levels.push_back(trialsOf(level, check, guides));
  CheckWork work(std::move(levels), battery, base, root, jobs);
  int failed = 0;
  std::vector<LevelDifficulty> curve, precisionCurve;
  work.run(jobs, [&](size_t l) {
    const LevelTrials& lt = work.trials(l);
    std::vector<std::string> faults;
    int trials = 0;
    int nearWon = 0, nearPlayed = 0;
    for (size_t t = 0; t < lt.strokes.size(); ++t) {
      const TrialVerdict& v = work.verdicts(l)[t];
      faults.insert(faults.end(), v.faults.begin(), v.faults.end());
      if (lt.judged[t] != Judged::Counted) {
        trials += v.replayed ? 2 : 1;
      } else if (v.result.built && v.result.released) {  // laid nothing: not a stroke the level judged
        ++nearPlayed;
        if (v.result.won) ++nearWon;
      }
    }
    const TrialResult& guided = work.verdicts(l).front().result;
    const std::vector<std::string> ofGuides = guideFaults(lt.level, guides);
    faults.insert(faults.end(), ofGuides.begin(), ofGuides.end());
    std::string figure;
    if (battery > 0) figure = batteryFigure(lt.level, work.battery(l), faults, curve);
    if (check.precision) figure += precisionFigure(lt.level, nearWon, nearPlayed, precisionCurve);
    std::string line = "Level" + std::to_string(lt.level) + ": ";
    if (faults.empty()) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%d trials passed (guide path won at step %lld)", trials,
                    static_cast<long long>(guided.record.outcomeStep));
      line += buf + figure;
    } else {
      for (size_t i = 0; i < faults.size(); ++i) line += (i ? "; " : "") + faults[i];
      line += figure;
    }
    std::printf("%s %s\n", faults.empty() ? "ok  " : "FAIL", line.c_str());
    std::fflush(stdout);
    if (!faults.empty()) ++failed;
  });
  std::error_code ec;
  fs::remove_all(root, ec);
  const bool curveFalls = reportDifficultyCurve(curve);
  const bool precisionFalls = reportPrecisionCurve(precisionCurve);
  std::printf("levels: %d ok, %d failing\n", last - first + 1 - failed, failed);
  return failed || !curveFalls || !precisionFalls ? 1 : 0;
}

}  // namespace levelplay
