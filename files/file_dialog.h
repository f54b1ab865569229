// The one modal window through which the user names a picture file.
#pragma once
#include "ui/state.h"

namespace lmr {

enum class FileDialogMode { kOpen, kSave };

// Result: FileChosen in AppFlags and ChosenFileName in the WorkImage.
void RunFileDialog(State& s, FileDialogMode mode, const char* title);

}  // namespace lmr
