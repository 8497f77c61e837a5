#pragma once

#include <string>

namespace vellicor {

// The maintainer's contact details that some messages show; settings of the build.
struct Settings {
  std::string maintainer_email;
  std::string maintainer_phone;
  std::string maintainer_web;
};

// The values the build was configured with.
Settings BuildSettings();

}  // namespace vellicor
