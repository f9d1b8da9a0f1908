// The launcher's names for AT-SPI roles, the containers looked through, the
// roles that cannot be windows and the action names that press.

#include "platform/linux/atspi/role_mapping.hpp"

#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace telmon::platform::linux_desktop {
namespace {

struct RoleCase {
  Place place;
  AtspiRole role;
  bool multiLine;
  std::string expected;
};

void PrintTo(const RoleCase& c, std::ostream* out) {
  *out << static_cast<int>(c.place) << "/" << static_cast<int>(c.role) << (c.multiLine ? " multi-line" : "")
       << " -> " << c.expected;
}

class LauncherRoleTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(LauncherRoleTest, NamesTheRoleAsTheLauncherComparesIt) {
  const RoleCase& c = GetParam();
  EXPECT_EQ(launcherRole(c.place, c.role, c.multiLine), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LauncherRoleTest,
    ::testing::Values(
        // Text: the MULTI_LINE state decides, whatever the toolkit's role.
        RoleCase{Place::Inner, ATSPI_ROLE_TEXT, true, "AXTextArea"},
        RoleCase{Place::Inner, ATSPI_ROLE_TEXT, false, "AXTextField"},
        RoleCase{Place::Inner, ATSPI_ROLE_ENTRY, true, "AXTextArea"},
        RoleCase{Place::Inner, ATSPI_ROLE_ENTRY, false, "AXTextField"},
        // A password field is never the Console's text area.
        RoleCase{Place::Inner, ATSPI_ROLE_PASSWORD_TEXT, true, "AXTextField"},
        // Menus.
        RoleCase{Place::Inner, ATSPI_ROLE_MENU_BAR, false, "AXMenuBar"},
        RoleCase{Place::Inner, ATSPI_ROLE_MENU, false, "AXMenu"},
        RoleCase{Place::Inner, ATSPI_ROLE_POPUP_MENU, false, "AXMenu"},
        RoleCase{Place::Inner, ATSPI_ROLE_MENU_ITEM, false, "AXMenuItem"},
        RoleCase{Place::Inner, ATSPI_ROLE_CHECK_MENU_ITEM, false, "AXMenuItem"},
        RoleCase{Place::Inner, ATSPI_ROLE_RADIO_MENU_ITEM, false, "AXMenuItem"},
        // The place wins over the role: a menu bar's item is a menu bar item
        // even where GTK calls it a menu, a window is a window whatever it is.
        RoleCase{Place::MenuBarItem, ATSPI_ROLE_MENU_ITEM, false, "AXMenuBarItem"},
        RoleCase{Place::MenuBarItem, ATSPI_ROLE_MENU, false, "AXMenuBarItem"},
        RoleCase{Place::TopLevel, ATSPI_ROLE_FRAME, false, "AXWindow"},
        RoleCase{Place::TopLevel, ATSPI_ROLE_FILLER, false, "AXWindow"},
        RoleCase{Place::TopLevel, ATSPI_ROLE_TEXT, true, "AXWindow"},
        RoleCase{Place::Application, ATSPI_ROLE_APPLICATION, false, "AXApplication"},
        // Everything else keeps AT-SPI's own name behind a prefix.
        RoleCase{Place::Inner, ATSPI_ROLE_PUSH_BUTTON, false, "atspi:push button"},
        RoleCase{Place::Inner, ATSPI_ROLE_FRAME, false, "atspi:frame"},
        RoleCase{Place::Inner, ATSPI_ROLE_SPLIT_PANE, true, "atspi:split pane"},
        RoleCase{Place::Inner, ATSPI_ROLE_UNKNOWN, false, "atspi:unknown"}));

// No AT-SPI role may read as a name the launcher looks for unless the table
// above says so: a role that slipped into "AXTextArea" would make any window
// with two of it look like the Console.
TEST(LauncherRole, OnlyTextRolesReadAsTextAreasAndOnlyMenusAsMenus) {
  const std::set<std::string> launcherNames{"AXTextArea", "AXTextField", "AXMenuBar", "AXMenu", "AXMenuItem",
                                            "AXMenuBarItem", "AXWindow", "AXApplication"};
  const std::set<AtspiRole> mapped{ATSPI_ROLE_TEXT,      ATSPI_ROLE_ENTRY,           ATSPI_ROLE_PASSWORD_TEXT,
                                   ATSPI_ROLE_MENU_BAR,  ATSPI_ROLE_MENU,            ATSPI_ROLE_POPUP_MENU,
                                   ATSPI_ROLE_MENU_ITEM, ATSPI_ROLE_CHECK_MENU_ITEM, ATSPI_ROLE_RADIO_MENU_ITEM,
                                   ATSPI_ROLE_TEAROFF_MENU_ITEM};
  for (int value = ATSPI_ROLE_INVALID; value < ATSPI_ROLE_LAST_DEFINED; ++value) {
    const auto role = static_cast<AtspiRole>(value);
    for (const bool multiLine : {false, true}) {
      const std::string name = launcherRole(Place::Inner, role, multiLine);
      EXPECT_EQ(launcherNames.contains(name), mapped.contains(role)) << value << " reads as " << name;
      if (!mapped.contains(role)) {
        EXPECT_TRUE(name.starts_with("atspi:")) << name;
      }
    }
  }
}

// The launcher names roles without AT-SPI's library, from a table generated
// from its header: every name must be the library's own.
TEST(AtspiRoleName, IsTheNameAtspiItselfGives) {
  for (int value = ATSPI_ROLE_INVALID; value < ATSPI_ROLE_LAST_DEFINED; ++value) {
    const auto role = static_cast<AtspiRole>(value);
    gchar* libraryName = atspi_role_get_name(role);
    ASSERT_NE(libraryName, nullptr) << value;
    EXPECT_EQ(atspiRoleName(role), libraryName) << value;
    g_free(libraryName);
  }
  // A role from a newer AT-SPI reads as its number.
  EXPECT_EQ(atspiRoleName(static_cast<AtspiRole>(ATSPI_ROLE_LAST_DEFINED + 7)),
            std::to_string(ATSPI_ROLE_LAST_DEFINED + 7));
}

// What Qt's AT-SPI bridge makes of the containers its Cocoa bridge hides
// whatever their names (QWidget, QScrollArea: filler; QFrame: frame;
// QToolBar: tool bar, named by its window title), of Pane and of a QGroupBox
// (panel: a titled group box stays), and the splitter looked through on purpose.
TEST(LookThrough, WhatQtsContainersBecomeIsLookedThrough) {
  for (AtspiRole role : {ATSPI_ROLE_FILLER, ATSPI_ROLE_FRAME, ATSPI_ROLE_TOOL_BAR}) {
    EXPECT_EQ(lookThrough(role), LookThrough::WhateverTheName) << role;
  }
  for (AtspiRole role : {ATSPI_ROLE_PANEL, ATSPI_ROLE_SPLIT_PANE}) {
    EXPECT_EQ(lookThrough(role), LookThrough::WhenUnnamed) << role;
  }
  // Parts the launcher reads, or that own what they hold, and containers no
  // Qt widget is shown as (GTK's scrolled window and viewport, web sections).
  for (AtspiRole role : {ATSPI_ROLE_TEXT, ATSPI_ROLE_MENU_BAR, ATSPI_ROLE_MENU, ATSPI_ROLE_DIALOG,
                         ATSPI_ROLE_PAGE_TAB, ATSPI_ROLE_PAGE_TAB_LIST, ATSPI_ROLE_TABLE, ATSPI_ROLE_LAYERED_PANE,
                         ATSPI_ROLE_SCROLL_PANE, ATSPI_ROLE_VIEWPORT, ATSPI_ROLE_SECTION}) {
    EXPECT_EQ(lookThrough(role), LookThrough::No) << role;
  }
}

struct WritableCase {
  const char* name;
  std::vector<AtspiStateType> states;
  bool writable;
};

void PrintTo(const WritableCase& c, std::ostream* out) { *out << c.name; }

class WritableTest : public ::testing::TestWithParam<WritableCase> {};

// The states Qt gives its editors (QAccessibleLineEdit::state sets editable
// always and read-only besides; a read-only QPlainTextEdit drops editable).
TEST_P(WritableTest, OnlyAnEditableElementThatIsNotReadOnlyIsWritten) {
  std::uint64_t states = 0;
  for (const AtspiStateType state : GetParam().states) states |= std::uint64_t{1} << static_cast<unsigned>(state);
  EXPECT_EQ(isWritable(states), GetParam().writable);
}

INSTANTIATE_TEST_SUITE_P(
    QtEditors, WritableTest,
    ::testing::Values(
        WritableCase{"EditablePlainTextEdit", {ATSPI_STATE_EDITABLE, ATSPI_STATE_MULTI_LINE, ATSPI_STATE_FOCUSABLE}, true},
        WritableCase{"ReadOnlyPlainTextEdit", {ATSPI_STATE_READ_ONLY, ATSPI_STATE_MULTI_LINE, ATSPI_STATE_FOCUSABLE}, false},
        WritableCase{"ReadOnlyLineEdit", {ATSPI_STATE_EDITABLE, ATSPI_STATE_READ_ONLY, ATSPI_STATE_SINGLE_LINE}, false},
        WritableCase{"Label", {ATSPI_STATE_ENABLED}, false},
        // READ_ONLY is in the high word of AT-SPI's two; its neighbours there do not refuse.
        WritableCase{"EditableWithAPopup", {ATSPI_STATE_EDITABLE, ATSPI_STATE_CHECKABLE, ATSPI_STATE_HAS_POPUP}, true}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(WindowCandidate, PopupsAndTooltipsAreNotWindows) {
  for (AtspiRole role : {ATSPI_ROLE_TOOL_TIP, ATSPI_ROLE_POPUP_MENU, ATSPI_ROLE_MENU}) {
    EXPECT_FALSE(canBeWindow(role)) << role;
  }
  // A QMainWindow is a frame, a plain top-level QWidget a filler.
  for (AtspiRole role : {ATSPI_ROLE_FRAME, ATSPI_ROLE_FILLER, ATSPI_ROLE_DIALOG, ATSPI_ROLE_WINDOW}) {
    EXPECT_TRUE(canBeWindow(role)) << role;
  }
}

struct ActionCase {
  const char* name;
  bool presses;
};

void PrintTo(const ActionCase& c, std::ostream* out) { *out << '"' << c.name << '"'; }

class PressActionTest : public ::testing::TestWithParam<ActionCase> {};

TEST_P(PressActionTest, ChoosesTheActionThatPresses) {
  EXPECT_EQ(isPressAction(GetParam().name), GetParam().presses) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PressActionTest,
    ::testing::Values(
        // Qt's names are capitalised, GTK's lower case.
        ActionCase{"Press", true}, ActionCase{"press", true}, ActionCase{"PRESS", true}, ActionCase{"click", true},
        ActionCase{"Click", true}, ActionCase{"activate", true}, ActionCase{"ShowMenu", true},
        ActionCase{"showmenu", true}, ActionCase{"Toggle", true},
        // Near misses.
        ActionCase{"SetFocus", false}, ActionCase{"Increase", false}, ActionCase{"pressed", false},
        ActionCase{"Press ", false}, ActionCase{"show menu", false},
        ActionCase{"", false}));

}  // namespace
}  // namespace telmon::platform::linux_desktop
