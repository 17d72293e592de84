/*
 * Checks loading dynamic libraries by name and finding their functions. zlib.dll resolves,
 * whatever its case, to one handle, and the compress functions looked up through it work when
 * called. A failing load or lookup logs a fixed message and ends the program with code 0.
 * expect_critical_end clears the error log, runs one action, and checks both that ending and the
 * last logged text. Names are not looked up in the working folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "support/temp_folder.h"

namespace {

using CompressBound = unsigned long (*)(unsigned long);
using Compress2 = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long, int);
using Uncompress = int (*)(unsigned char*, unsigned long*, const unsigned char*, unsigned long);

TEST(Library, ZlibByItsOldNameGivesEveryFunctionTheEditorAsksFor) {
  int zlib = library_load("zlib.dll");
  EXPECT_GT(zlib, 0);
  // The same name in capitals returns the same handle instead of loading the library again.
  EXPECT_EQ(library_load("ZLIB.DLL"), zlib);
  for (const char* name : {"zlibVersion", "zlibCompileFlags", "compressBound", "compress", "compress2",
                           "uncompress", "crc32", "adler32", "zError"})
    EXPECT_NE(library_symbol(zlib, name), nullptr) << name;
}

TEST(Library, BoundFunctionsCompressAndRestore) {
  int zlib = library_load("zlib.dll");
  auto bound = reinterpret_cast<CompressBound>(library_symbol(zlib, "compressBound"));
  auto compress2 = reinterpret_cast<Compress2>(library_symbol(zlib, "compress2"));
  auto uncompress = reinterpret_cast<Uncompress>(library_symbol(zlib, "uncompress"));
  std::string data(1000, 'a');
  unsigned long size = bound(data.size());
  ASSERT_GE(size, data.size());
  std::string packed(size, '\0');
  // size goes in as the room in packed and comes back as the number of bytes compress2 wrote.
  ASSERT_EQ(compress2(reinterpret_cast<unsigned char*>(packed.data()), &size,
                      reinterpret_cast<const unsigned char*>(data.data()), data.size(), 9),
            0);
  // 1000 equal bytes pack into fewer than 1000.
  EXPECT_LT(size, data.size());
  std::string restored(data.size(), '\0');
  unsigned long restored_size = restored.size();
  ASSERT_EQ(uncompress(reinterpret_cast<unsigned char*>(restored.data()), &restored_size,
                       reinterpret_cast<const unsigned char*>(packed.data()), size),
            0);
  EXPECT_EQ(restored, data);
}

// action is a plain function pointer, so the lambdas passed in must capture nothing.
void expect_critical_end(void (*action)(), const char* message) {
  error_log_clear();
  try {
    action();
    ADD_FAILURE() << "did not end";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
    ASSERT_FALSE(error_log().empty());
    EXPECT_EQ(error_log().back().text, message);
  }
}

TEST(Library, MissingLibraryIsACriticalError) {
  expect_critical_end([] { library_load("no_such_library_h1x.dll"); },
                      "Cannot find dynamic library file");
  expect_critical_end([] { library_load(""); }, "Cannot find dynamic library file");
}

TEST(Library, MissingFunctionIsACriticalError) {
  expect_critical_end([] { library_symbol(library_load("zlib.dll"), "NoSuchFunction_h1x"); },
                      "Sub/Function does not exist in dynamic library");
  // A handle that library_load did not return here fails the same way as a missing function name.
  expect_critical_end([] { library_symbol(9999, "compress2"); },
                      "Sub/Function does not exist in dynamic library");
}

// A copy of a real library in the program's folder must not be loaded by name.
using LibraryFolder = TempFolder;
TEST_F(LibraryFolder, NamesAreNeverLookedUpInTheCurrentFolder) {
  std::filesystem::path real;
  for (const char* dir : {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib"})
    if (std::filesystem::exists(std::string(dir) + "/libz.so.1")) real = std::string(dir) + "/libz.so.1";
  if (real.empty()) GTEST_SKIP() << "no libz.so.1 to copy";
  std::filesystem::copy_file(real, "planted.so");
  // A real library in the working folder is refused as if missing, whether it is named bare, with
  // ./ or with .\.
  expect_critical_end([] { library_load("planted.so"); }, "Cannot find dynamic library file");
  expect_critical_end([] { library_load("./planted.so"); }, "Cannot find dynamic library file");
  expect_critical_end([] { library_load(".\\planted.so"); }, "Cannot find dynamic library file");
}

}  // namespace
