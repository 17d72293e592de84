#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/platform.h"
#include "support/deadline_run.h"
#include "support/file_size_limit.h"
#include "support/pipes_and_sockets.h"
#include "support/temp_folder.h"

namespace {

using Files = TempFolder;

std::vector<int> error_numbers() {
  std::vector<int> numbers;
  for (const ErrorRecord& r : error_log()) numbers.push_back(r.number);
  return numbers;
}

std::string running_program() { return std::filesystem::canonical("/proc/self/exe").string(); }

TEST_F(Files, FailedOpensRaiseTheErrorOfTheirCause) {
  write_file("plain.txt", "x");
  std::filesystem::create_directory("folder");
  struct Case {
    const char* name;
    FileMode mode;
    int error;
  } cases[] = {
      {"missing.txt", FILE_INPUT, ERR_FILE_NOT_FOUND},
      {"nofolder\\missing.txt", FILE_INPUT, ERR_PATH_NOT_FOUND},
      {"nofolder/new.txt", FILE_OUTPUT, ERR_PATH_NOT_FOUND},
      {"nofolder/new.txt", FILE_BINARY, ERR_PATH_NOT_FOUND},
      {"plain.txt/inside.txt", FILE_BINARY, ERR_PATH_NOT_FOUND},  // a file where a folder should be
      {"", FILE_INPUT, ERR_FILE_NOT_FOUND},
      {"folder", FILE_OUTPUT, ERR_PERMISSION},
      {"folder", FILE_BINARY, ERR_PERMISSION},
      {"FOLDER", FILE_INPUT, ERR_PERMISSION},
  };
  for (const auto& c : cases) {
    error_log_clear();
    int n = file_number_next();
    file_open(c.name, c.mode, n);
    EXPECT_EQ(error_numbers(), std::vector<int>{c.error}) << c.name << " mode " << c.mode;
    // The number stays unopened: reading from it raises 52 and gives zeros.
    error_log_clear();
    EXPECT_EQ(file_get_i32(n, 1), 0);
    EXPECT_EQ(file_get_string(n, 0, 3), std::string(3, '\0'));
    EXPECT_EQ(file_read_line(n), "");
    EXPECT_TRUE(file_eof(n));
    EXPECT_EQ(error_numbers(), (std::vector<int>{52, 52, 52, 52})) << c.name;
    EXPECT_EQ(file_number_next(), n);
  }
  EXPECT_FALSE(std::filesystem::exists("nofolder"));
}

// Root passes every permission check of the file's mode bits, so refused access is
// provoked only where those checks still apply.
TEST_F(Files, RefusedAccessByModeBits) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores permission bits";
  write_file("locked.txt", "abc");
  chmod("locked.txt", 0);
  file_open("locked.txt", FILE_INPUT, 1);
  EXPECT_EQ(error_last(), ERR_PERMISSION);
  write_file("readonly.bin", "abc");
  chmod("readonly.bin", 0444);
  error_log_clear();
  file_open("readonly.bin", FILE_BINARY, 2);
  EXPECT_EQ(error_last(), 0);
  EXPECT_EQ(file_get_string(2, 1, 3), "abc");
  std::filesystem::create_directory("shut");
  chmod("shut", 0555);
  error_log_clear();
  file_open("shut/new.bin", FILE_BINARY, 3);
  EXPECT_EQ(error_last(), ERR_PERMISSION);
  error_log_clear();
  file_open("shut/new.txt", FILE_OUTPUT, 3);
  EXPECT_EQ(error_last(), ERR_PERMISSION);
}

// A running program cannot be written, for root too: binary mode falls back to reading.
TEST_F(Files, BinaryOpenFallsBackToReadingWhenWritingIsRefused) {
  std::string program = running_program();
  auto size = std::filesystem::file_size(program);
  file_open(program, FILE_BINARY, 1);
  ASSERT_EQ(error_last(), 0);
  EXPECT_EQ(file_get_string(1, 1, 4), "\x7f" "ELF");
  file_put_string(1, "XXXX");
  EXPECT_EQ(error_numbers(), std::vector<int>{ERR_PERMISSION});
  EXPECT_EQ(file_length(1), static_cast<int64_t>(size));
  file_close(1);
  EXPECT_EQ(read_file(program).substr(0, 4), "\x7f" "ELF");
}

TEST_F(Files, BinaryModeCreatesAMissingFileEmpty) {
  file_open("new.bin", FILE_BINARY, 1);
  EXPECT_EQ(error_last(), 0);
  EXPECT_EQ(file_length(1), 0);
  EXPECT_TRUE(file_eof(1));
  file_close(1);
  EXPECT_TRUE(std::filesystem::is_regular_file("new.bin"));
  EXPECT_EQ(std::filesystem::file_size("new.bin"), 0u);
}

TEST_F(Files, OutputModeCutsAnExistingFile) {
  write_file("old.txt", "long old contents");
  file_open("old.txt", FILE_OUTPUT, 1);
  file_put_string(1, "new");
  file_close(1);
  EXPECT_EQ(read_file("old.txt"), "new");
}

TEST_F(Files, BytesPastTheEndReadAsZeroAndThePositionMovesOnByTheBytesRead) {
  write_file("short.bin", "AB");
  file_open("short.bin", FILE_BINARY, 1);
  struct Case {
    int64_t at;         // position asked for, 0 for the current one
    size_t count;
    std::string bytes;  // what the read gives
    int64_t after;      // position afterwards
  } cases[] = {
      {1, 4, std::string("AB\0\0", 4), 3},  // a short read stops the position at the end
      {0, 1, std::string(1, '\0'), 3},        // at the end: zeros, the position stays
      {2, 4, std::string("B\0\0\0", 4), 3},
      {100, 2, std::string(2, '\0'), 100},    // far past the end: nothing read
      {0, 2, std::string(2, '\0'), 100},
      {1, 21, std::string("AB") + std::string(19, '\0'), 3},  // a record cut short
      {1, 2, "AB", 3},
  };
  for (const Case& c : cases) {
    std::string got(c.count, '\xAA');
    file_get(1, c.at, got.data(), got.size());
    EXPECT_EQ(got, c.bytes) << "at " << c.at << " count " << c.count;
    EXPECT_EQ(file_position(1), c.after) << "at " << c.at << " count " << c.count;
  }
  EXPECT_EQ(file_get_i32(1, 1), 0x4241);
  EXPECT_EQ(file_get_i16(1, 2), 0x42);
  EXPECT_EQ(file_get_u8(1), 0);
  EXPECT_EQ(file_get_string(1, 2, 3), std::string("B\0\0", 3));
  EXPECT_EQ(file_position(1), 3);
  // A write after reading past the end follows the last byte, with no gap.
  file_put_string(1, "C");
  EXPECT_EQ(file_length(1), 3);  // reading never lengthens the file
  EXPECT_TRUE(error_log().empty());
  file_close(1);
  EXPECT_EQ(read_file("short.bin"), "ABC");
}

// Pieces take the bytes a single block would: across more pieces than the host takes in one
// call, pieces of no bytes, a read that stops inside a piece at the end of the file, bytes
// past the end as 0, and the position moved on by the bytes really read.
TEST_F(Files, PositionsCountFromOne) {
  file_open("pos.bin", FILE_BINARY, 1);
  EXPECT_EQ(file_position(1), 1);
  file_put_string(1, "HELLO");
  EXPECT_EQ(file_position(1), 6);
  EXPECT_EQ(file_length(1), 5);
  file_seek(1, 2);
  EXPECT_EQ(file_get_u8(1), 'E');
  EXPECT_EQ(file_position(1), 3);
  EXPECT_EQ(file_get_u8(1, 1), 'H');
  EXPECT_EQ(file_position(1), 2);
  EXPECT_EQ(file_get_string(1, 0, 2), "EL");  // position 0: from where it stands
  file_seek(1, 8);
  file_put_string(1, "X");
  EXPECT_EQ(file_length(1), 8);
  file_seek(1, 2);
  file_put_string(1, "a");
  file_close(1);
  EXPECT_EQ(read_file("pos.bin"), std::string("HaLLO\0\0X", 8));
}

TEST_F(Files, NumbersAreWrittenLeastSignificantByteFirst) {
  file_open("n.bin", FILE_BINARY, 1);
  file_put_i32(1, 0x01020304);
  file_put_i32(1, -1);
  int32_t raw = 0x7F000080;
  file_put(1, "\x05\x06", 2);
  file_put_i32(1, raw);
  EXPECT_EQ(file_get_i32(1, 1), 0x01020304);  // readable at once, before any close
  EXPECT_EQ(file_get_i32(1), -1);
  EXPECT_EQ(file_get_i16(1), 0x0605);
  EXPECT_EQ(file_get_i32(1), raw);
  file_close(1);
  EXPECT_EQ(read_file("n.bin"),
            std::string("\x04\x03\x02\x01\xFF\xFF\xFF\xFF\x05\x06\x80\x00\x00\x7F", 14));
}

TEST_F(Files, OutputThenBinaryUnderTheSameNumber) {
  int n = file_number_next();
  file_open("texture.png", FILE_OUTPUT, n);
  file_close(n);
  file_open("texture.png", FILE_BINARY, n);
  file_put_string(n, "PNGDATA");
  EXPECT_EQ(file_get_string(n, 1, 3), "PNG");
  file_close(n);
  EXPECT_EQ(read_file("texture.png"), "PNGDATA");
  EXPECT_TRUE(error_log().empty());
}

TEST_F(Files, NumbersAreTakenLowestFirstAndClosingAnUnopenedOneIsQuiet) {
  EXPECT_EQ(file_number_next(), 1);
  file_open("a", FILE_OUTPUT, 1);
  file_open("b", FILE_OUTPUT, 2);
  EXPECT_EQ(file_number_next(), 3);
  file_close(1);
  EXPECT_EQ(file_number_next(), 1);
  file_close(1);
  file_close(77);
  EXPECT_TRUE(error_log().empty());
}

TEST_F(Files, AnOpenNumberIsNotOpenedAgain) {
  file_open("first", FILE_OUTPUT, 1);
  file_open("second", FILE_OUTPUT, 1);
  EXPECT_EQ(error_last(), ERR_BAD_FILE);
  file_put_string(1, "x");
  file_close(1);
  EXPECT_EQ(read_file("first"), "x");
  EXPECT_FALSE(std::filesystem::exists("second"));
  error_log_clear();
  file_open("third", FILE_OUTPUT, 0);
  EXPECT_EQ(error_last(), ERR_BAD_FILE);
}

TEST_F(Files, ModesRefuseTheWrongDirection) {
  write_file("in.txt", "abc");
  file_open("in.txt", FILE_INPUT, 1);
  file_put_string(1, "x");
  EXPECT_EQ(error_last(), ERR_BAD_FILE);
  file_open("out.txt", FILE_OUTPUT, 2);
  error_log_clear();
  EXPECT_EQ(file_get_u8(2), 0);
  EXPECT_EQ(error_last(), ERR_BAD_FILE);
  files_reset();
  EXPECT_EQ(read_file("in.txt"), "abc");
}

TEST_F(Files, ReadLineEndsRowsAtCrLfAndCrLf) {
  struct Case {
    std::string contents;
    std::vector<std::string> rows;
  } cases[] = {
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"x\r\n", {"x"}},
      {"x\n", {"x"}},
      {"", {}},
      {"\r\n\r\n", {"", ""}},
      {"\n\r", {"", ""}},
      {"\r\r", {"", ""}},
      {std::string(511, 'q') + "\r\nz", {std::string(511, 'q'), "z"}},  // CR LF across a read
      {std::string(2000, 'w') + "\n", {std::string(2000, 'w')}},
      {std::string("n\0l\r\n", 5), {std::string("n\0l", 3)}},
  };
  for (const Case& c : cases) {
    write_file("rows.txt", c.contents);
    file_open("rows.txt", FILE_INPUT, 1);
    std::vector<std::string> rows;
    for (int guard = 0; !file_eof(1) && guard < 10; ++guard) rows.push_back(file_read_line(1));
    file_close(1);
    EXPECT_EQ(rows, c.rows) << c.contents.size();
  }
  EXPECT_TRUE(error_log().empty());
}

TEST_F(Files, PrintWritesTabsToAColumnAndKeepsTheColumn) {
  int n = file_number_next();
  file_open("editor.ini", FILE_OUTPUT, n);
  file_print(n, "Header");
  file_print(n, "SET MAP X RESOLUTION:", false, false);
  print_tab(n, 40);
  file_print(n, "100");
  file_print(n, "SET MAP COLOR RGB32:", false, false);
  print_tab(n, 40);
  file_print(n, number_text_u32(4294967295u));
  file_print(n, "Copy/Insert function setup: (0 or 1):", false, false);
  print_tab(n, 40);
  file_print(n, number_text_f32(0.5f), true, true);
  file_print(n, "abc", true, false);
  print_tab(n, 3);  // already past: nothing
  file_print(n, "|");
  file_close(n);
  std::string expected = "Header\r\n";
  expected += "SET MAP X RESOLUTION:" + std::string(18, ' ') + "100\r\n";
  expected += "SET MAP COLOR RGB32:" + std::string(19, ' ') + " 4294967295\r\n";
  expected += "Copy/Insert function setup: (0 or 1):" + std::string(2, ' ') + " .5 \r\n";
  expected += "abc |\r\n";
  EXPECT_EQ(read_file("editor.ini"), expected);

  // Read back the way the settings reader does: column 40 on, trimmed, as a number.
  file_open("editor.ini", FILE_INPUT, n);
  std::vector<double> values;
  while (!file_eof(n)) values.push_back(text_to_number(string_trim(string_mid(file_read_line(n), 40))));
  file_close(n);
  EXPECT_EQ(values, (std::vector<double>{0, 100, 4294967295.0, 0.5, 0}));
  EXPECT_TRUE(error_log().empty());
}

TEST_F(Files, UnclosedWritesReachTheDiskOnReset) {
  file_open("pending.txt", FILE_OUTPUT, 3);
  file_print(3, "kept");
  files_reset();
  EXPECT_EQ(read_file("pending.txt"), "kept\r\n");
  EXPECT_EQ(file_number_next(), 1);
}

TEST_F(Files, LargeWritesArriveWhole) {
  std::string block(100000, 'z');
  file_open("big.bin", FILE_BINARY, 1);
  for (int i = 0; i < 5; ++i) file_put_string(1, block);
  file_put_i32(1, 7);
  EXPECT_EQ(file_length(1), 500004);
  EXPECT_EQ(file_get_i32(1, 500001), 7);
  file_close(1);
  EXPECT_EQ(std::filesystem::file_size("big.bin"), 500004u);
}

// Small writes are gathered and large ones go out as they stand: either way every byte
// lands where the position says, mixed with seeks and reads back, as a plain model of the
// file says it must.
TEST_F(Files, WritesOfEverySizeLandWhereThePositionSays) {
  struct Step {
    int64_t seek;  // 0: write on from where the file stands
    size_t size;
    bool read_back;
  };
  const Step steps[] = {{0, 3, false},      {0, 70000, false}, {0, 5, true},
                        {2, 65536, false},  {0, 1, false},     {100, 65535, true},
                        {65000, 200000, false}, {0, 7, false}, {1, 2, true}};
  std::string model;
  int64_t at = 0;
  file_open("mixed.bin", FILE_BINARY, 1);
  char fill = 'a';
  for (const Step& s : steps) {
    if (s.seek > 0) {
      file_seek(1, s.seek);
      at = s.seek - 1;
    }
    const std::string bytes(s.size, fill++);
    file_put_string(1, bytes);
    if (model.size() < static_cast<size_t>(at) + s.size)
      model.resize(static_cast<size_t>(at) + s.size);
    model.replace(static_cast<size_t>(at), s.size, bytes);
    at += static_cast<int64_t>(s.size);
    EXPECT_EQ(file_position(1), at + 1);
    if (s.read_back) {
      EXPECT_EQ(file_get_string(1, 1, model.size()), model);
    }
    file_seek(1, at + 1);
  }
  file_close(1);
  EXPECT_EQ(read_file("mixed.bin"), model);
  EXPECT_TRUE(error_log().empty());
}

// A disk that takes no more bytes (the file size limit stands in for it): a large write is
// refused at once, a small one at the close, one report for each failure.
TEST_F(Files, WritesTheDiskRefusesAreReported) {
  const FileSizeLimit limit = LimitFileSize(0);
  file_open("full.bin", FILE_BINARY, 1);
  file_put_string(1, std::string(100000, 'x'));
  EXPECT_EQ(error_numbers(), std::vector<int>{ERR_PATH_ACCESS});
  error_log_clear();
  file_put_string(1, "small");
  EXPECT_TRUE(error_log().empty());
  file_close(1);
  EXPECT_EQ(error_numbers(), std::vector<int>{ERR_PATH_ACCESS});
  // Small bytes gathered, then a large block: both fail, one report.
  error_log_clear();
  file_open("full.bin", FILE_BINARY, 1);
  file_put_string(1, "small");
  file_put_string(1, std::string(100000, 'x'));
  EXPECT_EQ(error_numbers(), std::vector<int>{ERR_PATH_ACCESS});
  file_close(1);
  EXPECT_EQ(error_numbers(), std::vector<int>{ERR_PATH_ACCESS});
  EndFileSizeLimit(limit);
}

// What holds no bytes of its own is refused in every mode with one report, and no open
// waits for another program: a pipe that nobody writes or reads (found in any letter case,
// or through a link), a socket, a device. The number stays unopened.
TEST_F(Files, OpensRefuseWhatIsNotARegularFileWithoutWaiting) {
  ASSERT_TRUE(MakePipe("pipe"));
  ASSERT_TRUE(MakeSocket("socket"));
  std::filesystem::create_symlink("pipe", "to_pipe");
  const DeadlineRun run = RunWithDeadline([] {
    std::string why;
    for (const char* name : {"pipe", "PIPE", "to_pipe", "socket", "/dev/null"})
      for (FileMode mode : {FILE_INPUT, FILE_BINARY, FILE_OUTPUT}) {
        error_log_clear();
        const int n = file_number_next();
        file_open(name, mode, n);
        if (error_numbers() != std::vector<int>{ERR_PATH_ACCESS})
          why += std::string(name) + " mode " + std::to_string(mode) + ": not one 75; ";
        if (file_number_next() != n) why += std::string(name) + " left open; ";
      }
    return why;
  });
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.said, "");
  EXPECT_EQ(std::filesystem::status("pipe").type(), std::filesystem::file_type::fifo);
}

// A link to a regular file opens as the file; input mode never makes a missing file.
TEST_F(Files, InputModeReadsThroughALinkAndMakesNothing) {
  write_file("real.bin", "abc");
  std::filesystem::create_symlink("real.bin", "link.bin");
  std::filesystem::create_symlink("nowhere.bin", "dangling.bin");
  file_open("link.bin", FILE_INPUT, 1);
  EXPECT_EQ(file_get_string(1, 1, 3), "abc");
  EXPECT_TRUE(error_log().empty());
  for (const char* name : {"missing.bin", "dangling.bin"}) {
    error_log_clear();
    file_open(name, FILE_INPUT, 2);
    EXPECT_EQ(error_numbers(), std::vector<int>{ERR_FILE_NOT_FOUND}) << name;
  }
  EXPECT_FALSE(std::filesystem::exists("missing.bin"));
  EXPECT_FALSE(std::filesystem::exists("nowhere.bin"));
}

// The print column follows text of any length in a text file; in a binary file it follows
// only what is printed, never the raw bytes put in between.
TEST_F(Files, PrintColumnAfterLargeTextAndInBinaryFiles) {
  file_open("wide.txt", FILE_OUTPUT, 1);
  file_print(1, std::string(70000, '-') + "\r\nab", false, false);
  print_tab(1, 6);
  file_print(1, "|", false, false);
  file_close(1);
  EXPECT_EQ(read_file("wide.txt"), std::string(70000, '-') + "\r\nab   |");

  file_open("mixed.bin", FILE_BINARY, 1);
  file_print(1, "ab", false, false);
  file_put_string(1, std::string(70000, 'x') + "\r\n");
  file_put_i32(1, 0x0A0D0A0D);
  print_tab(1, 6);
  file_print(1, "|", false, false);
  file_close(1);
  EXPECT_EQ(read_file("mixed.bin"),
            "ab" + std::string(70000, 'x') + "\r\n\r\n\r\n" + "   |");
  EXPECT_TRUE(error_log().empty());
}

TEST_F(Files, ImpossibleStringLengthEndsTheProgram) {
  write_file("x.bin", "x");
  file_open("x.bin", FILE_BINARY, 1);
  try {
    file_get_string(1, 1, SIZE_MAX);
    FAIL() << "did not end";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(error_log().back().text, "Out of memory");
  }
}

TEST_F(Files, SeekBeforeTheFirstByteIsRefused) {
  file_open("s.bin", FILE_BINARY, 1);
  file_put_string(1, "abc");
  file_seek(1, 0);
  EXPECT_EQ(error_last(), ERR_BAD_FILE);
  EXPECT_EQ(file_position(1), 4);
}

}  // namespace
