/*
 * Runs a writer against a name that a background thread keeps exchanging with a link, then judges
 * the outcome from what is left on disk. The constructor lays out the files and the link before it
 * starts the thread, Stop ends and joins it, and Damage inspects the names once they rest.
 * WriteWhileNameFlips takes these steps in that order around a caller's write function.
 */
#include "platform/testing/name_flipper.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"

namespace orv::testing {

NameFlipper::NameFlipper(const std::wstring& folder, const std::wstring& name,
                         const std::wstring& foreign, const std::string& own_bytes,
                         const std::string& foreign_bytes)
    : folder_(EncodePath(folder)),
      name_(EncodePath(name)),
      other_(".flip" + EncodePath(name)),
      foreign_(EncodePath(foreign)),
      foreign_bytes_(foreign_bytes) {
  WriteBytes(folder + L"/" + name, own_bytes);
  WriteBytes(foreign, foreign_bytes);
  (void)::symlink(foreign_.c_str(), (folder_ + "/" + other_).c_str());
  // Started last, because the loop uses the path members and expects both names to be in place.
  thread_ = std::thread([this] {
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Relaxed order is enough: the flag hands over no other data, and the join in Stop does the
    // synchronizing.
    while (!stop_.load(std::memory_order_relaxed)) {
      // Either name may be missing for a moment while a writer swaps its own file in.
      if (::renameat2(dir, name_.c_str(), dir, other_.c_str(), RENAME_EXCHANGE) == 0) ++swaps_;
    }
    ::close(dir);
  });
}

NameFlipper::~NameFlipper() {
  Stop();
}

void NameFlipper::Stop() {
  stop_ = true;
  // The joinable check lets the destructor call Stop again after an explicit Stop.
  if (thread_.joinable()) thread_.join();
}

std::string NameFlipper::Damage() const {
  struct stat st;
  // lstat does not follow links, so a link put in the foreign file's place counts as damage too.
  if (::lstat(foreign_.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return "the foreign file is gone or no regular file";
  if (ReadBytes(DecodePath(foreign_)) != foreign_bytes_) return "the foreign file was replaced";
  // The link may rest under either name, depending on whether the number of swaps was odd or even,
  // so both are looked at.
  int links = 0;
  for (const std::string& n : {name_, other_}) {
    const std::string path = folder_ + "/" + n;
    char buf[4096];
    const ssize_t len = ::readlink(path.c_str(), buf, sizeof buf);
    // readlink gives -1 for a regular file, which leaves the count as it is.
    if (len > 0 && std::string(buf, static_cast<size_t>(len)) == foreign_) ++links;
  }
  return links == 1 ? "" : "the link was replaced by a file";
}

std::string WriteWhileNameFlips(const std::wstring& folder, const std::wstring& name,
                                const std::wstring& foreign, const std::string& own_bytes,
                                const std::function<void()>& write, double seconds,
                                int max_runs, const std::function<bool()>& enough) {
  NameFlipper flipper(folder, name, foreign, own_bytes, "notes of the operator\n");
  const auto after = [](double s) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
               std::chrono::duration<double>(s));
  };
  // With seconds = 2 the runs end after 2 s, or after up to 20 s while enough still returns false;
  // max_runs ends them in either case.
  const auto until = after(seconds), latest = after(10 * seconds);
  int runs = 0;
  do {
    write();
  } while (++runs < max_runs &&
           std::chrono::steady_clock::now() < (enough && !enough() ? latest : until));
  // Must come before Damage: a swap between its two readlink calls could show the link under both
  // names or under neither.
  flipper.Stop();
  const std::string damage = flipper.Damage();
  return damage.empty() ? damage
                        : damage + " (" + std::to_string(runs) + " runs, " +
                              std::to_string(flipper.swaps()) + " swaps)";
}

}  // namespace orv::testing
