/*
 * Checks the order in which held modifiers win.
 */
#include "console/scan_codes.h"

#include <gtest/gtest.h>

namespace vellicor {
namespace {

TEST(OneModifierTest, CtrlGoesBeforeAltAndAltBeforeShift) {
  struct Case {
    HeldModifiers held;
    Mod mod;
  };
  // All eight combinations of the three flags, so each pair and the full set are decided here.
  // Designated initialisers must keep the order of the fields in HeldModifiers: shift, alt, ctrl.
  const Case kCases[] = {
      {{.shift = false, .alt = false, .ctrl = false}, Mod::kNone},
      {{.shift = true, .alt = false, .ctrl = false}, Mod::kShift},
      {{.shift = false, .alt = true, .ctrl = false}, Mod::kAlt},
      {{.shift = true, .alt = true, .ctrl = false}, Mod::kAlt},
      {{.shift = false, .alt = false, .ctrl = true}, Mod::kCtrl},
      {{.shift = true, .alt = false, .ctrl = true}, Mod::kCtrl},
      {{.shift = false, .alt = true, .ctrl = true}, Mod::kCtrl},
      {{.shift = true, .alt = true, .ctrl = true}, Mod::kCtrl},
  };
  for (const Case& c : kCases) {
    // Prints the three flags, since the compared Mod alone would not tell which combination
    // failed.
    SCOPED_TRACE(::testing::Message()
                 << "shift " << c.held.shift << ", alt " << c.held.alt << ", ctrl " << c.held.ctrl);
    EXPECT_EQ(OneModifier(c.held), c.mod);
  }
}

}  // namespace
}  // namespace vellicor
