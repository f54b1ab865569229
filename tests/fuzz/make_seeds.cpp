// Writes a first corpus for every target into CORPUS/<target>/: the
// fixture pictures behind two bytes of plan (no fault, plain names) and a
// few with faults and name rules, ZPX files and screen saves as the
// program itself writes them (WriteZpx, SaveScreen), and small inputs for
// the other targets.
// Usage: make_seeds CORPUS FIXTURES
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/work_image.h"
#include "tests/fuzz/harness.h"
#include "ui/dialog.h"

namespace lmr::fuzz {
namespace {

namespace fs = std::filesystem;

// False when the path cannot be opened: the stream has failed by then and the write does nothing.
// The directory must already exist, as ofstream makes none.
bool Store(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool Store(const fs::path& path, const std::string& text) {
  return Store(path, Bytes(text.begin(), text.end()));
}

// A file that cannot be opened gives no bytes rather than an error.
Bytes Load(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each picture as it is, and the first of a kind with a few plans.
bool Pictures(const fs::path& from, const std::string& extension, const fs::path& to) {
  // PlanOf reads each pair as fault and setup: {0, 3} asks for lower case and a long name, and
  // ReaderRun lets the long name win; {2, 0} fails the second named call; {3, 4} the third, with a
  // stale transient file there; {6, 8} the sixth, with a stale incoming file; {5, 0x14} the fifth,
  // with a stale transient file and no previous image, 0x14 being 16 + 4.
  constexpr uint8_t kPlans[][2] = {{0, 0}, {0, 3}, {2, 0}, {3, 4}, {6, 8}, {5, 0x14}};
  fs::create_directories(to);
  bool first = true, ok = true;
  for (const auto& entry : fs::directory_iterator(from)) {
    if (entry.path().extension() != extension) continue;
    const Bytes picture = Load(entry.path());
    for (const auto& plan : kPlans) {
      Bytes input = {plan[0], plan[1]};
      input.insert(input.end(), picture.begin(), picture.end());
      ok &= Store(to / (entry.path().stem().string() + "-" + std::to_string(plan[0]) + "-" +
                        std::to_string(plan[1])),
                  input);
      // Later pictures stop after {0, 0}, so three pictures of a kind give 6 + 1 + 1 seeds.
      // Directory order is unspecified, so which picture gets all six can differ between machines.
      if (!first) break;
    }
    first = false;
  }
  return ok;
}

// Puts rows of 2 * width bytes in place as the work image, sets the record to match, and takes the
// file WriteZpx leaves on the simulated disk. The plan bytes 0, 0 go in front because RunReader
// strips two bytes before reading; if no file was written, they are all that is returned.
Bytes Zpx(int width, int height) {
  Rig& r = TheRig();
  r.Reset();
  Bytes rows;
  for (int i = 0; i < 2 * width * height; ++i) rows.push_back(static_cast<uint8_t>(i * 37 + 11));
  r.dos.PutHostFile('A', "BOX00004.TMP", rows.data(), rows.size());
  r.s.image.width = static_cast<uint16_t>(width);
  r.s.image.height = static_cast<uint16_t>(height);
  r.s.image.rowLength = static_cast<uint16_t>(2 * width);
  std::strcpy(r.s.image.chosenFileName, "SEED.ZPX");
  WriteZpx(r.s);
  Bytes out = {0, 0};
  const Bytes* file = r.dos.Bytes("C:\\SEED.ZPX");
  if (file != nullptr) out.insert(out.end(), file->begin(), file->end());
  return out;
}

// Reset leaves the planes as they were, so they are filled first and the seed does not depend on
// an earlier run; p * 71 makes the planes differ. Unlike Zpx, this puts no plan bytes in front,
// and gives an empty seed when the save made no file.
Bytes Save(int x, int y, int width, int height) {
  Rig& r = TheRig();
  r.Reset();
  for (int p = 0; p < kPlaneCount; ++p)
    for (int at = 0; at < kPlaneSize; ++at)
      r.m.Plane(0, p)[at] = static_cast<uint8_t>(at * 13 + p * 71);
  SaveScreen(r.s, x, y, width, height, kScreenSaveFile);
  const Bytes* file = r.dos.Bytes(r.s.workFiles[kScreenSaveFile]);
  return file == nullptr ? Bytes{} : *file;
}

bool Others(const fs::path& corpus) {
  bool ok = true;
  auto put = [&](const char* target, const std::string& name, const std::string& bytes) {
    fs::create_directories(corpus / target);
    ok &= Store(corpus / target / name, bytes);
  };
  put("script", "clicks", "# a comment\nclick 10 20\nmove -5 7\npress\nrelease\nhalt\n");
  put("script", "keys", "type CAT.ZPX\r\nkey 13\nclock 9:05\nidle 6\nshot out.png\n");
  put("script", "bad", "move 1\n");
  put("dos_names", "plain", "*.BMP\nCAT.BMP\ncat.bmp\nA long name.jpeg\nREADME\n");
  put("dos_names", "aliases", "??~1.*\nab\nAB\nab~1\nx.y.z\n.hidden\nName With Spaces.tif\n");
  // Create, write, seek, read, rename, replace, search.
  put("host_dos", "round",
      std::string("\x00\x00\x00\x04\x00\x05\x05\x00\x00\x03\x00\x07"
                  "\x02\x00\x00\x07\x00\x04\x08\x04\x02\x09\x00\x00",
                  24));
  put("host_dos", "cases", std::string("\x00\x01\x00\x01\x00\x00\x06\x01\x00\x07\x05\x02", 12));
  // Each is four bytes that go ahead of the name. The explicit length keeps the zero bytes, at
  // which a plain literal would end.
  const std::string plans[] = {std::string("\0\0\x05\x03", 4), std::string("\0\x01\x05\x03", 4),
                               std::string("\x03\x02\x00\x00", 4),
                               std::string("\x05\x16\x01\x01", 4),
                               std::string("\0\x08\x02\x02", 4)};
  const char* names[] = {"OUT.ZPX", "out.zpx", "", "A B.ZPX", "PIC.BMP"};
  for (int i = 0; i < 5; ++i) put("save", "save" + std::to_string(i), plans[i] + names[i]);
  return ok;
}

}  // namespace
}  // namespace lmr::fuzz

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds CORPUS FIXTURES\n");
    return 2;
  }
  namespace fs = std::filesystem;
  using namespace lmr::fuzz;
  const fs::path corpus = argv[1], fixtures = argv[2];
  // && stops a group at its first failure, so a failed BMP seed skips TIFF and JPEG, while &=
  // still lets the later groups run; a failure in one of them makes the exit code 1.
  bool ok = Pictures(fixtures, ".bmp", corpus / "bmp") &&
            Pictures(fixtures, ".tif", corpus / "tiff") &&
            Pictures(fixtures / "jpeg", ".jpg", corpus / "jpeg");
  fs::create_directories(corpus / "zpx");
  fs::create_directories(corpus / "restore");
  ok &= Store(corpus / "zpx" / "w5h6", Zpx(5, 6)) && Store(corpus / "zpx" / "w3h40", Zpx(3, 40)) &&
        Store(corpus / "zpx" / "w999h1", Zpx(999, 1));
  ok &= Store(corpus / "restore" / "a", Save(45, 70, 230, 120)) &&
        Store(corpus / "restore" / "b", Save(0, 0, 620, 399)) &&
        Store(corpus / "restore" / "c", Save(600, 390, 40, 20)) &&
        Store(corpus / "restore" / "d", Save(3, 5, 17, 2));
  ok &= Others(corpus);
  return ok ? 0 : 1;
}
