/*
 * Settles an output name for each picture of a batch, then converts the pictures on several
 * threads. Names and refusals are fixed first, on one thread, so the workers need not agree on
 * them. The workers then claim items through an atomic index, while the calling thread sleeps and
 * redraws the bar until the finished count reaches the total. An item refused in planning is
 * counted but not imported.
 */
#include "tools/zpx/batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "tools/zpx/import.h"

namespace lmr::zpx {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Minutes(double seconds) {
  const long s = std::lround(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}

void DrawBar(std::FILE* out, size_t done, size_t total, Clock::time_point start) {
  constexpr int kWidth = 30;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double rate = seconds > 0 ? done / seconds : 0;
  // Multiplying first keeps the fraction: 7 of 20 fills 30 * 7 / 20 = 10 cells. An empty batch
  // shows a full bar instead of dividing by zero.
  const int filled = total == 0 ? kWidth : static_cast<int>(kWidth * done / total);
  const std::string left = rate > 0 ? Minutes((total - done) / rate) + " left" : "";
  std::fprintf(out, "\r[%s%s] %zu/%zu  %.1f/s  %s\033[K", std::string(filled, '#').c_str(),
               std::string(kWidth - filled, '-').c_str(), done, total, rate, left.c_str());
  std::fflush(out);
}

}  // namespace

std::vector<BatchItem> PlanBatch(const BatchPlan& plan) {
  const std::map<std::string, std::string> existing = FilesByDosName(plan.dir);
  std::set<std::string> given;
  std::vector<BatchItem> items;
  for (const std::string& in : plan.inputs) {
    // Only names given in this batch count as taken; a file already in the directory is refused or
    // replaced below, not numbered around.
    const std::string name = DosName(in, [&](const std::string& n) { return given.count(n) != 0; });
    given.insert(name);
    const auto found = existing.find(name);
    BatchItem item{in, (fs::path(plan.dir) / name).string(), ""};
    if (found != existing.end()) {
      // Keeps the spelling on disk, so an existing cat.zpx is replaced rather than joined by
      // CAT.ZPX.
      item.out = (fs::path(plan.dir) / found->second).string();
      if (!plan.force) item.refusal = item.out + " exists (--force replaces it)";
    }
    items.push_back(item);
  }
  return items;
}

void RunBatch(std::vector<BatchItem>& items, const BatchPlan& plan, std::FILE* progress) {
  std::atomic<size_t> next{0};
  size_t done = 0;
  std::mutex lock;
  std::condition_variable changed;
  const auto work = [&] {
    for (size_t i; (i = next++) < items.size();) {
      BatchItem& item = items[i];
      if (item.refusal.empty()) ImportPicture(item.in, item.out, plan.fit, item.refusal);
      const std::lock_guard<std::mutex> hold(lock);
      ++done;
      changed.notify_all();
    }
  };
  // hardware_concurrency may return 0, hence the floor of one. Three pictures on eight cores get
  // three threads.
  const size_t threads =
      std::max<size_t>(1, std::min<size_t>(std::thread::hardware_concurrency(), items.size()));
  std::vector<std::thread> workers;
  for (size_t t = 0; t < threads; ++t) workers.emplace_back(work);
  const Clock::time_point start = Clock::now();
  {
    std::unique_lock<std::mutex> hold(lock);
    while (done < items.size()) {
      if (progress != nullptr) DrawBar(progress, done, items.size(), start);
      // The timeout keeps the time left moving while a slow picture holds up the count.
      changed.wait_for(hold, std::chrono::milliseconds(200));
    }
  }
  for (std::thread& w : workers) w.join();
  if (progress != nullptr) {
    DrawBar(progress, done, items.size(), start);
    std::fputs("\n", progress);
  }
}

}  // namespace lmr::zpx
