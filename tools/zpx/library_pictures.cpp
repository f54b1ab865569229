#include "tools/zpx/library_pictures.h"

#include <dlfcn.h>
#include <gmodule.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace lmr::zpx {
namespace {

// Far larger than any photograph, small enough to hold.
constexpr long kMaxPixels = 100'000'000;

// libvips' own decoders cover these; the others are its modules, which
// pull in ImageMagick, libheif, poppler and more: a tenth of a photo's
// import spent loading them, so they are loaded only for a picture that
// needs one.
bool BuiltIn(const std::string& kind) {
  return kind == "JPEG" || kind == "PNG" || kind == "WebP" || kind == "GIF" || kind == "TIFF";
}

void Start() {
  static std::once_flag started;
  std::call_once(started, [] {
    // libvips looks for its modules under VIPSHOME: somewhere without any
    // while it starts, the caller's setting back afterwards.
    const char* home = std::getenv("VIPSHOME");
    const std::string kept = home != nullptr ? home : "";
    setenv("VIPSHOME", "/nonexistent/zpx", 1);
    vips_init("zpx");
    // Its warnings (a colour description it ignores, say) are not the
    // user's business; a picture it cannot read fails with the reason.
    g_log_set_handler(
        "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
        nullptr);
    if (home != nullptr)
      setenv("VIPSHOME", kept.c_str(), 1);
    else
      unsetenv("VIPSHOME");
    // Each picture is read once: a cache of operations only holds memory.
    vips_cache_set_max(0);
    // A picture's decoder runs from its first row to its last; workers
    // beside it only wait their turn (a photo's import took a tenth
    // longer with one per core). Several pictures at once are the
    // caller's threads.
    vips_concurrency_set(1);
  });
}

// The modules beside the libvips library, as it would have loaded them.
void LoadModules() {
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    Dl_info library{};
    if (dladdr(reinterpret_cast<void*>(&vips_init), &library) == 0 || library.dli_fname == nullptr)
      return;
    const std::filesystem::path dir = std::filesystem::path(library.dli_fname).parent_path() /
                                      ("vips-modules-" + std::to_string(VIPS_MAJOR_VERSION) + "." +
                                       std::to_string(VIPS_MINOR_VERSION));
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
      if (entry.path().extension() == ".so")
        g_module_open(entry.path().c_str(), G_MODULE_BIND_LAZY);  // kept for the run
  });
}

// libvips' messages since the last, first line only.
std::string LibraryReason() {
  char* text = vips_error_buffer_copy();
  std::string reason = text != nullptr ? text : "";
  g_free(text);
  reason = reason.substr(0, reason.find('\n'));
  return reason.empty() ? "no reason given" : reason;
}

// One reference to an image, dropped when replaced or gone.
class Image {
 public:
  Image() = default;
  ~Image() { Drop(); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  VipsImage* get() const { return image_; }
  VipsImage** out() {
    Drop();
    return &image_;
  }
  // For the result of an operation on this image: `next` replaces it.
  void Take(VipsImage* next) {
    Drop();
    image_ = next;
  }

 private:
  void Drop() {
    if (image_ != nullptr) g_object_unref(image_);
    image_ = nullptr;
  }
  VipsImage* image_ = nullptr;
};

bool StartsWith(const std::string& s, const char* prefix, size_t at = 0) {
  const size_t n = std::char_traits<char>::length(prefix);
  return s.size() >= at + n && s.compare(at, n, prefix) == 0;
}

// An ISO media file's brand: its major one and those it is compatible with.
std::string IsoKind(const std::string& start) {
  for (size_t at = 8; at + 4 <= start.size(); at += 4) {
    if (at == 12) continue;  // the minor version
    const std::string brand = start.substr(at, 4);
    if (brand == "avif" || brand == "avis") return "AVIF";
  }
  for (const char* brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"})
    if (StartsWith(start, brand, 8)) return "HEIC";
  return "";
}

int Orientation(VipsImage* image) {
  int orientation = 1;
  if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) != 0 &&
      vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) != 0)
    orientation = 1;
  return orientation;
}

// Through the decoder of the kind when libvips has it built in, which
// spares asking every decoder whether the file is theirs.
int OpenAs(const std::string& kind, const std::string& path, VipsAccess access, int shrink,
           VipsImage** out) {
  const char* p = path.c_str();
  const VipsFailOn fail = VIPS_FAIL_ON_ERROR;
  if (kind == "JPEG")
    return vips_jpegload(p, out, "access", access, "fail_on", fail, "shrink", shrink, NULL);
  if (kind == "PNG") return vips_pngload(p, out, "access", access, "fail_on", fail, NULL);
  if (kind == "WebP") return vips_webpload(p, out, "access", access, "fail_on", fail, NULL);
  if (kind == "GIF") return vips_gifload(p, out, "access", access, "fail_on", fail, NULL);
  if (kind == "TIFF") return vips_tiffload(p, out, "access", access, "fail_on", fail, NULL);
  *out = vips_image_new_from_file(p, "access", access, "fail_on", fail, NULL);
  return *out != nullptr ? 0 : -1;
}

// The largest of 8, 4 and 2 that leaves the decoded width at least `fit`.
int JpegShrink(int width, int fit) {
  for (const int shrink : {8, 4, 2})
    if ((width + shrink - 1) / shrink >= fit) return shrink;
  return 1;
}

bool Open(const std::string& path, const std::string& kind, const PictureHeader& header,
          int fitWidth, Image& image) {
  const VipsAccess access = header.upright ? VIPS_ACCESS_SEQUENTIAL : VIPS_ACCESS_RANDOM;
  const bool shrinks = kind == "JPEG" && fitWidth > 0 && header.width > fitWidth;
  return OpenAs(kind, path, access, shrinks ? JpegShrink(header.width, fitWidth) : 1,
                image.out()) == 0;
}

// Runs `operation` on the image, which takes its result.
template <typename Operation>
bool Apply(Image& image, Operation operation) {
  VipsImage* next = nullptr;
  if (operation(image.get(), &next) != 0) return false;
  image.Take(next);
  return true;
}

bool IsSixteen(VipsImage* image) {
  const VipsBandFormat format = vips_image_get_format(image);
  return format == VIPS_FORMAT_USHORT || format == VIPS_FORMAT_SHORT ||
         format == VIPS_FORMAT_UINT || format == VIPS_FORMAT_INT;
}

// Upright, in sRGB, and 8 or 16 bits a sample, 3 bands and maybe alpha.
bool ToSrgb(Image& image) {
  if (Orientation(image.get()) > 1 &&
      !Apply(image, [](VipsImage* in, VipsImage** out) { return vips_autorot(in, out, NULL); }))
    return false;
  const bool sixteen = IsSixteen(image.get());
  const int depth = sixteen ? 16 : 8;
  if (vips_image_get_typeof(image.get(), VIPS_META_ICC_NAME) != 0) {
    // A profile libvips cannot use: the pixels are taken as they are.
    if (!Apply(image, [depth](VipsImage* in, VipsImage** out) {
          return vips_icc_transform(in, out, "srgb", "embedded", TRUE, "depth", depth, NULL);
        }))
      vips_error_clear();
  } else if (vips_image_get_interpretation(image.get()) == VIPS_INTERPRETATION_CMYK &&
             !Apply(image, [depth](VipsImage* in, VipsImage** out) {
               return vips_icc_transform(in, out, "srgb", "input_profile", "cmyk", "depth", depth,
                                         NULL);
             })) {
    return false;
  }
  const VipsInterpretation target = sixteen ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
  if (!Apply(image, [target](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, target, NULL);
      }))
    return false;
  const VipsBandFormat format = vips_image_get_format(image.get());
  if (format == VIPS_FORMAT_UCHAR || format == VIPS_FORMAT_USHORT) return true;
  const VipsBandFormat want = sixteen ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
  return Apply(image,
               [want](VipsImage* in, VipsImage** out) { return vips_cast(in, out, want, NULL); });
}

// A sample of `max` laid over white by its alpha, then scaled to 8 bits,
// each step rounded.
inline uint8_t OverWhite(uint32_t value, uint32_t alpha, uint32_t max) {
  const uint64_t over = (uint64_t{value} * alpha + uint64_t{max} * (max - alpha) + max / 2) / max;
  return static_cast<uint8_t>((over * 255 + max / 2) / max);
}

template <typename Sample>
void TakePixels(const Sample* in, int bands, uint32_t max, RgbPicture& picture) {
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  picture.pixels.resize(3 * count);
  uint8_t* out = picture.pixels.data();
  for (size_t i = 0; i < count; ++i, in += bands, out += 3) {
    const uint32_t alpha = bands >= 4 ? in[3] : max;
    for (int c = 0; c < 3; ++c) out[c] = OverWhite(in[c], std::min<uint32_t>(alpha, max), max);
  }
}

bool Gather(VipsImage* image, RgbPicture& picture) {
  picture.width = vips_image_get_width(image);
  picture.height = vips_image_get_height(image);
  const int bands = vips_image_get_bands(image);
  if (bands < 3) return false;
  size_t size = 0;
  void* memory = vips_image_write_to_memory(image, &size);
  if (memory == nullptr) return false;
  if (vips_image_get_format(image) == VIPS_FORMAT_USHORT)
    TakePixels(static_cast<const uint16_t*>(memory), bands, 65535, picture);
  else
    TakePixels(static_cast<const uint8_t*>(memory), bands, 255, picture);
  g_free(memory);
  return true;
}

std::string Named(const std::string& kind) { return kind.empty() ? "a picture" : kind; }

}  // namespace

std::string KindOf(const std::string& start) {
  using namespace std::string_view_literals;
  struct Sight {
    std::string_view magic;
    size_t at;
    const char* kind;
  };
  static constexpr Sight kSights[] = {
      {"\x89PNG\r\n\x1a\n"sv, 0, "PNG"},
      {"\xFF\xD8"sv, 0, "JPEG"},
      {"GIF8"sv, 0, "GIF"},
      {"BM"sv, 0, "BMP"},
      {"II*\0"sv, 0, "TIFF"},
      {"MM\0*"sv, 0, "TIFF"},
      {"ZP"sv, 0, "ZPX"},
      {"%PDF"sv, 0, "PDF"},
      {"\xFF\x0A"sv, 0, "JPEG XL"},
      {"JXL "sv, 4, "JPEG XL"},
      {"jP  "sv, 4, "JPEG 2000"},
  };
  if (StartsWith(start, "RIFF") && StartsWith(start, "WEBP", 8)) return "WebP";
  if (StartsWith(start, "ftyp", 4)) return IsoKind(start);
  for (const Sight& s : kSights)
    if (start.size() >= s.at + s.magic.size() && start.compare(s.at, s.magic.size(), s.magic) == 0)
      return s.kind;
  return "";
}

bool ReadHeader(const std::string& path, const std::string& kind, PictureHeader& header,
                std::string& error) {
  Start();
  if (!BuiltIn(kind)) LoadModules();
  if (!BuiltIn(kind) && vips_foreign_find_load(path.c_str()) == nullptr) {
    vips_error_clear();
    error = path + ": " +
            (kind.empty() ? "not a picture this system's decoder knows"
                          : kind + ": this system's decoder cannot read it");
    return false;
  }
  Image image;
  if (OpenAs(kind, path, VIPS_ACCESS_RANDOM, 1, image.out()) != 0) {
    error = path + ": " + Named(kind) + ": this system's decoder cannot read it (" +
            LibraryReason() + ")";
    return false;
  }
  const int orientation = Orientation(image.get());
  const bool turned = orientation >= 5 && orientation <= 8;
  header.width = turned ? vips_image_get_height(image.get()) : vips_image_get_width(image.get());
  header.height = turned ? vips_image_get_width(image.get()) : vips_image_get_height(image.get());
  header.upright = orientation <= 1 || orientation > 8;
  header.profile = vips_image_get_typeof(image.get(), VIPS_META_ICC_NAME) != 0;
  return true;
}

// As decoded, which a JPEG shrunk on load is: the limit is on what is held.
bool TooLarge(const std::string& path, VipsImage* image, std::string& error) {
  const long width = vips_image_get_width(image), height = vips_image_get_height(image);
  if (width * height <= kMaxPixels) return false;
  error = path + ": " + std::to_string(width) + " x " + std::to_string(height) +
          " pixels, more than zpx takes";
  return true;
}

bool LoadPicture(const std::string& path, const std::string& kind, const PictureHeader& header,
                 int fitWidth, RgbPicture& picture, std::string& error) {
  Image image;
  const bool opened = Open(path, kind, header, fitWidth, image);
  if (opened && TooLarge(path, image.get(), error)) return false;
  if (!opened || !ToSrgb(image) || !Gather(image.get(), picture)) {
    error = path + ": a damaged " + Named(kind) + ", or one this system's decoder cannot read (" +
            LibraryReason() + ")";
    return false;
  }
  if (fitWidth > 0) picture = FitWidth(picture, fitWidth);
  return true;
}

bool EncodePng(const RgbPicture& picture, std::string& bytes, std::string& error) {
  Start();
  Image image;
  image.Take(vips_image_new_from_memory(picture.pixels.data(), picture.pixels.size(), picture.width,
                                        picture.height, 3, VIPS_FORMAT_UCHAR));
  void* buffer = nullptr;
  size_t length = 0;
  if (image.get() == nullptr || vips_pngsave_buffer(image.get(), &buffer, &length, NULL) != 0) {
    error = LibraryReason();
    return false;
  }
  bytes.assign(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return true;
}

}  // namespace lmr::zpx
