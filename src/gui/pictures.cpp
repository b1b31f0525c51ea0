// Canvases, pending text, the image loader and the image saver.
#include "gui/pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/files_state.h"
#include "engine/modules.h"
#include "engine/security.h"
#include "gui/objects.h"
#include "gui/picture_file.h"
#include "gui/readers.h"
#include "gui/window_system.h"
#include "sjis/lcmap.h"
#include "support/fileops.h"
#include "support/path.h"
#include "support/writes.h"

namespace tama::gui {

namespace {

// These kinds draw on a transparent overlay of the widget's size, not on a bitmap of their own.
// CanvasNode leaves them out when bitmapOnly is set.
bool IsOverlayKind(int kind) { return kind == kGrid || kind == kLabel || kind == kAnime || kind == kList; }

// Adds the message to the error log and throws it unchanged. LoadPixels uses it for failures
// marked bare.
[[noreturn]] void RaiseBare(TTamaBase& t, const std::string& message) {
  t.errorLog.AddLine(message);
  throw ETama(message);
}

bool ReadWhole(const std::string& native, std::string& data) {
  struct stat st;
  // Only regular files are read; a missing file or a directory gives false.
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Files over 512 MiB are refused before any read, and `data` is left untouched.
  if (st.st_size > (int64_t{512} << 20)) return false;
  std::ifstream in(native, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  data = s.str();
  return true;
}

// The record takes its picture's size.
void TookPicture(TObjNode& canvas) {
  canvas.hasPicture = true;
  canvas.pictureW = canvas.picture->w;
  canvas.pictureH = canvas.picture->h;
}

}  // namespace

// The one replacing writer of the run-time, for the few writes that are no
// program's (a shot of the scripted user): no question, links of the name
// followed as the file system would.
bool WriteReplacing(const std::string& native, const std::string& data, std::string& reason) {
  return support::ReplaceWholeFile(support::WritePlace(native), data, reason);
}

uint32_t BackgroundPixel(const TObjNode& canvas) {
  // A negative background means no colour, and white is used then.
  return raster::PixelOf(canvas.background < 0 ? 0xFFFFFF : canvas.background);
}

raster::IRaster* TryRaster() {
  std::string error;
  // The "qt" module is requested on each call. Its load error text is discarded, and null comes
  // back when the module or its raster is missing.
  IWindowSystem* ws = LoadModule<IWindowSystem>("qt", error);
  return ws ? ws->Raster() : nullptr;
}

raster::IRaster& RasterFor(TTamaBase& t, std::string_view command) {
  raster::IRaster* r = TryRaster();
  if (!r) RaiseModuleMissing(t, command, "qt");
  return *r;
}

TObjNode* CanvasNode(TTamaBase& t, TObjNode& node, bool bitmapOnly) {
  if (node.kind == kImage) return &node;
  if (node.kind == kForm) return &PictureLayer(t, node);
  if (!bitmapOnly && IsOverlayKind(node.kind)) return &node;
  return nullptr;
}

void FlushDrawnText(TTamaBase& t, std::string_view command) {
  TGuiState& g = Gui(t);
  // With nothing pending it returns before loading the raster module.
  if (g.drawnText.empty()) return;
  TObjNode& main = g.Main();
  raster::IRaster& r = RasterFor(t, command);
  // 母艦's picture is made on first need, at its size and filled with its background.
  if (!main.picture) main.picture = std::make_shared<raster::TPixels>(raster::Make(main.w, main.h, BackgroundPixel(main)));
  // the list goes first: a failure leaves no half-drawn list to draw again
  std::vector<TGuiState::TDrawnText> lines;
  lines.swap(g.drawnText);
  for (const auto& line : lines) {
    raster::TTextFont f{line.font.name, PixelSize(line.font.size), line.font.bold, line.font.italic,
                        line.font.underline};
    std::string error;
    // A failure of a single line is ignored; its error text is discarded.
    r.Text(*main.picture, line.x, line.y, {line.text}, 0, f, raster::PixelOf(line.font.color), true, error);
  }
  TookPicture(main);
}

raster::TPixels& Pixels(TTamaBase& t, TObjNode& canvas, std::string_view command) {
  // Only record 0 has pending text to rasterise.
  if (canvas.number == 0) FlushDrawnText(t, command);
  if (!canvas.picture) {
    // Overlays start fully transparent (fill 0 with alpha on) and record no picture size.
    if (IsOverlayKind(canvas.kind)) {
      auto p = std::make_shared<raster::TPixels>(raster::Make(canvas.w, canvas.h, 0));
      p->alpha = true;
      canvas.picture = std::move(p);
    } else {
      int w = canvas.w, h = canvas.h;
      // For a form, a record whose parent is above 0, or 母艦, a previously recorded picture size
      // overrides the widget size.
      if (canvas.kind == kForm || canvas.parent > 0 || canvas.number == 0) {
        // a window's layer: its client size
        if (canvas.pictureW > 0 && canvas.pictureH > 0) w = canvas.pictureW, h = canvas.pictureH;
      }
      // A size SizeAllowed rejects becomes a 0×0 picture rather than an error.
      if (!raster::SizeAllowed(w, h)) w = h = 0;
      canvas.picture = std::make_shared<raster::TPixels>(raster::Make(w, h, BackgroundPixel(canvas)));
      TookPicture(canvas);
    }
  }
  return *canvas.picture;
}

void PixelsChanged(TTamaBase& t, TObjNode& canvas) {
  // Overlays are not sized from their picture; other canvases re-read the picture size.
  if (canvas.picture && !IsOverlayKind(canvas.kind)) TookPicture(canvas);
  Changed(t, canvas);
}

void SetPicture(TTamaBase& t, TObjNode& canvas, raster::TPixels pixels) {
  // Setting 母艦's picture discards the pending text that would otherwise be drawn onto it later.
  if (canvas.number == 0) Gui(t).drawnText.clear();
  canvas.picture = std::make_shared<raster::TPixels>(std::move(pixels));
  TookPicture(canvas);
}

namespace {

// A failure of the loader: its message, raised with or without the position prefix.
struct TLoadFailure {
  std::string message;
  bool bare = false;
};

raster::TPixels LoadImpl(TTamaBase& t, std::string_view name, std::string_view command) {
  // A packed file takes precedence over every other source; an empty result means none.
  std::string file = ExtractPackedFile(t, name);
  TGuiState& g = Gui(t);
  if (file.empty()) {
    // Outside headless runs the system clipboard is used. Headless runs get the copy SavePixels
    // kept; an absent picture gives empty pixels.
    if (name == "クリップボード") {
      raster::TPixels p;
      if (!t.host.Headless()) {
        if (raster::IRaster* r = TryRaster(); r && r->ClipboardPicture(p)) return p;
        return {};
      }
      return g.clipboardPicture ? *g.clipboardPicture : raster::TPixels{};
    }
    // A name without an extension is an object name. Its bitmap canvas is returned by value, so
    // the caller gets a copy.
    if (support::ExtensionPart(name).empty()) {
      TObjNode* node = g.FindByName(name);
      TObjNode* canvas = node ? CanvasNode(t, *node, true) : nullptr;
      if (!canvas) throw TLoadFailure{"画像として、\"" + std::string(name) + "\"を読み込めません。", true};
      return Pixels(t, *canvas, command);
    }
    file = ResolveFileName(t, name);
  }
  const std::string ext = sjis::ToLower(support::ExtensionPart(file));
  const std::string cannot = "画像ファイル\"" + file + "\"が読込めません。";
  std::string data;
  auto read = [&] {
    if (!ReadWhole(support::NativePath(file), data)) throw TLoadFailure{cannot};
  };
  raster::TPixels out;
  std::string reason;
  auto byToolkit = [&](const std::string& failure) {
    raster::IRaster& r = RasterFor(t, command);
    if (!r.Decode(data, out, reason)) throw TLoadFailure{failure + reason};
  };
  // BMP and ICO try the built-in decoders first, and .exe extracts icon 0 before that. kBadData
  // fails, while kNotMine falls back to the toolkit.
  if (ext == ".bmp" || ext == ".ico" || ext == ".exe") {
    read();
    if (ext == ".exe") {
      data = raster::IconOfExecutable(data, 0);
      if (data.empty()) throw TLoadFailure{cannot};
    }
    raster::TDecode d = ext == ".bmp" ? raster::DecodeBmp(data, out, reason) : raster::DecodeIco(data, out, reason);
    if (d == raster::TDecode::kBadData) throw TLoadFailure{cannot + reason};
    if (d == raster::TDecode::kNotMine) byToolkit(cannot);
  } else if (ext == ".jpg" || ext == ".jpeg" || ext == ".png") {
    read();
    byToolkit(cannot);
  } else {
    // Other extensions need the toolkit to report the format without the dot; for example ".gif"
    // asks Reads("gif").
    raster::IRaster* r = TryRaster();
    const std::string bare = ext.empty() ? std::string() : ext.substr(1);
    if (!r || bare.empty() || !r->Reads(bare)) throw TLoadFailure{"\"" + file + "\"が読込めません。未対応のファイル形式です。"};
    read();
    if (!r->Decode(data, out, reason)) throw TLoadFailure{"\"" + file + "\"が読込めません。画像の読み込みエラー。"};
  }
  return out;
}

}  // namespace

raster::TPixels LoadPixels(TTamaBase& t, std::string_view name, std::string_view command) {
  try {
    return LoadImpl(t, name, command);
  } catch (const TLoadFailure& f) {
    // A bare failure skips the position prefix; others go through t.Raise.
    if (f.bare) RaiseBare(t, f.message);
    t.Raise(f.message);
  }
}

bool TryLoadPixels(TTamaBase& t, std::string_view name, std::string_view command, raster::TPixels& out) {
  try {
    out = LoadImpl(t, name, command);
    return true;
  } catch (const TLoadFailure&) {
    return false;
  }
}

void SavePixels(TTamaBase& t, TObjNode& canvas, std::string_view name, bool ask, std::string_view command) {
  TGuiState& g = Gui(t);
  if (canvas.kind == kImage && canvas.parent >= 0) {
    // a フォーム's "img" is first sized to the form's client area
    if (TObjNode* form = g.Find(canvas.parent); form && form->kind == kForm && form->imgNumber == canvas.number) {
      // The picture is resized to the form's current size, and any new area is filled with the
      // background.
      raster::Resize(Pixels(t, canvas, command), form->w, form->h, BackgroundPixel(canvas));
    }
  }
  raster::TPixels& p = Pixels(t, canvas, command);
  if (name == "クリップボード") {
    // A copy is kept in the state, so a headless load of the clipboard later gets it back.
    g.clipboardPicture = std::make_shared<raster::TPixels>(p);
    if (!t.host.Headless())
      if (raster::IRaster* r = TryRaster()) r->SetClipboardPicture(p);
    return;
  }
  const std::string file(name);
  const std::string place = support::WritePlace(support::NativePath(file));
  if (ask && AskSecurityAt(t, file, place, "イメージを\"" + file + "\"へ保存します。")) return;
  const std::string ext = sjis::ToLower(support::ExtensionPart(file));
  const std::string failed = "ファイル\"" + file + "\"の、読み込みか書き込みに、失敗しました。";
  std::string data, reason;
  if (ext == ".bmp") {
    data = raster::EncodeBmp(p);
  } else if (ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".ico") {
    int quality = -1;
    if (ext == ".jpg" || ext == ".jpeg") {
      const std::string q = t.QuickWord("JPEG圧縮率").Value();
      char* end = nullptr;
      const long v = std::strtol(q.c_str(), &end, 10);
      // The whole value must be a decimal from 1 to 100. For example, "80" is accepted, while
      // "80%" or "0" raise.
      if (q.empty() || *end || v < 1 || v > 100) t.Raise(failed + "JPEG圧縮率は1から100の整数です。");
      quality = static_cast<int>(v);
    }
    if (ext == ".ico" && (p.w > 256 || p.h > 256)) t.Raise(failed + "アイコンは256×256までです。");
    raster::TPixels opaque = p;
    // The copy means the canvas is untouched. JPEG loses alpha; PNG and ICO keep it.
    if (ext != ".png" && ext != ".ico") raster::MakeOpaque(opaque);
    const std::string format = ext == ".png" ? "png" : ext == ".ico" ? "ico" : "jpg";
    if (!RasterFor(t, command).Encode(opaque, format, quality, data, reason)) t.Raise(failed + reason);
  } else {
    t.Raise("\"" + ext + "\"は、未対応の画像ファイルです。");
  }
  // The encoded data replaces the file at the write place resolved before the security question.
  if (!support::ReplaceWholeFile(place, data, reason)) t.Raise(failed + reason);
}

}  // namespace tama::gui
