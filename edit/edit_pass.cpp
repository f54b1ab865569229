#include "edit/edit_pass.h"

#include "view/view.h"

namespace lmr {

namespace {

bool Begin(State& s, EditPass& pass, uint16_t width, uint16_t height, int barRows,
           int counterStart) {
  pass.bar = StartProgress(barRows / 16);
  pass.counter = counterStart;
  OpenImageRows(s, pass.in, kWorkImageFile, s.image.width);
  const Refusal refusal = BeginNewImage(s, pass.out, width, height, kPreviousImageFile);
  if (!Refused(refusal)) return true;
  ShowRefusal(s, refusal);
  CloseImageRows(s, pass.in);
  DrawStatus(s);  // the refusal took the bar and the zoom label with it
  return false;
}

}  // namespace

bool BeginEditPass(State& s, EditPass& pass, int counterStart) {
  const WorkImage& w = s.image;
  return Begin(s, pass, w.width, w.height, w.height, counterStart);
}

bool BeginEditPass(State& s, EditPass& pass, const EditResult& result) {
  return Begin(s, pass, result.width, result.height, result.countedRows, result.countedRows);
}

bool EndEditPass(State& s, EditPass& pass) {
  CloseImageRows(s, pass.in);
  const Refusal refusal = CommitNewImage(s, pass.out);
  if (!Refused(refusal)) {
    SetFlags(s, kSwapPending);
    return true;
  }
  ShowRefusal(s, refusal);
  DrawStatus(s);
  return false;
}

// The work image holds the rows its record names; should it not, the
// buffer keeps what it held and the result is still a whole picture.
void ReadEditRow(State& s, EditPass& pass, uint8_t* row) { ReadImageRow(s, pass.in, row); }

void SeekEditRow(State& s, EditPass& pass, uint32_t row) { SeekImageRow(s, pass.in, row); }

void WriteEditRow(State& s, EditPass& pass, const uint8_t* row) { WriteImageRow(s, pass.out, row); }

void CountEditRow(State& s, EditPass& pass) {
  ProgressRow(s, pass.bar, pass.counter);
  --pass.counter;
}

}  // namespace lmr
