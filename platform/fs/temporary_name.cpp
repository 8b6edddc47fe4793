/*
 * Builds and recognizes temporary names of the form NAME.<process>-<serial>.partial; IsTemporaryOf
 * checks the suffix, then a case-insensitive NAME, a dot, and two digit runs joined by a dash.
 */
#include "platform/fs/temporary_name.h"

#include "platform/base/ascii_case.h"

namespace volq {

namespace {

constexpr std::string_view kTemporarySuffix = ".partial";

bool AllDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string TemporaryNameOf(std::string_view name, int process, unsigned serial) {
  std::string t(name);
  t += '.' + std::to_string(process) + '-' + std::to_string(serial);
  t += kTemporarySuffix;
  return t;
}

// The name must be longer than the suffix, so ".partial" alone is not a temporary name.
bool IsTemporaryName(std::string_view file_name) {
  return file_name.size() > kTemporarySuffix.size() &&
         file_name.substr(file_name.size() - kTemporarySuffix.size()) == kTemporarySuffix;
}

bool IsTemporaryOf(std::string_view file_name, std::string_view name) {
  // NAME and its dot must leave at least one byte after them.
  if (!IsTemporaryName(file_name) || file_name.size() <= name.size() + 1) return false;
  if (!SameIgnoringAsciiCase(file_name.substr(0, name.size()), name)) return false;
  if (file_name[name.size()] != '.') return false;
  std::string_view serial = file_name.substr(name.size() + 1);
  // "RA20180101.dat.partial" has its suffix where a serial would start.
  if (serial.size() < kTemporarySuffix.size()) return false;
  // "41-0.partial" leaves "41-0"; the first dash then splits "41" from "0", and "4a-0" fails the
  // digit check.
  serial.remove_suffix(kTemporarySuffix.size());
  const size_t dash = serial.find('-');
  return dash != std::string_view::npos && AllDigits(serial.substr(0, dash)) &&
         AllDigits(serial.substr(dash + 1));
}

}  // namespace volq
