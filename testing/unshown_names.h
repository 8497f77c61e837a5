#pragma once

// A folder that also holds files whose names the PC character set cannot show, as the
// Windows listing gives them, on any system.

#include <memory>
#include <string>
#include <utility>

#include "testing/file_system_wrapper.h"

namespace vellicor::testing {

// Lists `unshown` question files and a note that is none, each as a name the listing cannot
// hold, before the folder's own files.
class WithUnshownNames : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  int ListRegularFiles(std::unique_ptr<DirectoryListing>& listing) override {
    const int result = FileSystemWrapper::ListRegularFiles(listing);
    if (result == 0) listing = std::make_unique<Listing>(std::move(listing), unshown_);
    return result;
  }
  int unshown_ = 0;

 private:
  class Listing : public DirectoryListing {
   public:
    Listing(std::unique_ptr<DirectoryListing> real, int unshown)
        : real_(std::move(real)), left_(unshown) {}
    int Next(std::string& name) override {
      if (left_ < 0) return real_->Next(name);
      name = left_-- > 0 ? "?uro.TTF" : "??.txt";
      return kUnshowable;
    }

   private:
    std::unique_ptr<DirectoryListing> real_;
    int left_;
  };
};

}  // namespace vellicor::testing
