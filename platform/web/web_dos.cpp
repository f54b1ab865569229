/*
 * Lets HostDos make each file change, then has the page store the kept drive before returning when
 * the change touched it. A file made by Create is stored only at its Close, with written_ carrying
 * that fact between the two by handle slot. Delete, Rename and ReplaceFile store at once.
 * ReplaceFile alone acts on the store's result, so it reads the old target into memory first and
 * puts it back on failure.
 */
#include "platform/web/web_dos.h"

#include <emscripten.h>

#include <cctype>
#include <cstring>
#include <string>
#include <utility>

// clang-format off
// 1 once the page has stored the kept drive as it now stands, 0 when the
// store failed (what was stored before stays).
EM_ASYNC_JS(int, PageStoreKept, (), { return await lumora.storeKept(); });
// clang-format on

namespace lmr {

WebDos::WebDos(DriveMap map, KeySource& keys, int kept)
    : HostDos(std::move(map), keys), kept_(kept) {}

bool WebDos::OnKept(const char* name) {
  if (kept_ < 0 || name == nullptr) return false;
  // The test for an empty name comes first, so name[1] is read only when it exists. "d:\A.BMP"
  // gives 'D' - 'A' = 3; a name without a drive goes by the current drive.
  if (name[0] != '\0' && name[1] == ':')
    return std::toupper(static_cast<unsigned char>(name[0])) - 'A' == kept_;
  return CurrentDrive() == kept_;
}

int WebDos::Create(const char* name) {
  const int handle = HostDos::Create(name);
  const int slot = handle - kFirstHandle;
  // Set to false as well as true, so a reused slot does not keep the mark of an earlier file.
  if (slot >= 0 && slot < kMaxOpenFiles) written_[slot] = OnKept(name);
  return handle;
}

void WebDos::Close(int handle) {
  HostDos::Close(handle);
  const int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxOpenFiles || !written_[slot]) return;
  // Cleared before the store, so closing the same handle again stores nothing.
  written_[slot] = false;
  PageStoreKept();
}

bool WebDos::Delete(const char* name) {
  if (!HostDos::Delete(name)) return false;
  if (OnKept(name)) PageStoreKept();
  return true;
}

bool WebDos::Rename(const char* from, const char* to) {
  if (!HostDos::Rename(from, to)) return false;
  // Either name counts, as a move off the kept drive changes it as much as a move onto it.
  if (OnKept(from) || OnKept(to)) PageStoreKept();
  return true;
}

bool WebDos::ReplaceFile(const char* from, const char* to) {
  if (!OnKept(to)) return HostDos::ReplaceFile(from, to);
  std::vector<uint8_t> old;
  // An absent target and an empty one both leave `old` empty; `had` tells whether undoing means
  // writing the file back or deleting it.
  const bool had = ReadWhole(to, old);
  if (!HostDos::ReplaceFile(from, to)) return false;
  if (PageStoreKept()) return true;
  if (had)
    PutBack(to, old);
  else
    HostDos::Delete(to);
  return false;
}

// Written whole beside `to` and put in its place, as a Save does.
void WebDos::PutBack(const char* to, const std::vector<uint8_t>& bytes) {
  const char* slash = std::strrchr(to, '\\');
  const char* colon = std::strchr(to, ':');
  // The spare goes in the target's own directory: "D:\ART\A.BMP" gives "D:\ART\LMRBACK.TMP", and
  // "D:A.BMP" gives "D:LMRBACK.TMP".
  const char* after = slash != nullptr ? slash + 1 : colon != nullptr ? colon + 1 : to;
  const std::string spare = std::string(to, after) + "LMRBACK.TMP";
  WriteWhole(spare.c_str(), bytes);
  if (!HostDos::ReplaceFile(spare.c_str(), to)) HostDos::Delete(spare.c_str());
}

bool WebDos::ReadWhole(const char* name, std::vector<uint8_t>& out) {
  const int h = HostDos::Open(name);
  if (h < 0) return false;
  uint8_t chunk[32768];
  for (uint16_t n; (n = Read(h, chunk, sizeof chunk)) > 0;) out.insert(out.end(), chunk, chunk + n);
  HostDos::Close(h);
  return true;
}

void WebDos::WriteWhole(const char* name, const std::vector<uint8_t>& bytes) {
  const int h = HostDos::Create(name);
  if (h < 0) return;
  for (size_t at = 0; at < bytes.size();) {
    // Write takes a 16-bit count, so 70000 bytes go as 32768, 32768 and 4464.
    const size_t n = bytes.size() - at < 32768 ? bytes.size() - at : 32768;
    if (Write(h, bytes.data() + at, static_cast<uint16_t>(n)) != n) break;
    at += n;
  }
  HostDos::Close(h);
}

}  // namespace lmr
