// Measures what a person at the keyboard feels, on the built program on a real
// pseudo-terminal, and prints one line per figure with its target. Usage:
//   vellicor_bench PROGRAM ARCHIVER [FIGURE...]
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bank_bench.h"
#include "bench/pty_session.h"

namespace vellicor::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The inputs that every figure shares. Main fills it once, with absolute paths, because the
// sessions and commands run in folders of their own, where a relative program path would no longer
// lead to the program.
struct Paths {
  std::string program;
  std::string archiver;
  fs::path scratch;
};

// The conversion to a floating-point duration keeps the fraction, so 1,500,000 ns gives 1.5 rather
// than 1.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes its argument by value, so the sort leaves the caller's samples in the order they were
// taken. There must be at least one value. An odd count gives the middle value and an even one the
// mean of the two in the middle: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The arguments go to snprintf as they are, so each must match its conversion in the format
// exactly, and a std::string has to be passed through c_str(). The temporary from Verdict lives
// until the whole call is over, which keeps that pointer valid. Text beyond 511 characters is cut
// off.
std::string Format(const char* format, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

std::string Verdict(bool met) { return met ? "met" : "MISSED"; }

// A fresh folder holding the archiver under its stored name.
fs::path QuizFolder(const Paths& paths, const std::string& name) {
  fs::path dir = paths.scratch / name;
  // A folder that exists already is accepted and keeps its other files. Each figure therefore asks
  // for a name of its own, as question files left by another one would change the first screen
  // that the program shows.
  fs::create_directories(dir);
  fs::copy_file(paths.archiver, dir / "quorbelt.dat", fs::copy_options::overwrite_existing);
  // Sets mode 0755 whatever the mode of the source, since the copy would otherwise carry over the
  // permissions of the file named on the command line.
  fs::permissions(dir / "quorbelt.dat", fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
  return dir;
}

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Processor time that the process has used, in clock ticks (user and system).
long CpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The second field is the command name in parentheses, which may itself hold spaces and
  // parentheses. Splitting starts after the last ')' and the space behind it, so that such a name
  // can't shift the fields.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> field;
  for (std::string f; fields >> f;) field.push_back(f);
  // After the name come the fields from the third on: utime is the 14th, stime the 15th.
  if (field.size() < 13) throw std::runtime_error("cannot read /proc stat");
  // Index 0 is the state, the third field of the line, so the 14th field is at 14 - 3 = 11 and the
  // 15th at 12.
  return std::stol(field[11]) + std::stol(field[12]);
}

// The peak resident set of the process so far, in KiB.
long PeakResidentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // The six characters of the label are cut off; stol then skips the blanks before the number
    // and stops at the unit behind it.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  throw std::runtime_error("cannot read VmHWM");
}

// How often the process has been switched out: a process that waits without spinning is
// not woken at all.
long ContextSwitches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  long switches = 0;
  for (std::string line; std::getline(in, line);) {
    // Both kinds are added up. The test is for the start of the line, so the nonvoluntary line,
    // which contains the other label further in, is still counted once.
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
        line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      switches += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return switches;
}

// Runs a command in a folder with its output discarded; its wall-clock time.
double TimedCommand(const std::vector<std::string>& argv, const fs::path& dir) {
  // The time covers fork, exec, the run itself and the wait for its end, which is what starting
  // the program in a session costs as well.
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child leaves only through exec or _exit. A plain exit would flush its copy of the parent's
  // unwritten stdio output a second time. The codes 126 and 127 follow the shell's convention, and
  // the parent treats them like any other failure.
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // execvp wants pointers to non-const characters but doesn't write through them. The strings
    // belong to argv, which lives on in the child's copy of memory until exec replaces it.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Taken before the status is looked at, so the check is not part of the time. A command that
  // failed or was killed by a signal throws, as its time would say nothing about the work.
  const double ms = Ms(Clock::now() - start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(argv[0] + " failed");
  }
  return ms;
}

// Ends a session through Esc and the exit question, as a person leaves it.
void Leave(PtySession& session) {
  session.Type("\x1b");
  session.Expect("do you realy want to exit the program Y or N");
  session.Type("y");
  if (session.WaitForExit(std::chrono::seconds(10)) != 0) {
    throw std::runtime_error("the program did not end with status 0");
  }
}

// The line that tells that the main menu is up. The figures that wait for it put a question file
// in the folder first; in a folder without one, the sessions here expect the question for a file
// name instead.
constexpr std::string_view kMainMenu = " press the number of your choice";

std::string IdleTicks(const Paths& paths) {
  const fs::path dir = QuizFolder(paths, "idle");
  WriteFile(dir / "QUIZ.TTF", "t>Quiz\r\nb>Bench\r\n");
  PtySession session(paths.program, dir.string());
  session.Expect(kMainMenu);
  // The baselines are read only once the menu is on the screen, so the work of starting up is not
  // charged to the idle time. The same holds for the second pair, read after the editor's prompt
  // has appeared.
  const long at_menu = CpuTicks(session.pid());
  const long switches_at_menu = ContextSwitches(session.pid());
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const long menu_ticks = CpuTicks(session.pid()) - at_menu;
  const long menu_wakeups = ContextSwitches(session.pid()) - switches_at_menu;

  // The line editor waits too: the list of saved files asks for a number.
  session.Type("2");
  session.Expect(" 2 =  add to an existing question and answer file");
  session.Type("1");
  session.Expect(" Please enter the number of the saved question and answer file to");
  const long at_editor = CpuTicks(session.pid());
  const long switches_at_editor = ContextSwitches(session.pid());
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const long editor_ticks = CpuTicks(session.pid()) - at_editor;
  const long editor_wakeups = ContextSwitches(session.pid()) - switches_at_editor;
  session.Type("\x03");  // a break ends the run from the line editor
  session.Expect("Hit any key to return to system");
  session.Type(" ");
  session.WaitForExit(std::chrono::seconds(10));

  // Only the processor ticks decide the verdict. The context switches are printed beside them
  // because a program that wakes up briefly and often can still show 0 ticks.
  return Format(
      "idle, 5 s at a key prompt and 5 s in the line editor: %ld and %ld ticks of processor "
      "time (target 0): %s; woken %ld and %ld times",
      menu_ticks, editor_ticks, Verdict(menu_ticks == 0 && editor_ticks == 0).c_str(), menu_wakeups,
      editor_wakeups);
}

std::string BytesPerCharacter(const Paths& paths) {
  const fs::path dir = QuizFolder(paths, "typing");
  PtySession session(paths.program, dir.string());
  session.Expect(" no more than 8 letters please");
  session.Type("BENCH\r");
  session.Expect(" Enter the title for the trivia file no more than 78 characters please");

  std::string line;
  while (line.size() < 78) line += "Which city is the capital of Australia, and why not Sydney? ";
  // The sentence has 60 characters, so the loop appends it twice, and the 120 characters are cut
  // to the 78 that the title field takes.
  line.resize(78);
  // Read after the prompt has been seen, so that drawing the screen is not counted as typing.
  const std::size_t before = session.bytes_received();
  for (std::size_t i = 0; i < line.size(); ++i) {
    session.Type(line.substr(i, 1));
    const std::string typed = line.substr(0, i + 1);
    // Each character must be on the screen before the next is typed; keys sent in a burst could be
    // echoed together and hide the cost of a single one. Column 1 is that of an empty line, so
    // after the first character (i = 0) the cursor has to be in column 2, and after the 78th in
    // column 79.
    const bool echoed = session.WaitUntil(
        [&] {
          return session.Row(10).rfind(typed, 0) == 0 &&
                 session.CursorColumn() == static_cast<int>(i) + 2;
        },
        std::chrono::seconds(5));
    if (!echoed) throw std::runtime_error("character " + std::to_string(i + 1) + " not echoed");
  }
  // The condition above may hold while bytes of the last echo are still on their way. They belong
  // to the count, so the output is left to come to rest first.
  session.Settle(milliseconds(200));
  const double per_char =
      static_cast<double>(session.bytes_received() - before) / static_cast<double>(line.size());
  session.Type("\x03");
  session.Expect("Hit any key to return to system");
  session.Type(" ");
  session.WaitForExit(std::chrono::seconds(10));

  // With 78 characters the target leaves room for three extra bytes: 81 / 78 is 1.04 and passes,
  // 82 / 78 is 1.051 and misses.
  return Format(
      "typing, bytes sent to the terminal per character over a 78-character line of words: "
      "%.2f (target at most 1.05): %s",
      per_char, Verdict(per_char <= 1.05).c_str());
}

// The round trips of one round: `keys` keys typed into the line editor of a fresh program and
// into a fresh raw-mode cat, in turns; the median of each, in microseconds.
struct RoundTrips {
  double program_us;
  double cat_us;
};

// Both processes live through the whole round, and each key goes first to one and then to the
// other. The program has to be brought to the title prompt beforehand, since that is the line
// editor being measured.
RoundTrips RoundTripRound(const Paths& paths, const fs::path& dir, int keys) {
  PtySession program(paths.program, dir.string());
  program.Expect(" no more than 8 letters please");
  program.Type("BENCH\r");
  program.Expect(" Enter the title for the trivia file no more than 78 characters please");
  // With the terminal's own echo off, a byte that comes back can only be from cat. The word
  // "ready" is printed after stty has done its work, so no key is typed while the old mode still
  // holds, and exec puts cat in the shell's place.
  PtySession cat({"/bin/sh", "-c", "stty raw -echo && echo ready && exec cat"}, dir.string());
  cat.Expect("ready");

  std::vector<double> program_us, cat_us;
  std::string line;
  for (int key = 0; key < keys; ++key) {
    // Keeps the line short of the 78 characters that the field takes, where a further key would no
    // longer be echoed like the others. Of 300 keys this happens before those with index 70, 140,
    // 210 and 280. It comes before the clock is started, so it is not part of any sample.
    if (line.size() == 70) {
      program.Type("\x1b");  // Esc empties the line
      if (!program.WaitUntil([&] { return program.CursorColumn() == 1; }, std::chrono::seconds(5)))
        throw std::runtime_error("the line was not emptied");
      program.Settle(milliseconds(5));
      line.clear();
    }
    const char typed = static_cast<char>('a' + key % 26);
    line += typed;
    // The sample runs from just before the key is sent until both the cursor and the text of the
    // row are right. Waiting for the cursor alone could end it before the character is seen to be
    // there.
    auto start = Clock::now();
    program.Type(std::string(1, typed));
    const bool echoed = program.WaitUntil(
        [&] {
          return program.CursorColumn() == static_cast<int>(line.size()) + 1 &&
                 program.Row(10).rfind(line, 0) == 0;
        },
        std::chrono::seconds(5));
    if (!echoed) throw std::runtime_error("a key was not echoed");
    program_us.push_back(Ms(Clock::now() - start) * 1000);

    const std::size_t before = cat.bytes_received();
    start = Clock::now();
    cat.Type(std::string(1, typed));
    // Any new byte ends the wait. That is enough here because cat sends back just what it was
    // given, with no cursor movement or drawing around it.
    if (!cat.WaitUntil([&] { return cat.bytes_received() > before; }, std::chrono::seconds(5)))
      throw std::runtime_error("cat did not echo a key");
    cat_us.push_back(Ms(Clock::now() - start) * 1000);
  }
  program.Type("\x03");
  program.Expect("Hit any key to return to system");
  program.Type(" ");
  program.WaitForExit(std::chrono::seconds(10));
  return {Median(program_us), Median(cat_us)};
}

// The time from a key typed to its echo on the screen, in the line editor, against raw-mode
// cat on a terminal of its own, taken in turns so that the machine's load falls on both
// alike. On a loaded machine one process of a pair may be slowed for the whole of its life, so
// the figure is taken over rounds of fresh processes: each side's least disturbed round (its
// lowest median), and the median of the rounds' ratios beside it.
std::string KeystrokeRoundTrip(const Paths& paths) {
  constexpr int kRounds = 7;
  constexpr int kKeys = 300;
  const fs::path dir = QuizFolder(paths, "round-trip");
  std::vector<double> program_us, cat_us, ratios;
  for (int round = 0; round < kRounds; ++round) {
    const RoundTrips trips = RoundTripRound(paths, dir, kKeys);
    program_us.push_back(trips.program_us);
    cat_us.push_back(trips.cat_us);
    // Both medians come from the same round, while the two minima below may come from different
    // ones. Two rounds of 66 against 55 us and 60 against 60 us have the ratios 1.20 and 1.00, but
    // the best values give 60 / 55 = 1.09. Only the latter kind is held against the target.
    ratios.push_back(trips.program_us / trips.cat_us);
  }
  const double program_best = *std::min_element(program_us.begin(), program_us.end());
  const double cat_best = *std::min_element(cat_us.begin(), cat_us.end());
  const double ratio = program_best / cat_best;
  return Format(
      "keystroke round trip in the line editor, key to echo, best of %d rounds of %d keys "
      "(median of each): %.1f us, raw-mode cat %.1f us, ratio %.2f (target at most 1.10): %s; "
      "median of the rounds' ratios %.2f",
      kRounds, kKeys, program_best, cat_best, ratio, Verdict(ratio <= 1.10).c_str(),
      Median(ratios));
}

// One run from the start to the main menu, left through Esc: the time it took to get there
// and the peak resident memory there, in KiB.
struct MenuRun {
  double ms;
  long peak_kib;
};

MenuRun RunToMainMenu(const Paths& paths, const fs::path& dir) {
  // Started before the session is created, so launching the process is part of the start-up time,
  // as it is for the ls it is compared with.
  const auto start = Clock::now();
  PtySession session(paths.program, dir.string());
  if (!session.WaitUntil([&] { return session.Shows(kMainMenu); }, std::chrono::seconds(30))) {
    throw std::runtime_error("no main menu");
  }
  const double ms = Ms(Clock::now() - start);
  session.Settle(milliseconds(30));
  // Has to be read while the process is still running, because its memory figures in /proc are
  // gone once it has ended. The pause before it lets the menu finish drawing and is outside the
  // time measured.
  const long peak = PeakResidentKiB(session.pid());
  Leave(session);
  return {ms, peak};
}

// Start-up time and memory at the main menu in a big folder, against ls -f of that folder
// and against a folder of one question file.
std::string BigFolder(const Paths& paths) {
  const fs::path dir = QuizFolder(paths, "big");
  for (int i = 0; i < 110000; ++i) {
    char name[32];
    // One in eleven is a question file, spread through the folder.
    if (i % 11 == 0) {
      std::snprintf(name, sizeof name, "Q%05d.TTF", i / 11);
    } else {
      std::snprintf(name, sizeof name, "other%06d.txt", i);
    }
    // The files are created and closed without content: this figure is about the number of names
    // in the folder, not about reading questions.
    const int fd = open((dir / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create the files");
    close(fd);
  }

  std::vector<double> program_ms, listing_ms, big_peak;
  // Program and listing alternate, so that both meet the same state of the machine. Ten of the
  // eleven rounds are kept, and each median is then the mean of the two middle values.
  for (int run = 0; run < 11; ++run) {
    const MenuRun menu = RunToMainMenu(paths, dir);
    const double listing = TimedCommand({"ls", "-f", dir.string()}, dir);
    // The first round only warms the caches.
    if (run == 0) continue;
    program_ms.push_back(menu.ms);
    listing_ms.push_back(listing);
    big_peak.push_back(static_cast<double>(menu.peak_kib));
  }
  fs::remove_all(dir);

  const fs::path one = QuizFolder(paths, "one-file");
  WriteFile(one / "QUIZ.TTF", "t>Quiz\r\nb>Bench\r\n");
  std::vector<double> one_peak;
  one_peak.reserve(5);
  // No round is dropped here, since only the memory of these runs is used and not their time.
  for (int run = 0; run < 5; ++run) {
    one_peak.push_back(static_cast<double>(RunToMainMenu(paths, one).peak_kib));
  }

  const double ratio = Median(program_ms) / Median(listing_ms);
  const double memory_ratio = Median(big_peak) / Median(one_peak);
  return Format(
             "start-up to the main menu among 10,000 question files and 100,000 others: %.1f "
             "ms, ls -f %.1f ms, ratio %.2f (target at most 1.5): %s",
             Median(program_ms), Median(listing_ms), ratio, Verdict(ratio <= 1.5).c_str()) +
         "\n" +
         Format(
             "memory, peak resident set (VmHWM) at the main menu among 10,000 question files "
             "and 100,000 others: %.0f KiB, in a folder of one question file %.0f KiB, ratio "
             "%.2f (target at most 1.25): %s",
             Median(big_peak), Median(one_peak), memory_ratio,
             Verdict(memory_ratio <= 1.25).c_str());
}

// Walks through a whole session: a new file, one question, review, saving, conversion.
// Returns the peak resident memory in KiB, read at the last prompt.
long WholeSessionPeak(const Paths& paths) {
  const fs::path dir = QuizFolder(paths, "session");
  PtySession session(paths.program, dir.string());
  // Waits for a text on the screen before typing the answer and Enter. Where a stage takes several
  // lines under one prompt, the caller passes the line typed before as the text to wait for, so
  // its echo paces the input. An empty text sends Enter alone, which ends the stage.
  const auto line = [&](std::string_view prompt, std::string_view text) {
    session.Expect(prompt);
    session.Type(text);
    session.Type("\r");
  };
  line(" no more than 8 letters please", "WORLD");
  line(" Enter the title for the trivia file", "World capitals");
  line(" Enter your name no more than 78 characters please", "Quiz club");
  line(" press enter on a blank line to end question", "Which city is the capital");
  line("Which city is the capital", "of Australia?");
  line("of Australia?", "");
  line(" press enter on a blank line to end entering answers", "Sydney");
  line("Sydney", "Canberra");
  line("Canberra", "Melbourne");
  line("Melbourne", "");
  // The second answer typed was Canberra.
  line(" enter the number of the correct answer", "2");
  session.Expect(" is this correct Y or N");
  session.Type("y");
  line(" press enter on a blank line to finish entering comment lines",
       "Sydney and Melbourne are larger,");
  line("Sydney and Melbourne are larger,", "");
  session.Expect(" press any key to continue when you have finished");
  session.Type(" ");
  session.Expect(" if you don't it will be deleted");
  session.Type("y");
  session.Expect(" press the letter of your choice");
  session.Type("c");
  session.Expect(" would you like to delete it now Y or N");
  session.Type("n");
  session.Expect(" press E to exit program or any other key to continue");
  // The last point at which the process is certain to be there, with the conversion behind it and
  // so included in the peak; the key typed next ends it.
  const long peak = PeakResidentKiB(session.pid());
  session.Type("e");
  if (session.WaitForExit(std::chrono::seconds(10)) != 0) {
    throw std::runtime_error("the session did not end with status 0");
  }
  // A status of 0 alone doesn't show that the conversion was made, and without it the peak would
  // be that of a shorter session.
  if (!fs::exists(dir / "WORLD.TRV")) throw std::runtime_error("the session made no game file");
  return peak;
}

// Saving a question of 35 lines, each saved and synced in one write: the time from the key
// that says yes to the next-action menu, over 20 questions saved one after the other.
std::string SaveTime(const Paths& paths) {
  constexpr int kSaves = 20;
  const fs::path dir = QuizFolder(paths, "save");
  PtySession session(paths.program, dir.string());
  const std::string line(78, 'l');
  // Sends the lines without waiting for their echo. Nothing is timed while they are typed, and the
  // next Expect waits until the program has worked through them.
  const auto type_lines = [&](int count, const std::string& text) {
    for (int i = 0; i < count; ++i) session.Type(text + "\r");
  };
  session.Expect(" no more than 8 letters please");
  session.Type("SAVES\r");
  session.Expect(" Enter the title for the trivia file");
  session.Type("Saves\r");
  session.Expect(" Enter your name no more than 78 characters please");
  session.Type("Bench\r");
  std::vector<double> save_ms;
  for (int save = 0; save < kSaves; ++save) {
    // Nine question lines, nine answers and sixteen comment lines end their stages by
    // themselves: 35 lines in the record.
    session.Expect(" press enter on a blank line to end question");
    type_lines(9, line);
    type_lines(9, std::string(40, 'a'));
    // Picks the last of the nine answers. With this number the input for a question is 9 + 9 + 1 +
    // 16 = 35 lines.
    session.Type("9\r");
    session.Expect(" is this correct Y or N");
    session.Type("y");
    type_lines(16, line);
    session.Expect(" press any key to continue when you have finished");
    session.Type(" ");
    session.Expect(" if you don't it will be deleted");
    // The question whether to keep the text is already on the screen, so the time holds the
    // program's reaction to the key and none of the typing before it.
    const auto start = Clock::now();
    session.Type("y");
    if (!session.WaitUntil([&] { return session.Shows(" press the letter of your choice"); },
                           std::chrono::seconds(10))) {
      throw std::runtime_error("no next-action menu after the save");
    }
    save_ms.push_back(Ms(Clock::now() - start));
    session.Settle(milliseconds(30));
    // Asks for another question, which leads back to the prompt at the top of the loop, or ends
    // the program after the last save.
    session.Type(save + 1 < kSaves ? "a" : "e");
  }
  if (session.WaitForExit(std::chrono::seconds(10)) != 0) {
    throw std::runtime_error("the session did not end with status 0");
  }
  const auto size = fs::file_size(dir / "SAVES.TTF");
  const double median = Median(save_ms);
  // The median is held against the target; the slowest save is printed for information and doesn't
  // affect the verdict.
  return Format(
      "save of a question of 35 lines, from the key to the next-action menu: median %.2f ms over "
      "%d saves, slowest %.2f ms (target at most 100 ms): %s; file of %ju bytes",
      median, kSaves, *std::max_element(save_ms.begin(), save_ms.end()),
      Verdict(median <= 100).c_str(), static_cast<std::uintmax_t>(size));
}

std::string SessionMemory(const Paths& paths) {
  const long peak = WholeSessionPeak(paths);
  // 4 MiB are 4096 KiB, and the comparison is strict: a peak of exactly 4096 misses.
  return Format(
      "memory, peak resident set (VmHWM) of a whole session: %ld KiB = %.2f MiB "
      "(target under 4 MiB): %s",
      peak, peak / 1024.0, Verdict(peak < 4096).c_str());
}

// A question file of at least 10 MB of varied questions, always the same.
void WriteBigQuestionFile(const fs::path& path) {
  static const char* const kWords[] = {
      "capital", "river",  "mountain", "ocean",   "king",    "queen",  "planet", "atom",
      "which",   "what",   "how",      "many",    "largest", "oldest", "first",  "city",
      "country", "island", "desert",   "painter", "writer",  "year",   "war",    "empire",
      "bridge",  "tower",  "language", "animal",  "bird",    "fish",   "tree",   "flower",
      "number",  "moon",   "star",     "metal",   "gas",     "bone",   "heart",  "song",
      "film",    "game",   "team",     "cup",     "record",  "speed",  "height", "depth",
      "north",   "south",  "east",     "west",    "the",     "of",     "in",     "is",
      "was",     "has",    "a",        "an",      "and",     "by",     "for",    "from"};
  constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];
  // The fixed seed makes the file the same on each run. All the choices below draw from this one
  // sequence, so adding, removing or reordering a draw, or changing the word list, changes the
  // rest of the file and makes its figures incomparable with earlier ones.
  std::uint32_t seed = 12345;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    // Unsigned arithmetic wraps around by definition, which the generator relies on. The result is
    // taken from the upper bits, as the low bits of such a generator repeat after short periods;
    // it lies between 0 and 32767.
    return (seed >> 16) & 0x7FFF;
  };
  const auto sentence = [&](std::size_t words) {
    std::string s;
    for (std::size_t i = 0; i < words; ++i) {
      if (i > 0) s += ' ';
      s += kWords[next() % kWordCount];
    }
    // Eleven words of up to eight letters can exceed a line, so the sentence is cut, if need be in
    // the middle of a word. At 77 characters the question mark added to a question still fits
    // within 78.
    return s.substr(0, 77);
  };
  std::string text = "t>Ten megabytes of questions\r\nb>Bench\r\n";
  // Whole questions are appended until the size is reached, so the file ends after a complete
  // record and is slightly larger than the limit.
  while (text.size() < 10'000'000) {
    text += "q>" + sentence(6 + next() % 6) + "?\r\n";
    if (next() % 2 == 0) text += sentence(4 + next() % 8) + "\r\n";
    const unsigned answers = 2 + next() % 4;
    for (unsigned k = 1; k <= answers; ++k) {
      text += std::to_string(k) + ">" + sentence(1 + next() % 4) + "\r\n";
    }
    // Drawn from 1 to the number of answers just written, which is 2 to 5, so the number always
    // names an answer that the question has.
    text += "a>" + std::to_string(1 + next() % answers) + "\r\n";
    text += "c>" + (next() % 3 == 0 ? std::string() : sentence(5 + next() % 8)) + "\r\n";
  }
  WriteFile(path, text);
}

// This and the two functions below fit the bank measurements to the signature that the table in
// Main needs. They hand on the scratch folder itself, not a quiz folder, and the archiver takes no
// part.
std::string BankFigures(const Paths& paths) { return BankCommands(paths.program, paths.scratch); }

std::string JsonBankFigures(const Paths& paths) {
  return JsonBankImport(paths.program, paths.scratch);
}

std::string WorkbookBankFigures(const Paths& paths) {
  return WorkbookBankImport(paths.program, paths.scratch);
}

std::string BigConversion(const Paths& paths) {
  const fs::path dir = QuizFolder(paths, "convert");
  WriteBigQuestionFile(dir / "BIG.TTF");
  const fs::path plain = paths.scratch / "plain";
  fs::create_directories(plain);
  // Both sides work on the same bytes, in separate folders, so neither finds the files of the
  // other.
  fs::copy_file(dir / "BIG.TTF", plain / "BIG.TTF");

  std::vector<double> program_ms, plain_ms;
  std::uintmax_t game_size = 0, zip_size = 0;
  for (int run = 0; run < 4; ++run) {
    // Each round has to make the game file anew. In the first round there is none, which remove
    // accepts without an error.
    fs::remove(dir / "BIG.TRV");
    PtySession session(paths.program, dir.string());
    session.Expect(kMainMenu);
    session.Type("2");
    session.Expect(" 2 =  add to an existing question and answer file");
    session.Type("1");
    session.Expect(" Please enter the number of the saved question and answer file to");
    // BIG.TTF is the only question file in the folder, so it is number 1 in the list. The wait
    // that follows looks for the digit at the end of the row, so that its echo falls before the
    // clock starts and Enter alone sets off the measured work.
    session.Type("1");
    session.WaitUntil([&] { return session.Row(3).find('1', 74) != std::string::npos; },
                      std::chrono::seconds(5));
    const auto start = Clock::now();
    session.Type("\r");
    if (!session.WaitUntil([&] { return session.Shows(" would you like to delete it now Y or N"); },
                           std::chrono::seconds(120))) {
      throw std::runtime_error("the conversion did not succeed");
    }
    const double ms = Ms(Clock::now() - start);
    session.Settle(milliseconds(30));
    // Keeps the question file, which the next round converts again and whose size is printed at
    // the end.
    session.Type("n");
    session.Expect(" press E to exit program or any other key to continue");
    session.Type("e");
    session.WaitForExit(std::chrono::seconds(10));
    game_size = fs::file_size(dir / "BIG.TRV");

    fs::remove(plain / "trivia.q&a");
    // Given an existing archive, zip would update it instead of building a new one, and that is
    // different work.
    fs::remove(plain / "BIG.zip");
    const double copy = TimedCommand({"cp", "BIG.TTF", "trivia.q&a"}, plain);
    const double zip = TimedCommand({"zip", "-9", "-q", "BIG.zip", "trivia.q&a"}, plain);
    zip_size = fs::file_size(plain / "BIG.zip");
    // Only the times of the first round are dropped. The sizes are overwritten in each round, and
    // those of the last one are reported.
    if (run == 0) continue;  // warms the caches
    program_ms.push_back(ms);
    plain_ms.push_back(copy + zip);
  }
  const double time_ratio = Median(program_ms) / Median(plain_ms);
  const double size_ratio = static_cast<double>(game_size) / static_cast<double>(zip_size);
  // Five decimals let a small excess in size be seen: 2,000,020 against 2,000,000 bytes is 1.00001
  // and misses the target.
  return Format(
      "conversion of a %.1f MB question file: %.0f ms against cp + zip -9 %.0f ms, time ratio "
      "%.2f (target at most 1.2): %s; archive %ju against %ju bytes, size ratio %.5f (target at "
      "most 1.0): %s",
      fs::file_size(dir / "BIG.TTF") / 1e6, Median(program_ms), Median(plain_ms), time_ratio,
      Verdict(time_ratio <= 1.2).c_str(), game_size, zip_size, size_ratio,
      Verdict(size_ratio <= 1.0).c_str());
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROGRAM ARCHIVER [FIGURE...]\n", argv[0]);
    return 2;
  }
  // Only the figures named, when any are.
  const std::vector<std::string> chosen(argv + 3, argv + argc);
  // An array and not a pointer to a literal, because mkdtemp writes the name it has chosen over
  // the X characters.
  char scratch[] = "/tmp/vellicor-bench.XXXXXX";
  if (mkdtemp(scratch) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const Paths paths{fs::absolute(argv[1]).string(), fs::absolute(argv[2]).string(), scratch};
  using Figure = std::function<std::string(const Paths&)>;
  // The names are what the command line is compared with, exactly and including the blank in two
  // of them, which therefore need quoting in a shell. The figures run in the order of this table,
  // whatever the order of the arguments.
  const std::pair<const char*, Figure> figures[] = {
      {"idle", IdleTicks},
      {"typing", BytesPerCharacter},
      {"round trip", KeystrokeRoundTrip},
      {"big folder", BigFolder},
      {"memory", SessionMemory},
      {"save", SaveTime},
      {"conversion", BigConversion},
      {"bank", BankFigures},
      {"json", JsonBankFigures},
      {"workbook", WorkbookBankFigures},
  };
  int failures = 0;
  for (const auto& [name, figure] : figures) {
    if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), name) == chosen.end()) continue;
    // A figure that throws is reported as not measured, and the remaining ones still run. Only
    // this counts as a failure for the exit status; a missed target shows in the printed line but
    // leaves the status at 0.
    try {
      std::printf("%s\n", figure(paths).c_str());
    } catch (const std::exception& e) {
      std::printf("%s: not measured: %s\n", name, e.what());
      ++failures;
    }
    // Output to a pipe or file is buffered in large blocks, and the figures take long, so each
    // line is pushed out as soon as it is known.
    std::fflush(stdout);
  }
  fs::remove_all(paths.scratch);
  return failures == 0 ? 0 : 1;
}

}  // namespace vellicor::bench

int main(int argc, char** argv) { return vellicor::bench::Main(argc, argv); }
