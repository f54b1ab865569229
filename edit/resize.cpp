#include "edit/resize.h"

#include <cstring>

#include "edit/edit_pass.h"
#include "files/messages.h"
#include "ui/dialog.h"
#include "ui/dialog_kit.h"
#include "ui/draw.h"
#include "ui/numeric.h"
#include "ui/text.h"
#include "view/view.h"

namespace lmr {

namespace {

// ---- The size panel -----------------------------------------------------------

constexpr Box kPanelFrames[] = {
    {20, 40, 160, 56},   // current size
    {20, 110, 160, 74},  // new size
    {106, 126, 40, 20},  // width entry
    {106, 154, 40, 20},  // height entry
};
// Gaps in the two group frames for their titles.
constexpr Box kTitleGaps[] = {{26, 40, 108, 1}, {26, 110, 74, 1}};
constexpr Box kOkButton{200, 40, 60, 24};
constexpr Box kCancelButton{200, 80, 60, 24};

constexpr TextItem kPanelTexts[] = {
    {30, 34, 0, "Current Size"}, {40, 54, 0, "Width"},   {40, 74, 0, "Hight"},
    {30, 104, 0, "New Size"},    {40, 130, 0, "Width"},  {40, 158, 0, "Hight"},
    {222, 48, 0, "OK"},          {207, 88, 0, "Cancel"},
};

// A typed field: where the entry's last character stands, and where its
// number is shown again, cleared 12 rows high.
struct SizeField {
  int16_t entryX, entryY;
  int16_t numberX, numberY;
};
constexpr SizeField kWidthField{134, 130, 110, 130};
constexpr SizeField kHeightField{134, 158, 110, 158};
constexpr int kFieldClearHeight = 12;
constexpr int16_t kCurrentNumberX = 110;
constexpr int16_t kCurrentWidthY = 54;
constexpr int16_t kCurrentHeightY = 74;

// The entry's field (x - 24 to x + 7, 15 rows) and the number shown again
// both stay inside the entry box's outline.
constexpr bool InsideOutline(const SizeField& f, const Box& box) {
  const int left = f.entryX - 24, right = f.entryX + 8, bottom = f.entryY + 15;
  return left > box.x && right < box.x + box.width && f.entryY > box.y &&
         bottom < box.y + box.height && f.numberX == left && f.numberY == f.entryY;
}
static_assert(InsideOutline(kWidthField, kPanelFrames[2]));
static_assert(InsideOutline(kHeightField, kPanelFrames[3]));

void ShowSize(State& s, const SizeField& f, uint16_t value) {
  RedrawNumber(s, f.numberX, f.numberY, value, kFieldClearHeight);
}

// Both commands' OK: the size to make, once the dialog is done.
struct SizeDialog {
  uint16_t newWidth = 0;
  uint16_t newHeight = 0;
  bool ok = false;
};

template <typename D>
DialogStep ChooseOk(State&, D& d, Point) {
  d.size.ok = true;
  return DialogStep::kEnds;
}

template <typename D>
constexpr DialogHit<D> CancelHit() {
  return BoxHit<D>(kCancelButton, EndDialog<D>);
}
template <typename D>
constexpr DialogHit<D> OkHit() {
  return BoxHit<D>(kOkButton, ChooseOk<D>);
}

// ---- Reduction: the dialog --------------------------------------------------

constexpr DialogPlace kReductionPlace{100, 60, 280, 220};
static_assert(FitsScreen(kReductionPlace));

constexpr TextItem kReductionTexts[] = {
    {20, 194, 0, "Constrain:"},
    {116, 194, 0, "Proportion"},
    {100, 6, 0, "Reduction"},
};
constexpr Box kCheckBox{104, 194, 8, 8};
constexpr uint8_t kCheckedGlyph = 125;  // the square with its diagonals
// The mark inks rows 2 to 8 of its text cell, one below the box's outline:
// the whole cell is cleared, so that nothing of it stays when it goes.
constexpr int kCheckClearHeight = 12;

struct ReductionDialog {
  SizeDialog size;
};

void DrawCheckBox(State& s) {
  Fill(s, kCheckBox.x, kCheckBox.y, kCheckBox.width, kCheckClearHeight, kBackgroundColour);
  if (s.keepProportion)
    DrawChar(s, kCheckBox.x, kCheckBox.y, kCheckedGlyph, kInkColour);
  else
    Outline(s, kCheckBox.x, kCheckBox.y, kCheckBox.width, kCheckBox.height, kInkColour);
}

void DrawReduction(State& s, ReductionDialog& d) {
  DrawSizePanel(s, s.image.width, s.image.height, d.size.newWidth, d.size.newHeight);
  DrawTextList(s, MakeTextList(kReductionTexts));
  DrawCheckBox(s);
}

// A typed size below the picture's stands; another gives the picture's.
uint16_t TypedReduction(State& s, const SizeField& field, uint16_t limit) {
  const uint16_t typed = NumericEntry(s, field.entryX, field.entryY);
  if (typed < limit) return typed;
  ShowSize(s, field, limit);
  return limit;
}

// The other side in the picture's proportion, 32-bit product, rounded down.
uint16_t Proportional(uint16_t side, uint16_t pictureSide, uint16_t pictureOther) {
  return static_cast<uint16_t>(uint32_t{side} * pictureOther / pictureSide);
}

DialogStep TypeReductionWidth(State& s, ReductionDialog& d, Point) {
  const WorkImage& w = s.image;
  d.size.newWidth = TypedReduction(s, kWidthField, w.width);
  if (s.keepProportion) {
    d.size.newHeight = Proportional(d.size.newWidth, w.width, w.height);
    ShowSize(s, kHeightField, d.size.newHeight);
  }
  return DialogStep::kGoesOn;
}

DialogStep TypeReductionHeight(State& s, ReductionDialog& d, Point) {
  const WorkImage& w = s.image;
  d.size.newHeight = TypedReduction(s, kHeightField, w.height);
  if (s.keepProportion) {
    d.size.newWidth = Proportional(d.size.newHeight, w.height, w.width);
    ShowSize(s, kWidthField, d.size.newWidth);
  }
  return DialogStep::kGoesOn;
}

// The fields stay as they are until one is typed again.
DialogStep SwitchProportion(State& s, ReductionDialog&, Point) {
  s.keepProportion = !s.keepProportion;
  DrawCheckBox(s);
  return DialogStep::kGoesOn;
}

constexpr DialogHit<ReductionDialog> kReductionHits[] = {
    CloseBoxHit<ReductionDialog>(EndDialog<ReductionDialog>),
    CancelHit<ReductionDialog>(),
    OkHit<ReductionDialog>(),
    BoxHit<ReductionDialog>(kPanelFrames[2], TypeReductionWidth),
    BoxHit<ReductionDialog>(kPanelFrames[3], TypeReductionHeight),
    BoxHit<ReductionDialog>(kCheckBox, SwitchProportion),
    TitleBarHit<ReductionDialog, DrawReduction>(kReductionPlace.width),
};
static_assert(HitsInside(kReductionHits, kReductionPlace.width, kReductionPlace.height));
static_assert(kCheckBox.y + kCheckClearHeight <= kReductionPlace.height);

// ---- Reduction: the resample ------------------------------------------------

// Where one output pixel takes its bytes from in a source row, and the
// weight of the right-hand ones.
struct ResampleColumn {
  uint16_t y0, y1;  // the Y bytes of pixel p and of the one after it
  uint16_t c0, c1;  // the C bytes of this kind in p's pair and the next
  uint8_t f;
};

// The column, or past the row's end the last one of its kind (Cr at even
// columns, Cb at odd): the last pair stands in for the one after it.
uint16_t WithinRow(int column, int kind, int width) {
  const int lastOfKind = ((width - 1 - kind) & ~1) + kind;
  if (lastOfKind < 0) return 0;  // one pixel: no Cb at all, and none asked for
  return static_cast<uint16_t>(column < lastOfKind ? column : lastOfKind);
}

void PlanColumns(ResampleColumn* columns, int width, int newWidth) {
  const uint32_t step = uint32_t(width) * 256 / newWidth;
  for (int x = 0; x < newWidth; ++x) {
    const uint32_t at = x * step;
    const int p = static_cast<int>(at >> 8), kind = x & 1, pair = p & ~1;
    const int next = p + 1 < width ? p + 1 : width - 1;
    columns[x] = {static_cast<uint16_t>(2 * p), static_cast<uint16_t>(2 * next),
                  static_cast<uint16_t>(2 * WithinRow(pair + kind, kind, width) + 1),
                  static_cast<uint16_t>(2 * WithinRow(pair + 2 + kind, kind, width) + 1),
                  static_cast<uint8_t>(at & 0xFF)};
  }
}

// The two products are taken down each on its own for Y, together for C;
// a shift of a negative sum is the floor.
void ResampleAcross(const uint8_t* in, uint8_t* out, const ResampleColumn* columns, int newWidth) {
  for (int x = 0; x < newWidth; ++x) {
    const ResampleColumn& c = columns[x];
    const int keep = 255 - c.f;
    out[2 * x] = static_cast<uint8_t>((in[c.y0] * keep >> 8) + (in[c.y1] * c.f >> 8));
    const int chroma = int8_t(in[c.c0]) * keep + int8_t(in[c.c1]) * c.f;
    out[2 * x + 1] = static_cast<uint8_t>(chroma >> 8);
  }
}

void BlendRows(const uint8_t* upper, const uint8_t* lower, uint8_t* out, int newWidth, int f) {
  const int keep = 255 - f;
  for (int i = 0; i < 2 * newWidth; i += 2) {
    out[i] = static_cast<uint8_t>((upper[i] * keep + lower[i] * f) >> 8);
    const int chroma = int8_t(upper[i + 1]) * keep + int8_t(lower[i + 1]) * f;
    out[i + 1] = static_cast<uint8_t>(chroma >> 8);
  }
}

// The source rows in order, each read at most once; a row past the last
// is the last again, so that the work image's rows after its height (a
// JPEG's) are never taken.
struct SourceRows {
  EditPass& pass;
  uint8_t* row;
  int height;
  int next = 0;  // the row the next read gives

  // Makes `row` hold source row r, r at or after the next.
  void ReadUpTo(State& s, int r) {
    if (r >= height) r = height - 1;
    if (r < next) return;
    if (r > next) SeekEditRow(s, pass, static_cast<uint32_t>(r));
    ReadEditRow(s, pass, row);
    next = r + 1;
  }
};

}  // namespace

void DrawSizePanel(State& s, uint16_t imageWidth, uint16_t imageHeight, uint16_t newWidth,
                   uint16_t newHeight) {
  for (const Box& b : kPanelFrames) Outline(s, b.x, b.y, b.width, b.height, kInkColour);
  for (const Box& g : kTitleGaps) HLine(s, g.x, g.y, g.width, kBackgroundColour);
  RaisedButton(s, kOkButton.x, kOkButton.y, kOkButton.width, kOkButton.height);
  RaisedButton(s, kCancelButton.x, kCancelButton.y, kCancelButton.width, kCancelButton.height);
  DrawTextList(s, MakeTextList(kPanelTexts));
  DrawNumber(s, kCurrentNumberX, kCurrentWidthY, imageWidth);
  DrawNumber(s, kCurrentNumberX, kCurrentHeightY, imageHeight);
  DrawNumber(s, kWidthField.numberX, kWidthField.numberY, newWidth);
  DrawNumber(s, kHeightField.numberX, kHeightField.numberY, newHeight);
}

void Reduction(State& s) {
  ReductionDialog d{{s.image.width, s.image.height}};
  OpenDialog(s, kReductionPlace);
  DrawReduction(s, d);
  RunDialog(s, d, kReductionHits);
  if (d.size.ok && d.size.newWidth != 0 && d.size.newHeight != 0)
    ResamplePicture(s, d.size.newWidth, d.size.newHeight);
  CloseDialog(s);
}

void ResamplePicture(State& s, uint16_t width, uint16_t height) {
  const WorkImage& w = s.image;
  if (width == 0 || height == 0 || width > w.width || height > w.height) return;
  ResampleColumn columns[kMaxImageWidth];
  PlanColumns(columns, w.width, width);
  const uint32_t step = uint32_t(w.height) * 256 / height;
  uint8_t* upper = s.editRows[1];
  uint8_t* lower = s.editRows[2];
  uint8_t* const out = s.editRows[3];
  const bool done = RunEditPass(s, EditResult{width, height, height}, [&](EditPass& pass) {
    SourceRows source{pass, s.editRows[0], w.height};
    int lowerRow = -1;  // the source row `lower` holds across
    for (int j = 0; j < height; ++j) {
      const uint32_t at = j * step;
      const int r = static_cast<int>(at >> 8);
      if (r == lowerRow) {
        uint8_t* const was = upper;
        upper = lower;
        lower = was;
      } else {
        source.ReadUpTo(s, r);
        ResampleAcross(source.row, upper, columns, width);
      }
      source.ReadUpTo(s, r + 1);
      ResampleAcross(source.row, lower, columns, width);
      lowerRow = r + 1;
      BlendRows(upper, lower, out, width, static_cast<int>(at & 0xFF));
      WriteEditRow(s, pass, out);
      CountEditRow(s, pass);
    }
  });
  if (done) ViewFromCorner(s);
}

// ---- Canvas Size --------------------------------------------------------------

namespace {

constexpr DialogPlace kCanvasPlace{100, 60, 280, 202};
static_assert(FitsScreen(kCanvasPlace));

constexpr TextItem kCanvasTitle[] = {{100, 6, 0, "Canvas Size"}};

// The anchor grid: nine cells of 20 x 20 from its corner.
constexpr int kGridX = 200;
constexpr int kGridY = 120;
constexpr int kCell = 20;
constexpr int kGridSide = 3 * kCell;
constexpr int kChosenColour = 10;
static_assert(kGridX + kGridSide + 1 <= kCanvasPlace.width &&
              kGridY + kGridSide + 1 <= kCanvasPlace.height);

struct CanvasDialog {
  SizeDialog size;
  Anchor anchor = kMiddleAnchor;
};

void DrawGrid(State& s, Anchor anchor) {
  Fill(s, kGridX, kGridY, kGridSide, kGridSide, kBackgroundColour);
  Outline(s, kGridX, kGridY, kGridSide + 1, kGridSide + 1, kInkColour);
  for (int k = 1; k < 3; ++k) {
    HLine(s, kGridX, kGridY + k * kCell, kGridSide, kInkColour);
    VLine(s, kGridX + k * kCell, kGridY, kGridSide, kInkColour);
  }
  Fill(s, kGridX + 1 + kCell * anchor.horizontal, kGridY + 1 + kCell * anchor.vertical, kCell - 1,
       kCell - 1, kChosenColour);
}

void DrawCanvas(State& s, CanvasDialog& d) {
  DrawSizePanel(s, s.image.width, s.image.height, d.size.newWidth, d.size.newHeight);
  DrawTextList(s, MakeTextList(kCanvasTitle));
  DrawGrid(s, d.anchor);
}

// The field keeps the digits as typed; whatever they give is the size.
DialogStep TypeCanvasWidth(State& s, CanvasDialog& d, Point) {
  d.size.newWidth = NumericEntry(s, kWidthField.entryX, kWidthField.entryY);
  return DialogStep::kGoesOn;
}

DialogStep TypeCanvasHeight(State& s, CanvasDialog& d, Point) {
  d.size.newHeight = NumericEntry(s, kHeightField.entryX, kHeightField.entryY);
  return DialogStep::kGoesOn;
}

DialogStep ChooseCell(State& s, CanvasDialog& d, Point click) {
  d.anchor = {static_cast<uint8_t>((click.y - kGridY) / kCell),
              static_cast<uint8_t>((click.x - kGridX) / kCell)};
  DrawGrid(s, d.anchor);
  return DialogStep::kGoesOn;
}

constexpr DialogHit<CanvasDialog> CellHit(int v, int h) {
  return {static_cast<int16_t>(kGridX + kCell * h), static_cast<int16_t>(kGridY + kCell * v),
          static_cast<int16_t>(kGridX + kCell * (h + 1)),
          static_cast<int16_t>(kGridY + kCell * (v + 1)), ChooseCell};
}

constexpr DialogHit<CanvasDialog> kCanvasHits[] = {
    CloseBoxHit<CanvasDialog>(EndDialog<CanvasDialog>),
    CancelHit<CanvasDialog>(),
    OkHit<CanvasDialog>(),
    BoxHit<CanvasDialog>(kPanelFrames[2], TypeCanvasWidth),
    BoxHit<CanvasDialog>(kPanelFrames[3], TypeCanvasHeight),
    CellHit(0, 0),
    CellHit(0, 1),
    CellHit(0, 2),
    CellHit(1, 0),
    CellHit(1, 1),
    CellHit(1, 2),
    CellHit(2, 0),
    CellHit(2, 1),
    CellHit(2, 2),
    TitleBarHit<CanvasDialog, DrawCanvas>(kCanvasPlace.width),
};
static_assert(HitsInside(kCanvasHits, kCanvasPlace.width, kCanvasPlace.height));

constexpr uint8_t kFillY = 255;
constexpr uint8_t kFillC = 0;

void FillPixels(uint8_t* row, int width) {
  for (int i = 0; i < width; ++i) {
    row[2 * i] = kFillY;
    row[2 * i + 1] = kFillC;
  }
}

// The part of a difference the anchor puts before the picture: none, the
// lower half, or all of it.
int LeadingPart(int difference, uint8_t anchorPart) {
  return anchorPart == 0 ? 0 : (anchorPart == 1 ? difference / 2 : difference);
}

}  // namespace

void CanvasSize(State& s) {
  CanvasDialog d{{s.image.width, s.image.height}};
  OpenDialog(s, kCanvasPlace);
  DrawCanvas(s, d);
  RunDialog(s, d, kCanvasHits);
  if (d.size.ok && d.size.newWidth != 0 && d.size.newHeight != 0)
    ResizeCanvas(s, d.size.newWidth, d.size.newHeight, d.anchor);
  CloseDialog(s);
}

void ResizeCanvas(State& s, uint16_t width, uint16_t height, Anchor anchor) {
  if (width == 0 || height == 0) return;
  if (width > kMaxImageWidth) {
    MessageBox(s, kWidthMessage);
    return;
  }
  const int oldWidth = s.image.width, oldHeight = s.image.height;
  const bool taller = height > oldHeight, wider = width > oldWidth;
  const int skipped = taller ? 0 : LeadingPart(oldHeight - height, anchor.vertical);
  const int added = taller ? LeadingPart(height - oldHeight, anchor.vertical) : 0;
  const int shift = LeadingPart(wider ? width - oldWidth : oldWidth - width, anchor.horizontal);
  const int counted = height - added;
  uint8_t* const blank = s.editRows[0];
  uint8_t* const row = s.editRows[1];
  FillPixels(blank, width);
  if (wider) std::memcpy(row, blank, 2u * width);
  // Wider: each source row goes in at the shift, the margins stay white.
  // Narrower: the row is read whole and written from the shift on.
  uint8_t* const readTo = wider ? row + 2 * shift : row;
  const uint8_t* const writeFrom = wider ? row : row + 2 * shift;
  const bool done = RunEditPass(s, EditResult{width, height, counted}, [&](EditPass& pass) {
    for (int i = 0; i < added; ++i) WriteEditRow(s, pass, blank);
    if (skipped > 0) SeekEditRow(s, pass, static_cast<uint32_t>(skipped));
    int sourceLeft = oldHeight - skipped;
    for (int i = 0; i < counted; ++i) {
      if (sourceLeft > 0) {
        ReadEditRow(s, pass, readTo);
        WriteEditRow(s, pass, writeFrom);
        --sourceLeft;
      } else {
        WriteEditRow(s, pass, blank);
      }
      CountEditRow(s, pass);
    }
  });
  if (done) ViewFromCorner(s);
}

}  // namespace lmr
