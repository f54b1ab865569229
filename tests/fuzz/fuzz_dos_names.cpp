// The DOS view of host names. Input: a search pattern on the first line,
// then one host name a line (at most 16, as one directory holds them).
// What the mapping promises:
// - every shown name is distinct and a valid upper-case 8.3 name; a host
//   name that fits is shown as itself upper-cased when it is the first of
//   its spelling;
// - each shown name, padded as DOS pads it or in lower case, finds its own
//   entry, unless another host name is that very text;
// - a typed name DOS takes comes out as a valid 8.3 name that finds
//   itself again;
// - a pattern DOS takes holds only characters DOS allows, and matches a
//   shown name as DOS matches one field by field, checked against a plain
//   reading of the rules here.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/dos_names.h"
#include "platform/host/host_dir.h"
#include "tests/fuzz/rig.h"

namespace lmr::fuzz {
namespace {

constexpr size_t kMostNames = 16;

char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Down(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Mapped(std::string_view s, char (*f)(char)) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), f);
  return out;
}

bool Allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// Upper case, 1 to 8 characters DOS allows, optionally a full stop and 1
// to 3 more.
bool ValidShown(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  return std::all_of(base.begin(), base.end(), Allowed) &&
         std::all_of(ext.begin(), ext.end(), Allowed);
}

// One field of a pattern against the same field of a name: "?" takes any
// character or the blank past the name's end, "*" the rest of the field,
// characters past the field's width count for nothing.
bool FieldMatches(std::string_view pattern, std::string_view name, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    const char p = i < pattern.size() ? Up(pattern[i]) : ' ';
    const char n = i < name.size() ? name[i] : ' ';
    if (p == '*') return true;
    if (p != '?' && p != n) return false;
  }
  return true;
}

bool PatternMatches(std::string_view pattern, std::string_view name) {
  const size_t pd = pattern.find('.'), nd = name.find('.');
  const std::string_view pe = pd == std::string_view::npos ? "" : pattern.substr(pd + 1);
  const std::string_view ne = nd == std::string_view::npos ? "" : name.substr(nd + 1);
  return FieldMatches(pattern.substr(0, pd), name.substr(0, nd), 8) && FieldMatches(pe, ne, 3);
}

std::string Padded(std::string_view shown) {
  const size_t dot = shown.find('.');
  std::string out(shown.substr(0, dot));
  out.resize(8, ' ');
  if (dot != std::string_view::npos) out += std::string(shown.substr(dot)) + "  ";
  return out;
}

int Run(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t firstEnd = text.find('\n');
  const std::string_view pattern = text.substr(0, firstEnd);
  static std::vector<std::string> hosts;
  hosts.clear();
  for (size_t at = firstEnd == std::string_view::npos ? text.size() : firstEnd + 1;
       at < text.size() && hosts.size() < kMostNames;) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view host = text.substr(at, end - at);
    // What a listing lets in: no empty name, none starting with a full
    // stop, no slash or NUL.
    if (!host.empty() && host[0] != '.' &&
        host.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos)
      hosts.emplace_back(host);
    at = end + 1;
  }
  std::sort(hosts.begin(), hosts.end());
  hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());

  static ShownNames memory;  // a run of its own: what the directory showed
  memory.clear();
  const std::vector<std::string> shown = AssignDosNames(hosts, memory);
  Expect(shown.size() == hosts.size(), "a shown name for every host name");
  // A sibling gone, then back: every other file keeps its name, and so
  // does the one that came back.
  if (!hosts.empty()) {
    static std::vector<std::string> rest;
    rest.assign(hosts.begin() + 1, hosts.end());
    const std::vector<std::string> without = AssignDosNames(rest, memory);
    for (size_t i = 0; i < rest.size(); ++i)
      Expect(without[i] == shown[i + 1], "an alias stays when a sibling goes");
    const std::vector<std::string> again = AssignDosNames(hosts, memory);
    Expect(again == shown, "a file that comes back has its name again");
  }
  static std::vector<HostEntry> entries;
  entries.assign(hosts.size(), {});
  for (size_t i = 0; i < hosts.size(); ++i) {
    entries[i].host = hosts[i];
    entries[i].dos = shown[i];
    Expect(ValidShown(shown[i]), "a shown name is valid upper-case 8.3");
    for (size_t j = 0; j < i; ++j) Expect(shown[i] != shown[j], "shown names are distinct");
    const std::string upper = Mapped(hosts[i], Up);
    bool firstSpelling = true;
    for (size_t j = 0; j < i; ++j) firstSpelling &= Mapped(hosts[j], Up) != upper;
    if (FitsDos83(hosts[i]) && firstSpelling)
      Expect(shown[i] == upper, "a host name that fits is shown as itself");
  }
  auto isHost = [&](const std::string& s) {
    return std::binary_search(hosts.begin(), hosts.end(), s);
  };
  for (size_t i = 0; i < hosts.size(); ++i) {
    const int self = static_cast<int>(i);
    if (!isHost(shown[i]) || hosts[i] == shown[i])
      Expect(FindEntry(entries, shown[i]) == self, "a shown name finds its own file");
    const std::string padded = Padded(shown[i]);
    Expect(StripPadding(padded) == shown[i], "padding comes off a shown name");
    const std::string lower = Mapped(shown[i], Down);
    if (!isHost(lower) && !isHost(shown[i]))
      Expect(FindEntry(entries, lower) == self, "a shown name in lower case finds its file");
  }
  // The first host name as typed: what DOS makes of it finds itself again.
  std::string typed;
  if (!hosts.empty() && DosNameFromTyped(hosts[0], typed)) {
    Expect(ValidShown(typed), "a typed name becomes a valid 8.3 name");
    std::string again;
    Expect(DosNameFromTyped(typed, again) && again == typed, "a typed name maps to itself");
  }
  char fcb[11];
  if (PatternToFcb(pattern, fcb)) {
    for (char c : fcb)
      Expect(c == '?' || c == ' ' || c == '.' || Allowed(c),
             "a pattern holds only what DOS allows");
    for (const std::string& name : shown) {
      char own[11];
      NameToFcb(name, own);
      Expect(FcbMatches(fcb, own) == PatternMatches(pattern, name),
             "a pattern matches the names DOS would match");
    }
  }
  return 0;
}

}  // namespace
}  // namespace lmr::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return lmr::fuzz::Guarded([&] { return lmr::fuzz::Run(data, size); });
}
