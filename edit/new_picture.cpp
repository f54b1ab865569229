#include "edit/new_picture.h"

#include "files/work_image.h"
#include "ui/dialog.h"
#include "ui/dialog_kit.h"
#include "ui/draw.h"
#include "ui/numeric.h"
#include "ui/text.h"
#include "view/view.h"

namespace lmr {

namespace {

// These sizes stand when a field is never typed in, so they must agree with the "640" and "480"
// drawn by kNewTexts.
constexpr uint16_t kStartWidth = 640;
constexpr uint16_t kStartHeight = 480;
constexpr uint8_t kBlankY = 255;
constexpr uint8_t kBlankC = 0;

constexpr DialogPlace kNewPlace{100, 60, 224, 164};
static_assert(FitsScreen(kNewPlace));

// In order width, height and resolution; the hit list picks the first two by index, and the third
// takes no clicks.
constexpr Box kOutlines[] = {{110, 30, 50, 20}, {110, 60, 50, 20}, {110, 90, 50, 20}};
constexpr Box kOkButton{20, 124, 80, 20};
constexpr Box kCancelButton{124, 124, 80, 20};

// The resolution is a label only: nothing stores or uses it.
constexpr TextItem kNewTexts[] = {
    {20, 34, 0, "Width"},        {20, 64, 0, "Hight"},        {20, 94, 0, "Resolution"},
    {128, 34, 0, "640  pixels"}, {128, 64, 0, "480  pixels"}, {128, 94, 0, "140  dpi"},
    {50, 130, 0, "OK"},          {144, 130, 0, "Cancel"},     {80, 6, 0, "New File"},
};

// Where each entry's last digit stands: over the last digit of its default
// text, inside its outline.
struct EntryPoint {
  int16_t x, y;
};
constexpr EntryPoint kWidthEntry{144, 34};
constexpr EntryPoint kHeightEntry{144, 64};
static_assert(kWidthEntry.x == kNewTexts[3].x + 8 * 2 && kWidthEntry.y == kNewTexts[3].y);
static_assert(kHeightEntry.x == kNewTexts[4].x + 8 * 2 && kHeightEntry.y == kNewTexts[4].y);
constexpr bool InsideOutline(EntryPoint e, const Box& b) {
  return e.x - 24 > b.x && e.x + 8 < b.x + b.width && e.y > b.y && e.y + 15 < b.y + b.height;
}
static_assert(InsideOutline(kWidthEntry, kOutlines[0]) &&
              InsideOutline(kHeightEntry, kOutlines[1]));

struct NewDialog {
  uint16_t width = kStartWidth;
  uint16_t height = kStartHeight;
  bool ok = false;
};

void DrawNewDialog(State& s) {
  for (const Box& b : kOutlines) Outline(s, b.x, b.y, b.width, b.height, kInkColour);
  RaisedButton(s, kOkButton.x, kOkButton.y, kOkButton.width, kOkButton.height);
  RaisedButton(s, kCancelButton.x, kCancelButton.y, kCancelButton.width, kCancelButton.height);
  DrawTextList(s, MakeTextList(kNewTexts));
}

DialogStep TypeWidth(State& s, NewDialog& d, Point) {
  // Any number is stored as it comes, 0 and too large a width included; they are dealt with after
  // OK.
  d.width = NumericEntry(s, kWidthEntry.x, kWidthEntry.y);
  return DialogStep::kGoesOn;
}

DialogStep TypeHeight(State& s, NewDialog& d, Point) {
  d.height = NumericEntry(s, kHeightEntry.x, kHeightEntry.y);
  return DialogStep::kGoesOn;
}

DialogStep ChooseOk(State&, NewDialog& d, Point) {
  d.ok = true;
  return DialogStep::kEnds;
}

// No title bar entry: the dialog stays where it opens.
constexpr DialogHit<NewDialog> kNewHits[] = {
    CloseBoxHit<NewDialog>(EndDialog<NewDialog>),
    BoxHit<NewDialog>(kCancelButton, EndDialog<NewDialog>),
    BoxHit<NewDialog>(kOkButton, ChooseOk),
    BoxHit<NewDialog>(kOutlines[0], TypeWidth),
    BoxHit<NewDialog>(kOutlines[1], TypeHeight),
};
static_assert(HitsInside(kNewHits, kNewPlace.width, kNewPlace.height));

// The rows through the image writer.
Refusal WriteBlankRows(State& s, uint16_t width, uint16_t height) {
  NewImage image;
  const Refusal begun = BeginNewImage(s, image, width, height, kWorkImageFile);
  if (Refused(begun)) return begun;
  uint8_t* const row = s.rowBuffer;
  for (int x = 0; x < width; ++x) {
    row[2 * x] = kBlankY;
    row[2 * x + 1] = kBlankC;
  }
  ProgressBar bar = StartProgress(height / 16);
  for (int left = height; left > 0; --left) {
    WriteImageRow(s, image, row);
    ProgressRow(s, bar, left);
  }
  return CommitNewImage(s, image);
}

}  // namespace

bool NewPicture(State& s) {
  NewDialog d;
  OpenDialog(s, kNewPlace);
  DrawNewDialog(s);
  RunDialog(s, d, kNewHits);
  bool made = false;
  if (d.ok && d.width != 0 && d.height != 0) {
    const Refusal refusal = WriteBlankPicture(s, d.width, d.height);
    ShowRefusal(s, refusal);
    // The image writer's refusal cleared the status field; a picture on the
    // screen keeps its zoom label there.
    if (refusal == Refusal::kWorkDriveFull && AnyFlag(s, kPictureLoaded)) DrawStatus(s);
    made = !Refused(refusal);
  }
  CloseDialog(s);
  return made;
}

// The width is judged before the image writer is asked, which would take
// the status field with its refusal.
Refusal WriteBlankPicture(State& s, uint16_t width, uint16_t height) {
  if (width > kMaxImageWidth) return Refusal::kTooWide;
  const Refusal refusal = WriteBlankRows(s, width, height);
  if (Refused(refusal)) return refusal;
  s.image.previousWidth = width;
  s.image.previousHeight = height;
  return Refusal::kNone;
}

}  // namespace lmr
