/*
 * Writes question banks of 10,000 and 100,000 questions, runs the program and some comparison
 * commands on them as child processes, and returns a text of times, ratios and verdicts. WriteBank
 * makes the CSV that the other forms are derived from or written beside; MedianMs repeats
 * Measured, which forks, waits and reads the child's resource usage. Each public function works in
 * a folder of its own under the scratch path, where later steps read files that earlier ones left.
 * A missed target is just reported, while a command that ends with another status throws.
 */
#include "bench/bank_bench.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

namespace vellicor::bench {

namespace {

namespace fs = std::filesystem;

// What one child process cost: `ms` is user plus system time, `peak_kib` the largest resident
// memory, which Linux gives in KiB.
struct Run {
  double ms = 0;
  long peak_kib = 0;
};

// 1 s and 250,000 microseconds give 1000 + 250 = 1250 ms.
double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// Runs a command in a folder, its output discarded: the processor time it took (user and
// system, which other load on the machine disturbs less than the clock) and its peak memory.
// It must end with the status `expected`.
Run Measured(const std::vector<std::string>& argv, const fs::path& dir, int expected = 0) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The folder is entered before the exec, so a relative program path with a slash in it is
    // looked up from `dir`. A bare name such as iconv is found on the PATH.
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    // execvp wants an array of pointers closed by a null. They lead into `argv`, which the child
    // keeps until the exec replaces its memory.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when the exec failed. _exit skips the exit handlers and buffered output copied
    // from the parent, and neither 126 nor 127 is a status expected here, so the parent throws.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, where getrusage would mix in the children waited for
  // before it.
  wait4(pid, &status, 0, &usage);
  const double ms = Ms(usage.ru_utime) + Ms(usage.ru_stime);
  // A child ended by a signal has no exit status, so WIFEXITED is asked first.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expected)
    throw std::runtime_error(argv[0] + " ended otherwise than expected");
  return {ms, usage.ru_maxrss};
}

// Of twelve runs the first is dropped; of the eleven left, sorted, index 11 / 2 = 5 is the middle
// one, which a single slow run hardly moves. `peak` is the last run's value, not a median.
double MedianMs(const std::vector<std::string>& argv, const fs::path& dir, long& peak) {
  std::vector<double> times;
  for (int run = 0; run < 12; ++run) {
    const Run measured = Measured(argv, dir);
    peak = measured.peak_kib;
    if (run > 0) times.push_back(measured.ms);  // the first warms the caches
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// A text as a JSON string.
std::string JsonString(const std::string& text) {
  // Escapes quotes, backslashes and line breaks, which is enough here because the bank's texts
  // hold no other control characters. Bytes beyond ASCII pass through as UTF-8.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return out + "\"";
}

// A text as the Open Trivia Database's default encoding gives it: HTML entities.
std::string OpenTdbString(const std::string& text) {
  // One pass over the characters, so that the & of an inserted entity is not escaped again. A line
  // break becomes a JSON escape rather than an entity.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') {
      out += "&quot;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A bank as a spreadsheet saves it: quoted fields where needed, a line break in some
// questions and comments, some characters beyond ASCII; always the same. With `json`, the
// same questions also as a JSON bank for scripts, one object a line; with `opentdb`, as the
// database's answer, the right answer apart from the others.
void WriteBank(const fs::path& path, int questions, const fs::path& json = {},
               const fs::path& opentdb = {}) {
  // The words with a comma, quotes or letters beyond ASCII bring quoting and decoding into play. A
  // new word has to stay within Latin-1, or Transcode throws, and within CP437, or iconv fails and
  // Measured throws.
  static const char* const kWords[] = {
      "capital", "river",  "mountain", "ocean",      "king",   "queen",  "planet", "atom",
      "which",   "what",   "how",      "many",       "café",   "oldest", "first",  "city",
      "country", "island", "desert",   "Straße",     "writer", "year",   "war",    "empire",
      "bridge",  "tower",  "language", "animal",     "bird",   "fish",   "tree",   "flower",
      "number",  "moon",   "star",     "metal, gas", "bone",   "heart",  "song",   "film",
      "game",    "team",   "cup",      "\"record\"", "speed",  "height", "depth",  "25°",
      "north",   "south",  "east",     "west",       "the",    "of",     "in",     "is"};
  constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];
  // The fixed seed gives the same bank on each run. The order of the calls to `next` is part of
  // that: one call more or less changes the rest of the bank. The JSON forms draw nothing, so
  // asking for them leaves the CSV as it was.
  std::uint32_t seed = 4242;
  const auto next = [&] {
    // Unsigned arithmetic wraps at 32 bits, as the generator needs. Bits 16 to 30 are used because
    // the low bits of such a generator repeat after short cycles.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  // Words up to 60 bytes, so that no text passes its limit in characters.
  const auto sentence = [&](std::size_t words) {
    std::string s;
    for (std::size_t i = 0; i < words; ++i) {
      const std::string word = kWords[next() % kWordCount];
      // The first word always fits, so a sentence asked to have a word is never empty. After 55
      // bytes a word of 5 would make 61 with its space, and the sentence ends there.
      if (s.size() + word.size() + 1 > 60) break;
      if (!s.empty()) s += ' ';
      s += word;
    }
    return s;
  };
  const auto field = [](const std::string& text) {
    // A text without a comma, quote or line break stays bare. Otherwise it is wrapped and its
    // quotes doubled, so that "record" becomes """record""".
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
  };
  std::ofstream out(path, std::ios::binary);
  std::ofstream json_out, opentdb_out;
  // A stream that was not opened fails on its first write and ignores the rest. The code below can
  // therefore write to the three alike, and the check at the end asks about the JSON streams just
  // where a path was given.
  if (!json.empty()) json_out.open(json, std::ios::binary);
  if (!opentdb.empty()) opentdb_out.open(opentdb, std::ios::binary);
  out << "question,answer 1,answer 2,answer 3,answer 4,answer 5,correct,comment\r\n";
  json_out << "[\n";
  opentdb_out << "{\"response_code\":0,\"results\":[";
  std::vector<std::string> texts;
  for (int q = 0; q < questions; ++q) {
    std::string question = sentence(6 + next() % 6) + "?";
    // Appended rather than joined with +, which GCC's -O3 takes for an overlapping copy.
    if (next() % 2 == 0) question.append("\n").append(sentence(4 + next() % 8));
    // 2 to 5 answers. `correct` is later drawn from 1 to this number, so it never points at an
    // empty column.
    const unsigned answers = 2 + next() % 4;
    out << field(question);
    json_out << (q > 0 ? ",\n" : "") << "{\"question\": " << JsonString(question)
             << ", \"answers\": [";
    texts.clear();
    // A CSV row has five answer columns, those past `answers` empty, while the JSON forms list
    // just the real answers. `texts` keeps these until the right one is known, as the database's
    // form gives it before the wrong ones.
    for (unsigned k = 1; k <= 5; ++k) {
      const std::string answer = k <= answers ? sentence(1 + next() % 4) : "";
      out << ',' << field(answer);
      if (k <= answers) json_out << (k > 1 ? ", " : "") << JsonString(answer);
      if (k <= answers) texts.push_back(answer);
    }
    const unsigned correct = 1 + next() % answers;
    opentdb_out << (q > 0 ? "," : "")
                << "{\"type\":\"multiple\",\"difficulty\":\"easy\",\"category\":\"General "
                   "Knowledge\",\"question\":"
                << OpenTdbString(question)
                << ",\"correct_answer\":" << OpenTdbString(texts[correct - 1])
                << ",\"incorrect_answers\":[";
    // The comma depends on what has been written and not on `k`: when answer 1 is the right one,
    // the list begins with answer 2.
    bool first_wrong = true;
    for (unsigned k = 1; k <= answers; ++k) {
      if (k == correct) continue;
      opentdb_out << (first_wrong ? "" : ",") << OpenTdbString(texts[k - 1]);
      first_wrong = false;
    }
    opentdb_out << "]}";
    out << ',' << correct << ',';
    json_out << "], \"correct\": " << correct;
    // About a third of the rows have no comment, which is an empty last field in the CSV and a
    // missing key in the JSON bank.
    std::string comment = next() % 3 == 0 ? std::string() : sentence(5 + next() % 8);
    if (!comment.empty() && next() % 4 == 0) comment.append("\n").append(sentence(3));
    out << field(comment) << "\r\n";
    if (!comment.empty()) json_out << ", \"comment\": " << JsonString(comment);
    json_out << "}";
  }
  json_out << "\n]\n";
  opentdb_out << "]}";
  if (!out || (!json.empty() && !json_out) || (!opentdb.empty() && !opentdb_out))
    throw std::runtime_error("cannot write the bank");
}

// The bank in another encoding that a spreadsheet saves: UTF-16 (little-endian, with its
// mark) or Windows-1252, whose bytes are Latin-1's for every character of the bank.
void Transcode(const fs::path& from, const fs::path& to, bool utf16) {
  // A line at a time, so that the bench's own memory, which a command it starts inherits
  // until it runs, stays as small as for the UTF-8 bank.
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  if (utf16) out << "\xFF\xFE";
  std::string line, bytes;
  while (std::getline(in, line)) {
    // getline takes the line break away, and it sets the end of file only when the last line had
    // none. The break is put back just where there was one.
    if (!in.eof()) line += '\n';
    bytes.clear();
    for (std::size_t at = 0; at < line.size();) {
      const auto lead = static_cast<unsigned char>(line[at]);
      char32_t c = lead;
      if (lead >= 0xC0) {
        // The lead byte tells the length and gives the top bits, each further byte six more: é is
        // C3 A9, so 0xC3 & 0x1F = 3 and 3 << 6 | 0x29 = 0xE9. A line break never falls inside a
        // character, so a line of the bank holds whole ones and `at + i` stays within it.
        const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        c = lead & (0x7F >> size);
        for (std::size_t i = 1; i < size; ++i) c = c << 6 | (line[at + i] & 0x3F);
        at += size;
      } else {
        ++at;
      }
      // Up to 0xFF the value fits the one byte written below. For UTF-16 the zero after it is the
      // high byte of the code unit.
      if (c > 0xFF) throw std::runtime_error("a character beyond Latin-1 in the bank");
      bytes += static_cast<char>(c);
      if (utf16) bytes += '\0';
    }
    out << bytes;
  }
  if (!out) throw std::runtime_error("cannot write the bank");
}

// snprintf cuts the text at 767 characters, so a longer report needs a larger buffer or another
// call, as BankCommands makes for each further encoding. The values pass through a C argument
// list, so a std::string has to be given as c_str().
std::string Format(const char* format, auto... values) {
  char line[768];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

}  // namespace

// Sets import and check against iconv on the same bank, then imports that bank again from two
// other encodings. The time targets are ratios, so they depend less on the speed of the machine.
std::string BankCommands(const std::string& program, const fs::path& scratch) {
  const fs::path dir = scratch / "bank";
  fs::create_directories(dir);
  long peak_import[2] = {}, peak_check[2] = {}, ignored = 0;
  double import_ms = 0, check_ms = 0, iconv_ms = 0;
  const int sizes[2] = {10'000, 100'000};
  for (int i = 0; i < 2; ++i) {
    const std::string bank = "bank" + std::to_string(sizes[i]) + ".csv";
    WriteBank(dir / bank, sizes[i]);
    const std::vector<std::string> import = {program,    "import", bank,      "--title", "Bench",
                                             "--author", "Bench",  "--force", "bank"};
    const std::vector<std::string> check = {program, "check", "BANK.TTF"};
    // The import comes first because it leaves BANK.TTF, which the check reads. After the loop
    // that file is the one of 100,000 questions, as the size comparison and the report need.
    const double imported = MedianMs(import, dir, peak_import[i]);
    const double checked = MedianMs(check, dir, peak_check[i]);
    // Times are kept for the larger bank; the smaller one serves for its peak memory.
    if (i == 1) {
      import_ms = imported;
      check_ms = checked;
      // Into a file, as the import writes one.
      iconv_ms =
          MedianMs({"iconv", "-f", "UTF-8", "-t", "CP437", "-o", "iconv.out", bank}, dir, ignored);
    }
  }
  const double import_ratio = import_ms / iconv_ms;
  const double check_ratio = check_ms / iconv_ms;
  const double import_memory = static_cast<double>(peak_import[1]) / peak_import[0];
  const double check_memory = static_cast<double>(peak_check[1]) / peak_check[0];
  const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  // Within a tenth either way: 1 / 1.1 is about 0.909, so 0.95 is met while 0.90 and 1.15 are
  // missed.
  const auto flat = [](double ratio) { return ratio <= 1.1 && ratio >= 1 / 1.1; };
  // The same banks as a spreadsheet saves them in other encodings.
  struct Other {
    const char* name;
    bool utf16;
    // `option` is what the import is told about the encoding, and is empty for UTF-16, whose file
    // begins with its mark. `iconv` holds the one name given to iconv's -f.
    std::vector<std::string> option, iconv;
  };
  const Other kOthers[] = {
      {"UTF-16LE", true, {}, {"UTF-16"}},
      {"Windows-1252", false, {"--encoding", "windows-1252"}, {"WINDOWS-1252"}}};
  std::string others;
  for (const Other& other : kOthers) {
    long peak[2] = {};
    double ms = 0, iconv_other_ms = 0;
    for (int i = 0; i < 2; ++i) {
      const std::string utf8 = "bank" + std::to_string(sizes[i]) + ".csv";
      const std::string bank = std::string(other.name) + "-" + utf8;
      // Reads the UTF-8 bank that the loop above left in the folder, so that loop has to run
      // first.
      Transcode(dir / utf8, dir / bank, other.utf16);
      std::vector<std::string> import = {program, "import",   bank,    "--title",
                                         "Bench", "--author", "Bench", "--force"};
      import.insert(import.end(), other.option.begin(), other.option.end());
      import.emplace_back("other");
      const double imported = MedianMs(import, dir, peak[i]);
      if (i == 1) {
        ms = imported;
        iconv_other_ms = MedianMs(
            {"iconv", "-f", other.iconv[0], "-t", "CP437", "-o", "iconv.out", bank}, dir, ignored);
      }
    }
    // Compares the sizes of the question files, not their contents. It is done for each encoding
    // in turn, because the next one writes OTHER.TTF anew.
    if (fs::file_size(dir / "OTHER.TTF") != fs::file_size(dir / "BANK.TTF"))
      throw std::runtime_error(std::string("the ") + other.name + " bank gives another file");
    const double ratio = ms / iconv_other_ms;
    const double memory = static_cast<double>(peak[1]) / peak[0];
    others += Format(
        "\nbank of 100,000 questions in %s, processor time: import %.0f ms, against iconv -f %s "
        "-t CP437 %.0f ms: ratio %.2f (target at most 2): %s; peak memory for 10,000 and "
        "100,000 questions: %ld and %ld KiB, ratio %.3f (target within 10%%): %s",
        other.name, ms, other.iconv[0].c_str(), iconv_other_ms, ratio, verdict(ratio <= 2), peak[0],
        peak[1], memory, verdict(flat(memory)));
  }
  // `others` begins each of its lines with a line break, so it is appended as it stands. File
  // sizes are divided by 1e6, so MB here are decimal.
  return Format(
             "bank of 100,000 questions (%.1f MB of CSV, %.1f MB question file), processor time: "
             "import %.0f ms, check %.0f ms, against iconv -f UTF-8 -t CP437 of the bank into a "
             "file "
             "%.0f ms: ratios "
             "%.2f and %.2f "
             "(target at most 2): %s; peak memory for 10,000 and 100,000 questions: import %ld and "
             "%ld "
             "KiB, check %ld and %ld KiB, ratios %.3f and %.3f (target within 10%%): %s",
             fs::file_size(dir / "bank100000.csv") / 1e6, fs::file_size(dir / "BANK.TTF") / 1e6,
             import_ms, check_ms, iconv_ms, import_ratio, check_ratio,
             verdict(import_ratio <= 2 && check_ratio <= 2), peak_import[0], peak_import[1],
             peak_check[0], peak_check[1], import_memory, check_memory,
             verdict(flat(import_memory) && flat(check_memory))) +
         others;
}

// Imports the same questions as JSON, in the database's form and as CSV, each into a target of its
// own so that the JSON and CSV results can be compared afterwards. The CSV import is the measure
// for the times, and for the last test the JSON import of 10,000 questions is the measure for
// memory.
std::string JsonBankImport(const std::string& program, const fs::path& scratch) {
  const fs::path dir = scratch / "json";
  fs::create_directories(dir);
  long peak_json[2] = {}, peak_csv = 0, peak_opentdb = 0, peak_long = 0;
  double json_ms = 0, csv_ms = 0, opentdb_ms = 0;
  const int sizes[2] = {10'000, 100'000};
  const auto import = [&](const std::string& bank, const std::string& target) {
    return std::vector<std::string>{program,    "import", bank,      "--title", "Bench",
                                    "--author", "Bench",  "--force", target};
  };
  for (int i = 0; i < 2; ++i) {
    const std::string name = "bank" + std::to_string(sizes[i]);
    // An empty path makes WriteBank leave the database's form out; it is timed for the larger bank
    // alone.
    WriteBank(dir / (name + ".csv"), sizes[i], dir / (name + ".json"),
              i == 1 ? dir / (name + ".opentdb.json") : fs::path());
    // The second round overwrites the time, so the one that remains is for 100,000 questions,
    // while the peaks of both sizes are kept.
    json_ms = MedianMs(import(name + ".json", "json"), dir, peak_json[i]);
    if (i == 1) {
      csv_ms = MedianMs(import(name + ".csv", "csv"), dir, peak_csv);
      opentdb_ms = MedianMs(import(name + ".opentdb.json", "opentdb"), dir, peak_opentdb);
    }
  }
  // The same questions give the same file by either road (the database's form has no comments
  // and its own order of the answers, so its file is another).
  std::ifstream a(dir / "JSON.TTF", std::ios::binary), b(dir / "CSV.TTF", std::ios::binary);
  // With both ends given, std::equal compares the lengths too, so a file that is merely the
  // beginning of the other does not pass.
  const bool same =
      std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {});
  if (!same) throw std::runtime_error("the JSON and the CSV bank gave different files");
  // One string of 100 MB: refused once it is longer than any text, its memory that of a bank.
  {
    // The enclosing braces close the stream, so that the file is complete before the import
    // starts.
    std::ofstream out(dir / "long.json", std::ios::binary);
    out << "[{\"question\": \"";
    const std::string mega(1 << 20, 'x');
    // 100 times 1 MiB makes a string of 104,857,600 characters. It is written from one 1 MiB
    // piece, so the bench itself does not grow with it.
    for (int i = 0; i < 100; ++i) out << mega;
    out << "\"}]\n";
  }
  // The import has to refuse with status 1; a status of 0 would make Measured throw. A single run
  // will do, as just the peak is used.
  peak_long = Measured(import("long.json", "long"), dir, 1).peak_kib;
  const double ratio = json_ms / csv_ms;
  const double opentdb_ratio = opentdb_ms / csv_ms;
  const double memory = static_cast<double>(peak_json[1]) / peak_json[0];
  const double long_memory = static_cast<double>(peak_long) / peak_json[0];
  const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  return Format(
      "JSON bank of 100,000 questions (%.1f MB), processor time: import %.0f ms, the "
      "database's form %.0f ms, against the import of the same questions as CSV %.0f ms: "
      "ratios %.2f and %.2f (target at most 2.5): %s; peak memory of the JSON import for 10,000 "
      "and 100,000 questions: %ld and %ld KiB, ratio %.3f (target within 10%%): %s; of a bank "
      "of one string of 100 MB: %ld KiB, ratio %.3f to 10,000 questions (target within 10%%): "
      "%s",
      fs::file_size(dir / "bank100000.json") / 1e6, json_ms, opentdb_ms, csv_ms, ratio,
      opentdb_ratio, verdict(ratio <= 2.5 && opentdb_ratio <= 2.5), peak_json[0], peak_json[1],
      memory, verdict(memory <= 1.1 && memory >= 1 / 1.1), peak_long, long_memory,
      verdict(long_memory <= 1.1));
}

namespace {

// The rows of a CSV bank as the bench writes it: fields quoted where needed, doubled quotes.
std::vector<std::vector<std::string>> CsvRows(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  // The last row is open while the text is read, and a line break opens the next at once. Fields
  // are stored at a comma or a line break, so the text has to end with a break, as WriteBank's
  // does.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, was_quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Two quotes inside a quoted field stand for one and the field goes on. """record""" opens,
      // gives a quote, the word and a quote, and closes at the last one.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty() && !was_quoted) {
      quoted = was_quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      // A moved-from string has no certain content, so it is cleared before it is filled again.
      field.clear();
      was_quoted = false;
    } else if (c == '\n' || c == '\r') {
      // CR LF is taken as one break; counted as two it would add a row after each line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      rows.back().push_back(std::move(field));
      field.clear();
      was_quoted = false;
      rows.emplace_back();
    } else {
      field += c;
    }
  }
  // The row opened after the last line break has no fields and is dropped.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// Meant for the text between tags: quotes are left as they are, so the result does not suit an
// attribute value.
std::string XmlText(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '\n')
      out += "&#10;";
    else
      out += c;
  }
  return out;
}

// Counts from 0 and has no zero digit, hence the - 1 in both steps. For column 26, c is 27: 26 %
// 26 = 0 gives A, c becomes 26 / 26 = 1 and gives another A, then 0 ends the loop with AA.
std::string ColumnLetters(std::size_t column) {
  std::string letters;
  for (std::size_t c = column + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters;
}

// The same rows as an .xlsx as spreadsheets write it: each text once among the shared
// strings, a number as a number; packed by zip.
void WriteXlsx(const std::vector<std::vector<std::string>>& rows, const fs::path& path) {
  const fs::path parts = path.string() + ".parts";
  // Parts left by a run that was broken off would be packed as well, since zip takes the whole
  // folder.
  fs::remove_all(parts);
  fs::create_directories(parts / "xl/worksheets");
  fs::create_directories(parts / "xl/_rels");
  // The stream closes at the end of each call, so the parts are complete when zip reads them.
  const auto write = [&](const fs::path& name, const std::string& text) {
    std::ofstream out(parts / name, std::ios::binary);
    out << text;
  };
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string relations =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  // `strings` keeps the texts in the order they were first met and `index` maps each to its place
  // there. The cells refer to that place, so the shared strings have to be written in the same
  // order.
  std::vector<std::string> strings;
  std::map<std::string, std::size_t> index;
  std::string sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" + main +
      "\"><sheetData>";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string row = std::to_string(r + 1);
    sheet += "<row r=\"" + row + "\">";
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& text = rows[r][c];
      // An empty cell is left out. The others keep their places, because each names its own column
      // and row.
      if (text.empty()) continue;
      const std::string place = ColumnLetters(c) + row;
      // "3" is written as a number, while "007", "0" and anything of ten digits or more stay text.
      // The leading zeros of "007" would be lost in a number.
      const bool number = text.find_first_not_of("0123456789") == std::string::npos &&
                          text.size() < 10 && text[0] != '0';
      if (number) {
        sheet += "<c r=\"" + place + "\" s=\"0\" t=\"n\"><v>" + text + "</v></c>";
        continue;
      }
      // A known text leaves the map unchanged and `at` leads to its place. For a new one
      // strings.size() is taken before the push, which is the place the text is about to get.
      auto [at, added] = index.emplace(text, strings.size());
      if (added) strings.push_back(text);
      sheet +=
          "<c r=\"" + place + "\" s=\"0\" t=\"s\"><v>" + std::to_string(at->second) + "</v></c>";
    }
    sheet += "</row>";
  }
  write("xl/worksheets/sheet1.xml", sheet + "</sheetData></worksheet>");
  std::string shared =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst xmlns=\"" + main + "\">";
  for (const std::string& text : strings)
    shared += "<si><t xml:space=\"preserve\">" + XmlText(text) + "</t></si>";
  write("xl/sharedStrings.xml", shared + "</sst>");
  // The id rId2 ties the sheet to the relationship of the same id written next, so the two have to
  // agree.
  write("xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + relations +
                               "\"><sheets><sheet name=\"Bank\" sheetId=\"1\" r:id=\"rId2\"/>"
                               "</sheets></workbook>");
  write("xl/_rels/workbook.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId2\" Type=\"" +
            relations +
            "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId3\" Type=\"" +
            relations + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
  // zip adds to an archive that is already there, so an old one is removed first.
  fs::remove(path);
  // The path is made absolute because zip runs inside `parts`, from where the packed names begin
  // with xl/.
  Measured({"zip", "-q", "-X", "-r", fs::absolute(path).string(), "xl"}, parts);
  fs::remove_all(parts);
}

}  // namespace

// Imports the same questions as a workbook and as CSV, with the CSV import as the measure for the
// time. The memory ratio is printed without a verdict, since there is no target for it.
std::string WorkbookBankImport(const std::string& program, const fs::path& scratch) {
  const fs::path dir = scratch / "workbook";
  fs::create_directories(dir);
  long peak_workbook[2] = {}, peak_csv = 0;
  double workbook_ms = 0, csv_ms = 0;
  const int sizes[2] = {10'000, 100'000};
  for (int i = 0; i < 2; ++i) {
    const std::string name = "bank" + std::to_string(sizes[i]);
    WriteBank(dir / (name + ".csv"), sizes[i]);
    // Made by a process of its own, so that the bench, whose memory each command it starts
    // shares until it runs, stays small.
    const pid_t maker = fork();
    if (maker < 0) throw std::runtime_error("fork failed");
    if (maker == 0) {
      // CsvRows and WriteXlsx hold the whole bank in memory, which is given back when this child
      // ends. _exit keeps the child from going on with the loop and from flushing output buffers
      // copied from the parent.
      WriteXlsx(CsvRows(dir / (name + ".csv")), dir / (name + ".xlsx"));
      _exit(0);
    }
    int status = 0;
    // The import below needs the finished workbook. The child waits for zip itself, so its exit
    // also means that the packing is done.
    waitpid(maker, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw std::runtime_error("cannot write the workbook");
    const auto import = [&](const std::string& bank, const std::string& target) {
      return std::vector<std::string>{program,    "import", bank,      "--title", "Bench",
                                      "--author", "Bench",  "--force", target};
    };
    workbook_ms = MedianMs(import(name + ".xlsx", "xlsx"), dir, peak_workbook[i]);
    if (i == 1) csv_ms = MedianMs(import(name + ".csv", "csv"), dir, peak_csv);
  }
  std::ifstream a(dir / "XLSX.TTF", std::ios::binary), b(dir / "CSV.TTF", std::ios::binary);
  const bool same =
      std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {});
  if (!same) throw std::runtime_error("the workbook and the CSV bank gave different files");
  const double ratio = workbook_ms / csv_ms;
  const double memory = static_cast<double>(peak_workbook[1]) / peak_workbook[0];
  const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
  return Format(
      "workbook bank of 100,000 questions (%.1f MB of .xlsx), processor time: import %.0f ms, "
      "against the import of the same questions as CSV %.0f ms: ratio %.2f (target at most 3): "
      "%s; peak memory of the workbook import for 10,000 and 100,000 questions: %ld and %ld "
      "KiB, ratio %.3f (grows with the shared strings alone), against the CSV "
      "import's %ld KiB",
      fs::file_size(dir / "bank100000.xlsx") / 1e6, workbook_ms, csv_ms, ratio, verdict(ratio <= 3),
      peak_workbook[0], peak_workbook[1], memory, peak_csv);
}

}  // namespace vellicor::bench
