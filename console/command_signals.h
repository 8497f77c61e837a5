#pragma once

namespace vellicor {

// The command line's signals (the screens' are the terminal's): a file-size limit makes a
// write fail, as a full disk does, instead of ending the program; hang-up, terminate and
// interrupt end it at once, with the status of the signal, once the temporary files it was
// making are removed; once the file that is the run's outcome has begun to take its name they
// no longer end it (SettleRun). A signal that was ignored when the program started stays
// ignored. On Windows the same holds for Ctrl+C, Ctrl+Break and the console window's closing,
// logoff and shutdown (win32_command_signals.cpp).
void InstallCommandSignalHandlers();

}  // namespace vellicor
