#pragma once

#include <filesystem>
#include <string>

namespace vellicor::bench {

// The commands for a bank: check and import of a 100,000-question bank against iconv of the
// same bank, and their peak memory for 10,000 and 100,000 questions. One line of figures.
std::string BankCommands(const std::string& program, const std::filesystem::path& scratch);

// The import of a 100,000-question JSON bank against that of the same questions as CSV, and
// its peak memory for 10,000 and 100,000 questions. One line of figures.
std::string JsonBankImport(const std::string& program, const std::filesystem::path& scratch);
std::string WorkbookBankImport(const std::string& program, const std::filesystem::path& scratch);

}  // namespace vellicor::bench
