/*
 * Turns the dialogue's output and key requests into changes to screen_ and draws that screen on
 * the terminal at set moments, chiefly key waits, console messages and the end of a run. Text
 * takes the colours held in attribute_ and lands at the screen's cursor. Arguments out of range
 * raise RunError with the caller's place, while the ends of the run close the channels and then
 * throw RunEnd.
 */
#include "console/console.h"

#include "console/number_text.h"
#include "console/run_end.h"

namespace vellicor {

namespace {

constexpr std::string_view kModuleName = "QUORBELT";
constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

}  // namespace

Console::Console(Terminal& terminal, FileSystem& files)
    : terminal_(terminal), files_(files), channels_(files) {
  terminal_.ReadShown(screen_);
}

std::uint8_t Console::ReadCellAttribute(int row, int column, SourcePlace where) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns || !terminal_.CanReadAttributes())
    throw RunError(ErrorCode::kIllegalFunctionCall, where);
  // Read from screen_, so changes not yet drawn are included.
  return screen_.At(row, column).attr;
}

void Console::SetColours(int foreground, int background, SourcePlace where) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    throw RunError(ErrorCode::kIllegalFunctionCall, where);
  // The low four bits hold the foreground, the next three the background, and the top bit marks
  // foregrounds from 16 up. Foreground 20 on background 9 gives 1 * 16 + 4 + 128 = 148;
  // backgrounds 8 to 15 thus fall together with 0 to 7.
  attribute_ = static_cast<std::uint8_t>((background & 7) * 16 + (foreground & 15) +
                                         (foreground >= 16 ? 128 : 0));
}

void Console::ClearScreen() { screen_.Clear(attribute_); }

void Console::MoveCursor(int row, int column, SourcePlace where) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns)
    throw RunError(ErrorCode::kIllegalFunctionCall, where);
  screen_.SetCursor(row, column);
}

void Console::ConsoleText(std::string_view text) {
  for (char c : text) screen_.MessageChar(static_cast<std::uint8_t>(c), attribute_);
}

void Console::WriteMessage(std::string_view text, bool line_end, SourcePlace where) {
  if (!channels_.IsOpen(kMessageChannel)) throw RunError(ErrorCode::kBadFileNameOrNumber, where);
  if (channels_.IsConsole(kMessageChannel)) {
    ConsoleText(text);
    if (line_end) ConsoleText("\r\n");
    // The console device is unbuffered: a message shows as it is written, also when slow
    // work (the directory scan) follows before the next key wait.
    Present();
  } else if (line_end) {
    AtPlace(where, [&] { channels_.WriteLine(kMessageChannel, text); });
  } else {
    AtPlace(where, [&] { channels_.Write(kMessageChannel, text); });
  }
}

void Console::WriteNumber(float value, bool line_end, SourcePlace where) {
  WriteMessage(NumberText(value), line_end, where);
}

void Console::WriteBlanks(int count) {
  for (int i = 0; i < count; ++i) screen_.WriterChar(' ', attribute_);
}

// Unlike WriteMessage this doesn't draw; the text shows at the next Present or key wait. The
// screen only reports a bell character, and the terminal sounds it.
void Console::WriteScreenText(std::string_view text) {
  for (char c : text) {
    if (screen_.WriterChar(static_cast<std::uint8_t>(c), attribute_) == WriterEffect::kBell) Bell();
  }
}

std::string Console::WaitKey(CursorShape cursor, SourcePlace where) {
  terminal_.Present(screen_, cursor);
  std::optional<std::string> key = terminal_.ReadKey(true);
  if (!key) {
    // If closing fails, the RunError leaves here and the RunEnd below is never thrown.
    AtPlace(where, [&] { channels_.CloseAll(); });
    throw RunEnd{RunEnd::Kind::kEnd, 0};
  }
  return *key;
}

void Console::DiscardKeys() { terminal_.DiscardKeys(); }

void Console::Bell() { terminal_.Bell(); }

void Console::Present(CursorShape cursor) { terminal_.Present(screen_, cursor); }

void Console::EndProgram(SourcePlace where) {
  AtPlace(where, [&] { channels_.CloseAll(); });
  Present();
  throw RunEnd{RunEnd::Kind::kEnd, 0};
}

void Console::RestartProgram(SourcePlace where) {
  AtPlace(where, [&] { channels_.CloseAll(); });
  // A FindNext after the restart then fails until a new FindFirst, instead of going on with the
  // old listing.
  search_.reset();
  throw RunEnd{RunEnd::Kind::kRestart, 0};
}

void Console::HitAnyKey() {
  if (!terminal_.IsInteractive()) return;
  ConsoleText("\r\n");
  ConsoleText(kHitAnyKey);
  Present();
  terminal_.Pause();
  // Keys typed before the prompt was shown must not answer it. ReadKey is used directly because
  // WaitKey would throw RunEnd when the keyboard is gone, and the callers still have work to do.
  terminal_.DiscardKeys();
  std::optional<std::string> key = terminal_.ReadKey(true);
  (void)key;  // any key, or none when the keyboard is gone
  terminal_.DiscardKeys();
  ConsoleText("\r\n");
}

void Console::Break() {
  terminal_.DiscardKeys();
  ConsoleText("*Break*");
  try {
    channels_.CloseAll();
  } catch (const RunError&) {
    // The break ends the run all the same; what could not be written is lost either way.
  }
  // HitAnyKey returns without drawing when the terminal isn't interactive, so the Present after it
  // is what shows "*Break*" there.
  HitAnyKey();
  Present();
  throw RunEnd{RunEnd::Kind::kEnd, 0};
}

// Returns normally and throws no RunEnd. It writes through ConsoleText because WriteMessage would
// itself throw if channel 1 were closed.
void Console::ReportError(const RunError& error) {
  ConsoleText("\r\n");
  ConsoleText(ErrorText(static_cast<int>(error.code())));
  ConsoleText(" in ");
  ConsoleText("line ");
  ConsoleText("No line number in ");
  ConsoleText("module ");
  ConsoleText(kModuleName);
  ConsoleText(" at address ");
  ConsoleText(error.place());
  ConsoleText("\r\n");
  try {
    channels_.CloseAll();
  } catch (const RunError&) {
    // Already reporting a failure; a second one changes nothing about how the run ends.
  }
  HitAnyKey();
  Present();
}

}  // namespace vellicor
