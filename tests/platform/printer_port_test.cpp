/*
 * Runs the printer port against a scratch file and against names that give no printer: Data
 * latches a byte, Strobe appends the latched one, and Ready tells whether output has anywhere to
 * go.
 */
#include "platform/host/printer_port.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/platform/scratch_files.h"

namespace lmr {
namespace {

using test::ReadFile;
using test::TempPath;

TEST(PrinterPortTest, AppendsEachStrobedByteToTheFile) {
  const std::string path = TempPath("lmr_printer_port.prn");
  std::ofstream(path, std::ios::binary) << "AB";
  {
    PrinterPort port(path.c_str());
    ASSERT_TRUE(port.Ready());
    port.Data('C');
    port.Strobe();
    port.Data(0);
    port.Data('D');  // only the latched byte goes out
    port.Strobe();
    port.Strobe();
  }
  // The 0 was replaced before a strobe, and D went out twice for two strobes.
  EXPECT_EQ(ReadFile(path), "ABCDD");
  std::remove(path.c_str());
}

TEST(PrinterPortTest, WithoutAPrinterThePortIsNeverReady) {
  PrinterPort none(nullptr);
  PrinterPort empty("");
  PrinterPort unwritable("/nonexistent-lmr-dir/job.prn");
  EXPECT_FALSE(none.Ready());
  EXPECT_FALSE(empty.Ready());
  EXPECT_FALSE(unwritable.Ready());
  none.Data(1);
  none.Strobe();  // goes nowhere, and does not crash
}

}  // namespace
}  // namespace lmr
