// Pictures from the desktop, named on the command line or dropped on the
// window, made ready on a drive and opened through File > Open as if the
// user had chosen them. docs/design.md gives the rules.
#pragma once
#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/host/host_dos.h"

namespace lmr {

// The clicks and keys that open `dosPath` ("D:\PIC.BMP") as a user would:
// the File menu, Open, the dialog's name field, the name typed, Enter.
Script OpenInput(const std::string& dosPath);
// A click on the main window's close box.
Script CloseBoxInput();

class PictureIntake {
 public:
  // `ownParent`: where the run's own drive, which takes the pictures that
  // had to be converted, is made when first needed.
  PictureIntake(HostDos& dos, std::string ownParent);
  // Deletes the converted pictures that are as they were made, then the
  // run's own drive's directory if that leaves it empty: a picture saved
  // there stays.
  ~PictureIntake();
  PictureIntake(const PictureIntake&) = delete;
  PictureIntake& operator=(const PictureIntake&) = delete;

  struct Brought {
    Script input;          // opens the first picture brought in; none when none was
    std::string problems;  // why a picture could not be brought in, a line each
  };
  // All on one drive: the folder's own (mapped where no drive maps it yet)
  // when every picture lies in one folder and Lumora opens each as it is
  // under the name DOS shows; else each converted by the importer, fitted
  // to 999 wide, into the run's own drive.
  Brought Bring(const std::vector<std::string>& paths);

 private:
  struct Picture {
    std::string path;  // resolved
    std::string dos;   // name on the drive
    std::string kind;  // as zpx tells it
  };
  bool OnFolderDrive(std::vector<Picture>& pictures, int& drive);
  bool OwnDrive(int& drive, std::string& problems);
  void Convert(std::vector<Picture>& pictures, std::string& problems);
  int FolderDrive(const std::string& dir);
  int FreeLetter() const;

  HostDos& dos_;
  std::string ownParent_;
  std::string ownDir_;
  int ownDrive_ = -1;
  struct Made {
    std::string path;
    timespec modified{};
    off_t size = 0;
  };
  std::vector<Made> made_;
};

}  // namespace lmr
