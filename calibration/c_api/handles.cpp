/*
 * Hands out numbers in place of pointers and keeps the correction behind each in a map that one
 * mutex guards. Adding, finding and removing each hold the lock just for the map operation, so
 * mapping itself runs outside it.
 */
#include "calibration/c_api/handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace orvcali_c {
namespace {

struct Registry {
  std::mutex mu;
  // Starts at 1, so the number 0 of a NULL handle matches no entry.
  uintptr_t next = 1;
  std::unordered_map<uintptr_t, std::shared_ptr<Correction>> open;
};

// Never destroyed: a host's thread may still close a handle while the process exits.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

uintptr_t NumberOf(const orvcali_correction* handle) {
  return reinterpret_cast<uintptr_t>(handle);
}

}  // namespace

orvcali_correction* AddCorrection(std::shared_ptr<Correction> correction) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  const uintptr_t number = r.next++;
  r.open.emplace(number, std::move(correction));
  return reinterpret_cast<orvcali_correction*>(number);
}

std::shared_ptr<Correction> FindCorrection(const orvcali_correction* handle) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  const auto it = r.open.find(NumberOf(handle));
  // The shared_ptr is copied under the lock, so a removal right after it cannot free the
  // correction the caller now holds.
  return it == r.open.end() ? nullptr : it->second;
}

bool RemoveCorrection(const orvcali_correction* handle) {
  std::shared_ptr<Correction> last;  // freed after the lock is released
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> lock(r.mu);
  const auto it = r.open.find(NumberOf(handle));
  if (it == r.open.end()) return false;
  last = std::move(it->second);
  r.open.erase(it);
  return true;
}

}  // namespace orvcali_c
