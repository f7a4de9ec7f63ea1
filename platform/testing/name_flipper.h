// Test support: a race against the write rule. A name in a folder flips, as fast as the system
// lets it, between a file of ours and a link to a foreign file elsewhere: a thread swaps the name
// with a second name beside it (renameat2 with RENAME_EXCHANGE) in a loop while writers run.
// Afterwards Damage() says whether the foreign file or the link was harmed. POSIX only; the
// object is used by the thread that made it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace orv::testing {

class NameFlipper {
 public:
  // Makes, in folder: name holding own_bytes, ".flip" + name a link to foreign (a file outside
  // the folder holding foreign_bytes), and starts the swapping.
  NameFlipper(const std::wstring& folder, const std::wstring& name, const std::wstring& foreign,
              const std::string& own_bytes, const std::string& foreign_bytes);
  ~NameFlipper();  // stops the swapping
  NameFlipper(const NameFlipper&) = delete;
  NameFlipper& operator=(const NameFlipper&) = delete;

  void Stop();
  long swaps() const { return swaps_.load(); }
  // Empty when the foreign file holds foreign_bytes and one of the two names is still the link
  // to it; otherwise what happened. Call after Stop.
  std::string Damage() const;

 private:
  std::string folder_, name_, other_, foreign_, foreign_bytes_;
  std::atomic<bool> stop_{false};
  std::atomic<long> swaps_{0};
  std::thread thread_;
};

// Runs write again and again while name flips as above (a link to foreign holding a note), for
// up to seconds and at most max_runs times, at least once; while enough (when given) says the
// runs so far are not enough yet, for up to ten times seconds (a slow build, the sanitizers',
// fits few runs in seconds). The damage (empty when none), with the number of runs and swaps.
std::string WriteWhileNameFlips(const std::wstring& folder, const std::wstring& name,
                                const std::wstring& foreign, const std::string& own_bytes,
                                const std::function<void()>& write, double seconds,
                                int max_runs = 1000,
                                const std::function<bool()>& enough = nullptr);

}  // namespace orv::testing
