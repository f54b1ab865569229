/*
 * Maps host file names to 8.3 names and compares names with search patterns. AssignDosNames names
 * a directory's files: it keeps what `shown` records, gives fitting names their plain form and
 * sends the others through MakeAlias to NumberedDosName. For a search, PatternToFcb and NameToFcb
 * bring both sides into the same 11-place form, which FcbMatches compares place by place. The one
 * state that lasts between calls is the caller's `shown` map.
 */
#include "platform/host/dos_names.h"

#include <cstring>
#include <set>

namespace lmr {
namespace {

// Full stop, blank, "*" and "?" are absent, so a name part holding one of them fails AllDosChars.
constexpr std::string_view kDosPunctuation = "!#$%&'()-@^_`{}~";

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAll(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

bool AllDosChars(std::string_view s) {
  for (char c : s)
    if (!IsDosNameChar(c)) return false;
  return true;
}

// The first NAME~N.EXT of a host name that `taken` does not refuse.
std::string MakeAlias(std::string_view host, const std::function<bool(const std::string&)>& taken) {
  const size_t dot = host.rfind('.');
  // The last full stop splits the name, unless it comes first or last: ".profile" has no extension
  // and becomes PROFILE~1, "a.b.text" becomes AB~1.TEX.
  const bool hasExtension = dot != std::string_view::npos && dot > 0 && dot + 1 < host.size();
  std::string base = DosNamePart(hasExtension ? host.substr(0, dot) : host, 8);
  const std::string extension = hasExtension ? DosNamePart(host.substr(dot + 1), 3) : "";
  if (base.empty()) base.assign(1, '_');
  return NumberedDosName(base, extension, taken);
}

// Fills `count` places of an FCB field from a pattern part; "*" fills the
// rest with "?", characters past the field are ignored as DOS ignores them.
bool FillField(std::string_view part, char* field, size_t count) {
  size_t k = 0;
  for (char c : part) {
    if (c == '*') {
      while (k < count) field[k++] = '?';
      // What follows the star is not even checked: "A*B" gives the same field as "A*".
      break;
    }
    if (k == count) continue;
    if (c != '?' && !IsDosNameChar(c)) return false;
    field[k++] = Upper(c);
  }
  return true;
}

}  // namespace

std::string StripPadding(std::string_view component) {
  std::string out;
  for (char c : component) {
    if (c == '.')
      while (!out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string DosNamePart(std::string_view part, size_t maxLength) {
  std::string out;
  for (char c : part) {
    if (out.size() == maxLength) break;
    const auto byte = static_cast<unsigned char>(c);
    if (c == ' ' || c == '.') continue;
    if (byte >= 0x80) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character and add nothing, so "Köln" gives
      // "K_LN".
      if ((byte & 0xC0) != 0x80) out += '_';  // one "_" per character, not per byte
      continue;
    }
    out += IsDosNameChar(c) ? Upper(c) : '_';
  }
  return out;
}

std::string NumberedDosName(std::string_view base, std::string_view extension,
                            const std::function<bool(const std::string&)>& taken) {
  for (int n = 1;; ++n) {
    std::string suffix(1, '~');
    suffix += std::to_string(n);
    // The base gives way as the number grows: LONGNAME becomes LONGNA~1, but LONGN~10 at the tenth
    // try. The extension is added as it comes, so a caller cuts it to 3 first.
    std::string candidate = std::string(base.substr(0, 8 - suffix.size())) + suffix;
    if (!extension.empty()) {
      candidate += '.';
      candidate += extension;
    }
    if (!taken(candidate)) return candidate;
  }
}

bool IsDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && kDosPunctuation.find(c) != std::string_view::npos;
}

bool FitsDos83(std::string_view hostName) {
  const size_t dot = hostName.find('.');
  const std::string_view base = hostName.substr(0, dot);
  std::string_view extension;
  if (dot != std::string_view::npos) {
    extension = hostName.substr(dot + 1);
    // A full stop with nothing after it does not fit, so "CAT." gets an alias, while
    // DosNameFromTyped takes it as CAT.
    if (extension.empty() || extension.find('.') != std::string_view::npos) return false;
  }
  return !base.empty() && base.size() <= 8 && extension.size() <= 3 && AllDosChars(base) &&
         AllDosChars(extension);
}

bool DosNameFromTyped(std::string_view typed, std::string& dosName) {
  if (typed.empty() || HasWildcards(typed)) return false;
  const size_t dot = typed.find('.');
  const std::string_view base = typed.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : typed.substr(dot + 1);
  if (base.empty() || extension.find('.') != std::string_view::npos) return false;
  // The whole parts are checked, also what is cut off below: "longfilename.text" gives
  // LONGFILE.TEX, but a bad ninth character still refuses the name.
  if (!AllDosChars(base) || !AllDosChars(extension)) return false;
  dosName = UpperAll(base.substr(0, 8));
  if (!extension.empty()) {
    dosName += '.';
    dosName += UpperAll(extension.substr(0, 3));
  }
  return true;
}

// Every name `shown` holds stays with its host name; `shown` never holds a
// name twice, so the names found there are all different.
std::vector<std::string> AssignDosNames(const std::vector<std::string>& hosts, ShownNames& shown) {
  std::vector<std::string> names(hosts.size());
  std::set<std::string> present;              // shown by a host name listed now
  std::map<std::string, std::string> holder;  // each name `shown` holds, to its host name
  for (const auto& [host, name] : shown) holder.emplace(name, host);
  std::vector<size_t> fresh;
  for (size_t i = 0; i < hosts.size(); ++i) {
    const auto known = shown.find(hosts[i]);
    if (known == shown.end()) {
      fresh.push_back(i);
      continue;
    }
    names[i] = known->second;
    present.insert(known->second);
  }
  auto give = [&](size_t i, const std::string& name) {
    const auto gone = holder.find(name);  // a name gone gives up its own form to one here
    // Erased before `holder` changes, for `gone` points at the entry that the next line
    // overwrites. This keeps the names in `shown` unique.
    if (gone != holder.end()) shown.erase(gone->second);
    holder[name] = hosts[i];
    shown[hosts[i]] = name;
    present.insert(name);
    names[i] = name;
  };
  std::vector<size_t> aliased;
  // Plain names are given out before any alias, so a file really called LONGNA~1 gets that name
  // and an alias has to step round it. "CAT.BMP" sorts before "cat.bmp", takes CAT.BMP and leaves
  // the other CAT~1.BMP.
  for (size_t i : fresh) {
    const std::string upper = UpperAll(hosts[i]);
    if (FitsDos83(hosts[i]) && present.count(upper) == 0)
      give(i, upper);
    else
      aliased.push_back(i);
  }
  auto taken = [&](const std::string& name) {
    return present.count(name) + holder.count(name) != 0;
  };
  // `give` updates `holder`, which `taken` reads, so the next alias sees this one: two new .TXT
  // names starting with LONGNAME get LONGNA~1.TXT and LONGNA~2.TXT.
  for (size_t i : aliased) give(i, MakeAlias(hosts[i], taken));
  return names;
}

bool HasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool PatternToFcb(std::string_view pattern, char fcb[11]) {
  if (pattern.empty()) return false;
  // Split at the full stop, "." would become all blanks and ".." would be refused.
  if (pattern == "." || pattern == "..") {
    NameToFcb(pattern, fcb);
    return true;
  }
  std::memset(fcb, ' ', 11);
  const size_t dot = pattern.find('.');
  const std::string_view base = pattern.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  if (extension.find('.') != std::string_view::npos) return false;
  return FillField(base, fcb, 8) && FillField(extension, fcb + 8, 3);
}

void NameToFcb(std::string_view dosName, char fcb[11]) {
  std::memset(fcb, ' ', 11);
  const bool dots = dosName == "." || dosName == "..";
  const size_t dot = dots ? std::string_view::npos : dosName.find('.');
  const std::string_view base = dosName.substr(0, dot);
  std::memcpy(fcb, base.data(), base.size() < 8 ? base.size() : 8);
  if (dot == std::string_view::npos) return;
  const std::string_view extension = dosName.substr(dot + 1);
  std::memcpy(fcb + 8, extension.data(), extension.size() < 3 ? extension.size() : 3);
}

bool FcbMatches(const char pattern[11], const char name[11]) {
  for (int k = 0; k < 11; ++k)
    if (pattern[k] != '?' && pattern[k] != name[k]) return false;
  return true;
}

}  // namespace lmr
