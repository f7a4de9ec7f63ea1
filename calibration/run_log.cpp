/*
 * Appends time-stamped lines to a file in a folder per day and thins out the oldest day folders.
 * Write filters by level, takes the lock, formats the line, creates the day's folder, runs the
 * retention pass if it is due and then appends. The pass and its state are used under that lock
 * once the object is built.
 */
#include "calibration/run_log.h"

#include <cstdarg>
#include <string>

#include "calibration/ini_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

namespace {

constexpr int64_t kLockWaitMs = 10000;
constexpr size_t kMaxMessage = 2047;
constexpr int64_t kDaySeconds = 86400;

// The text-mode write of the message: every line break is CR LF.
std::string ToLogBytes(const std::wstring& line) {
  std::string bytes = orv::ToAnsi(line);
  std::string out;
  // Room for the closing CR LF; line breaks inside the message may still make the string grow.
  out.reserve(bytes.size() + 2);
  for (char c : bytes) {
    if (c == '\n') out += '\r';
    out += c;
  }
  out += "\r\n";
  return out;
}

}  // namespace

int32_t orv::KeepDaysOfCode(int code) {
  switch (code) {
    case 0:
      return 1;
    case 1:
      return 7;
    case 2:
    case 3:
      return 30;
    default:
      return 99999;
  }
}

RunLog& RunLog::Instance() {
  // Initialisation of a local static is thread-safe since C++11: threads racing on the first call
  // wait for one construction.
  static RunLog log;
  return log;
}

RunLog::RunLog() {
  m_strRoot = orv::DataFolder() + L"Log/";
  {
    // Destroyed right away: like every cached store it then rewrites the file in its own form.
    CIniFile cfg(L"config/KmtCAD.cfg", false);
    m_nLevel = cfg.GetInt(L"SYSPAR", L"ILOGLEVEL", 2);
    m_nKeepDays = orv::KeepDaysOfCode(cfg.GetInt(L"SYSPAR", L"ILOGLEAVEDAY", 4));
  }
  // With the flag down, the first message that gets past the level check and the lock runs the
  // pass, whatever m_tLastClean holds.
  m_bCleaned = false;
  m_tLastClean = orv::ProcessClock().UnixSeconds();
}

void RunLog::Write(int level, const wchar_t* format, ...) {
  // The level does not change after construction, so it is read before the lock and dropped
  // messages cost no wait.
  if (level > m_nLevel) return;
  // A successful wait consumes the auto-reset signal, so a return added below this line must call
  // Set() first, or later writers time out.
  if (!m_hLock.Wait(kLockWaitMs)) return;

  va_list args;
  va_start(args, format);
  std::wstring message = orv::FormatWide(format, args);
  va_end(args);
  if (message.size() > kMaxMessage) message.resize(kMaxMessage);

  orv::Clock& clock = orv::ProcessClock();
  const orv::LocalTime t = clock.Local();
  CString line;
  line.Format(L"[%04d-%02d-%02d %02d:%02d:%02d.%03d]", t.year, t.month, t.day, t.hour, t.minute,
              t.second, t.millisecond);
  line += message.c_str();

  CString day;
  day.Format(L"%04d%02d%02d/", t.year, t.month, t.day);
  const std::wstring folder = (m_strRoot + day).str();
  orv::Fs().CreateFolderPath(folder);  // a failure shows as the append failing below

  const int64_t now = clock.UnixSeconds();
  // Today's folder already exists here and counts as one of the days kept. The comparison below is
  // strict: exactly 86400 seconds after a pass does not yet re-arm it.
  if (!m_bCleaned) {
    CleanOldDays(now);
  } else if (m_tLastClean + kDaySeconds < now) {
    m_bCleaned = false;  // the next message runs the pass
  }

  orv::Fs().AppendFile(folder + L"run.log", ToLogBytes(line.str()));
  m_hLock.Set();
}

void RunLog::CleanOldDays(int64_t now) {
  const std::wstring root = m_strRoot.str();
  const std::vector<std::wstring> days = orv::Fs().ListFolders(root);  // name order: date order
  // Checked before subtracting, since the unsigned difference would wrap with fewer folders than
  // days kept. Five folders with one kept drop the first four.
  if (days.size() > static_cast<size_t>(m_nKeepDays)) {
    const size_t drop = days.size() - static_cast<size_t>(m_nKeepDays);
    for (size_t i = 0; i < drop; ++i) {
      const std::wstring folder = orv::JoinPath(root, days[i]);
      for (const std::wstring& file : orv::Fs().ListFiles(folder)) {
        orv::Fs().DeleteFile(orv::JoinPath(folder, file));
      }
      orv::Fs().RemoveFolder(folder);  // stays when it still holds folders
    }
  }
  // Recorded even if a deletion failed, so leftovers wait for the next pass.
  m_tLastClean = now;
  m_bCleaned = true;
}
