// Every Console layout of the table (tests/qt-interface/layouts) as Windows
// shows it: Resolve's Qt interface projected through Qt's UI Automation
// bridge (windows_projection.cpp), the real Windows adapter over the model of
// UI Automation and Win32, and the launch must end as the layout expects on
// Windows (its own verdict where it gives one): the status, the sentence, the
// command in the right editor and nothing written elsewhere, or the plug-in's
// window raised and nothing else. And Resolve built with a Qt older than
// 5.14.2, whose menu items have no ExpandCollapse: the launch ends with the
// menu sentence at once.
//
//   telmon_windows_qt_layouts_test QT_INTERFACE_FOLDER   (exit status 0 when every check holds)

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "automation/sentences.hpp"
#include "platform/windows/uia/com_handles.hpp"
#include "model_checks.hpp"
#include "qt_interface.hpp"
#include "qt_roles.hpp"
#include "uia_facts.hpp"
#include "windows_launch.hpp"
#include "windows_model.hpp"
#include "windows_projection.hpp"

namespace {

using namespace telmon;
using qt_interface::Expectation;
using qt_interface::Interface;
using qt_interface::Widget;

using windows_model::check;
using windows_model::failures;
using windows_model::storedText;
// Bound as a reference, so no second vector is built before main; the launches below all pass this
// same argument list.
const std::vector<std::string>& kArguments = windows_model::kLauncherArguments;

// Keeps the journal's order and drops nothing of the wanted kind, so a caller can compare the
// whole result with ==: that one comparison tells both that the expected lines are there and that
// no other line of that kind is.
std::vector<std::string> linesOf(const simulated::Journal& journal, simulated::Call call) {
  std::vector<std::string> lines;
  for (const simulated::JournalEntry& entry : journal) {
    if (entry.call == call) lines.push_back(entry.text);
  }
  return lines;
}

// Walks the tree depth first, a widget before its children, and appends to `editors` without
// clearing it, so one vector can gather several windows. The pointers lead into `widgets` itself:
// the Interface they come from must outlive them and must not be changed meanwhile.
void collectEditors(const std::vector<Widget>& widgets, std::vector<const Widget*>& editors) {
  for (const Widget& widget : widgets) {
    if (qt_interface::roleOf(widget.className) == qt_interface::QtRole::EditableText) editors.push_back(&widget);
    collectEditors(widget.widgets, editors);
  }
}

// For failure messages: {"a", "b"} gives "a, b". An empty list gives "nothing", so that a message
// about receivers never ends in a blank.
std::string joined(const std::vector<std::string>& items) {
  std::string shown;
  for (const std::string& item : items) shown += (shown.empty() ? "" : ", ") + item;
  return shown.empty() ? "nothing" : shown;
}

std::string journalOf(const windows_model::AdapterLaunch& launch) {
  std::string shown;
  for (const simulated::JournalEntry& entry : launch.journal) shown += "  | " + entry.text + '\n';
  return shown;
}

// Runs one launch and judges it in three steps: what holds for every outcome (no object left
// alive), what the expected outcome asks, then the text of each editor. A broken check does not
// stop the function, so one run reports all that is wrong with a layout.
void layoutEndsAsExpected(const std::filesystem::path& file) {
  const std::string layout = file.stem().string();
  const Interface description = qt_interface::loadInterface(file);
  const Expectation& expected = qt_interface::expectationFor(description, "windows");
  const windows_model::AdapterLaunch launch =
      windows_model::launchOnWindowsDesktop(qt_interface::windowsDesktop(description), kArguments);
  // Taken before the first check of this layout: `failures` runs on over the whole program, and
  // the difference at the end tells whether this layout broke something and its journal is worth
  // printing.
  const int failuresBefore = failures;
  check(launch.objectsAlive.empty() && launch.adapterObjectsAlive == 0, layout + ": nothing left alive");

  // The three kinds of journal lines the outcomes are told apart by; each case below looks at the
  // ones that matter to it.
  const std::vector<std::string> keys = linesOf(launch.journal, simulated::Call::PostKeyEvent);
  const std::vector<std::string> alerts = linesOf(launch.journal, simulated::Call::Alert);
  const std::vector<std::string> perform = linesOf(launch.journal, simulated::Call::Perform);
  switch (expected.outcome) {
    case Expectation::Outcome::Launch:
      check(launch.status == 0, layout + ": status " + std::to_string(launch.status));
      // Tested by its beginning, not in full, so the check does not depend on the path that
      // follows dofile(".
      check(storedText(launch.desktopAfter, expected.commandLine, "AXValue").starts_with("dofile(\""),
            layout + ": the command is in " + expected.commandLine);
      // One press of Return makes two entries in the journal, so 2 is a single press and 4 would
      // be Return pressed twice.
      check(keys.size() == 2, layout + ": Return pressed once");
      // Qt leaves the Workspace menu open after "Console" is invoked, and
      // an open menu takes every key: the Return must reach the command line.
      check(launch.returnReceivers == std::vector<std::string>{expected.commandLine},
            layout + ": Return reached " + expected.commandLine + " (it reached: " + joined(launch.returnReceivers) +
                ")");
      // The adapter closed it: one read of "Workspace"'s state, one Collapse.
      check(launch.expandCollapseStateReads == 1, layout + ": one ExpandCollapseState read (" +
                                                      std::to_string(launch.expandCollapseStateReads) + ")");
      // Counted instead of comparing the whole list, because a launch also performs the actions
      // that open the menu and choose "Console". The lookup with at() throws when the node is
      // missing, so a layout that expects Launch needs a main window "main-window" with a
      // "Workspace" menu under exactly these identifiers.
      check(std::count(perform.begin(), perform.end(), "perform main-window/Workspace Collapse -> 0") == 1 &&
                launch.desktopAfter.nodes.at("main-window/Workspace/menu").hidden,
            layout + ": \"Workspace\" collapsed once, its menu hidden");
      break;
    case Expectation::Outcome::PluginWindow:
      check(launch.status == 0, layout + ": status " + std::to_string(launch.status));
      // The whole list must be this one line: an opened menu or a second raise would add a line
      // and break the equality.
      check(perform == std::vector<std::string>{"perform " + expected.window + " AXRaise -> 0"},
            layout + ": only " + expected.window + " raised");
      // The state is read when the adapter closes the menu after "Console"; with the plug-in's
      // window already there, the launch never comes to that step.
      check(launch.expandCollapseStateReads == 0, layout + ": no menu opened, no state read");
      check(linesOf(launch.journal, simulated::Call::SetAttribute).empty(), layout + ": nothing written");
      break;
    case Expectation::Outcome::Sentence:
      check(launch.status == 1, layout + ": status " + std::to_string(launch.status));
      // Compared with the complete alert line, title and button included, so a second alert or
      // another sentence breaks it too.
      check(alerts == std::vector<std::string>{"alert \"Telmon Captions\" \"" + expected.sentence + "\" [OK]"},
            layout + ": the sentence \"" + expected.sentence + "\"");
      check(keys.empty(), layout + ": no key pressed");
      break;
  }
  // No editor but the command line holds anything the launcher wrote.
  std::vector<const Widget*> editors;
  // Gathered over all windows of the layout, so an editor in the main window or in another tool
  // window is covered as well as the Console's.
  for (const qt_interface::Window& window : description.windows) collectEditors(window.widgets, editors);
  for (const Widget* editor : editors) {
    // The exception is for Launch alone. When the launch should end with a sentence or with the
    // plug-in's window, the command line itself must still hold its first text.
    if (expected.outcome == Expectation::Outcome::Launch && editor->id == expected.commandLine) continue;
    // The first text comes from the layout's description and not from an earlier look at the
    // desktop, so an editor changed at any moment of the launch and not restored is found.
    check(storedText(launch.desktopAfter, editor->id, "AXValue") == editor->text, layout + ": " + editor->id + " unchanged");
  }
  if (failures != failuresBefore) std::cout << layout << " on Windows:\n" << journalOf(launch);
}

// Before Qt 5.14.2 a menu item offers only Invoke, which triggers its action
// and opens no menu: "Workspace" never shows its items, and the launch ends
// with the menu sentence after one look, never waiting for a Console.
void olderQtEndsWithTheMenuSentence(const std::filesystem::path& folder) {
  // Not const: the same description is projected twice below, with the Qt version as the one thing
  // changed between the two launches.
  Interface description = qt_interface::loadInterface(folder / "layouts" / "direct.json");
  // The last version before the boundary. The version must be set before windowsDesktop is called,
  // since it is the projection that reads the description.
  description.qt = {5, 14, 1};
  const windows_model::AdapterLaunch launch =
      windows_model::launchOnWindowsDesktop(qt_interface::windowsDesktop(description), kArguments);
  check(launch.status == 1, "Qt 5.14.1: status " + std::to_string(launch.status));
  check(linesOf(launch.journal, simulated::Call::Alert) ==
            std::vector<std::string>{"alert \"Telmon Captions\" \"" + std::string(automation::sentences::kMenuPathNotFound) +
                                     "\" [OK]"},
        "Qt 5.14.1: the menu sentence");
  // The journal's word matters here: Expand on "Workspace" is written as AXPress (see
  // menuStaysOpenUntilCollapsed), so "Invoke" on this item shows that the adapter took the other
  // pattern. A single line also means that it did not go on to press "Console".
  check(linesOf(launch.journal, simulated::Call::Perform) ==
            std::vector<std::string>{"perform main-window/Workspace Invoke -> 0"},
        "Qt 5.14.1: Workspace invoked (not expanded), nothing else pressed");
  // Each look for windows leaves one such line in the journal. Waiting for a Console would repeat
  // the look, so a small count stands for not having waited, with no clock involved.
  const auto looks = std::count_if(launch.journal.begin(), launch.journal.end(), [](const simulated::JournalEntry& entry) {
    return entry.text.starts_with("read resolve AXWindows");
  });
  check(looks <= 2, "Qt 5.14.1: no wait for a Console (" + std::to_string(looks) + " looks)");
  check(launch.expandCollapseStateReads == 0, "Qt 5.14.1: nothing expanded, no state read");
  check(launch.objectsAlive.empty() && launch.adapterObjectsAlive == 0, "Qt 5.14.1: nothing left alive");

  // The first version on the other side of the boundary. Since nothing else in the description
  // differs, a status of 0 here shows that the version alone made the launch above fail.
  description.qt = {5, 14, 2};
  const windows_model::AdapterLaunch newer =
      windows_model::launchOnWindowsDesktop(qt_interface::windowsDesktop(description), kArguments);
  check(newer.status == 0, "Qt 5.14.2: the same layout launches");
}

// The model answers as Qt's bridge does around an open menu, called as a
// client would: "Workspace" expanded shows its menu; invoking "Console"
// triggers its action (the Console's window is shown) and leaves the menu
// open and the item Expanded; Collapse hides the menu (one journal line), and
// a second Collapse does nothing.
void menuStaysOpenUntilCollapsed(const std::filesystem::path& folder) {
  using platform::windows_desktop::Bstr;
  using platform::windows_desktop::ComPtr;
  using platform::windows_desktop::Variant;
  // begin() sets up the model that the calls below talk to and finish() hands back what it
  // recorded. The inner block lies between them so that every COM pointer is released before
  // finish() counts the objects still alive; a pointer declared outside it would be reported as a
  // leak.
  windows_model::begin(qt_interface::windowsDesktop(qt_interface::loadInterface(folder / "layouts" / "direct.json")));
  {
    IUIAutomation* raw = nullptr;
    check(windows_model::createAutomation(&raw) == S_OK && raw != nullptr, "menu: an IUIAutomation");
    // Takes over the reference that createAutomation gave out instead of adding one; a second
    // reference would never be released, and the last check of this function would name the
    // object.
    const auto automation = ComPtr<IUIAutomation>::adopt(raw);
    const std::vector<platform::windows_desktop::WindowHandle> handles =
        windows_model::makeWin32Desktop()->topLevelWindowsOf(4242);
    ComPtr<IUIAutomationElement> mainWindow;
    // The main window is expected first in the list. The test for an empty list must stay on the
    // left of &&, because front() of an empty vector is undefined.
    check(!handles.empty() &&
              automation->ElementFromHandle(reinterpret_cast<UIA_HWND>(handles.front()), mainWindow.put()) == S_OK,
          "menu: the main window's element");
    // A VARIANT is read through the member that its type tag names, so tag and value are set as a
    // pair: VT_I4 for the control type, a number, and VT_BSTR for the automation identifier, a
    // string.
    Variant menuBarType;
    V_VT(menuBarType.get()) = VT_I4;
    V_I4(menuBarType.get()) = UIA_MenuBarControlTypeId;
    Variant systemId;
    V_VT(systemId.get()) = VT_BSTR;
    V_BSTR(systemId.get()) = SysAllocString(L"SystemMenuBar");
    // Together they say "a menu bar, but not the system menu": a window's system menu is a menu
    // bar for UI Automation as well, so the control type alone would not single out the
    // application's own.
    ComPtr<IUIAutomationCondition> isMenuBar, isSystem, notSystem, condition, controlView;
    const auto property = [&automation](PROPERTYID id, const Variant& value, ComPtr<IUIAutomationCondition>& made) {
      return automation->CreatePropertyCondition(id, value.value(), made.put()) == S_OK;
    };
    // The order within the && chain counts: the Not condition is built from isSystem, and the And
    // condition from isMenuBar and notSystem. The chain stops at the first call that fails, so no
    // later one is given a condition that was not made.
    check(property(UIA_ControlTypePropertyId, menuBarType, isMenuBar) &&
              property(UIA_AutomationIdPropertyId, systemId, isSystem) &&
              automation->CreateNotCondition(isSystem.get(), notSystem.put()) == S_OK &&
              automation->CreateAndCondition(isMenuBar.get(), notSystem.get(), condition.put()) == S_OK &&
              automation->get_ControlViewCondition(controlView.put()) == S_OK,
          "menu: the conditions");
    ComPtr<IUIAutomationElement> menuBar;
    // The result code is dropped on purpose: FindFirst answers S_OK with a null element when
    // nothing matches, so the pointer is what tells.
    if (mainWindow) static_cast<void>(mainWindow->FindFirst(TreeScope_Children, condition.get(), menuBar.put()));
    // Leaves the program instead of counting a failure, because everything below needs the menu
    // bar. The tests that main runs after this one are then not reached.
    if (!menuBar) {
      std::cout << "FAILED: menu: no menu bar under the main window\n";
      std::exit(1);
    }
    // The children of `parent` (control view), and the one named `wanted`.
    const auto childrenOf = [&controlView](IUIAutomationElement* parent) {
      // Asks the model afresh on every call, which lets the checks below see a menu appear and
      // vanish. A null parent and a failed search both give an empty list, the same as an element
      // without children.
      std::vector<ComPtr<IUIAutomationElement>> found;
      ComPtr<IUIAutomationElementArray> array;
      int length = 0;
      if (parent != nullptr && parent->FindAll(TreeScope_Children, controlView.get(), array.put()) == S_OK && array &&
          array->get_Length(&length) == S_OK) {
        for (int index = 0; index < length; ++index) {
          ComPtr<IUIAutomationElement> item;
          // An item that cannot be fetched is left out, so the list may be shorter than `length`.
          if (array->GetElement(index, item.put()) == S_OK) found.push_back(std::move(item));
        }
      }
      return found;
    };
    const auto childNamed = [&childrenOf](IUIAutomationElement* parent, std::wstring_view wanted) {
      // The list lives until the loop ends, so the match can be moved out of it while the other
      // children are released with it. The first child of that name wins; when none has it, the
      // caller gets an empty pointer and has to test it.
      for (ComPtr<IUIAutomationElement>& child : childrenOf(parent)) {
        Bstr name;
        if (child->get_CurrentName(name.put()) == S_OK && name.view() == wanted) return std::move(child);
      }
      return ComPtr<IUIAutomationElement>();
    };
    const ComPtr<IUIAutomationElement> workspace = childNamed(menuBar.get(), L"Workspace");
    ComPtr<IUIAutomationExpandCollapsePattern> expandCollapse;
    if (workspace) {
      // The result comes back through a void**, which the compiler cannot check: the interface
      // identifier must be that of the type `expandCollapse` points to. A failure shows as a
      // pointer still empty, tested next.
      static_cast<void>(workspace->GetCurrentPatternAs(UIA_ExpandCollapsePatternId,
                                                       __uuidof(IUIAutomationExpandCollapsePattern),
                                                       reinterpret_cast<void**>(expandCollapse.put())));
    }
    if (!expandCollapse) {
      std::cout << "FAILED: menu: \"Workspace\" offers no ExpandCollapse\n";
      std::exit(1);
    }
    const auto state = [&expandCollapse] {
      // LeafNode stands for "could not be read". No check below expects it, so a failed read
      // breaks the check whether it wanted Collapsed or Expanded. Every call is one counted read,
      // which the total after finish() relies on.
      ExpandCollapseState current = ExpandCollapseState_LeafNode;
      return expandCollapse->get_CurrentExpandCollapseState(&current) == S_OK ? current : ExpandCollapseState_LeafNode;
    };
    // A closed menu is absent from the children, not listed as an empty one; that is why a client
    // has to expand the item before it can look for "Console".
    check(state() == ExpandCollapseState_Collapsed && childrenOf(workspace.get()).empty(),
          "menu: \"Workspace\" collapsed at first, its menu not listed");
    check(expandCollapse->Expand() == S_OK && state() == ExpandCollapseState_Expanded, "menu: Expand expands it");
    // The item's one child is the menu, and the menu's children are the entries: "Console" is
    // found two levels below "Workspace". The size is tested before front(), which needs a list
    // that is not empty.
    const std::vector<ComPtr<IUIAutomationElement>> menu = childrenOf(workspace.get());
    const ComPtr<IUIAutomationElement> console =
        menu.size() == 1 ? childNamed(menu.front().get(), L"Console") : ComPtr<IUIAutomationElement>();
    ComPtr<IUIAutomationInvokePattern> invoke;
    // Without a "Console" the pattern stays empty, and the check that follows reports it instead
    // of calling through a null pointer.
    if (console) {
      static_cast<void>(console->GetCurrentPatternAs(UIA_InvokePatternId, __uuidof(IUIAutomationInvokePattern),
                                                     reinterpret_cast<void**>(invoke.put())));
    }
    check(invoke && invoke->Invoke() == S_OK, "menu: \"Console\" invoked");
    // Two reads of one item are two objects naming one element.
    const ComPtr<IUIAutomationElement> workspaceAgain = childNamed(menuBar.get(), L"Workspace");
    // Both start as the opposite of the expected answer, so a CompareElements that returned S_OK
    // without writing its result would break the check.
    BOOL same = FALSE;
    BOOL other = TRUE;
    // The two pointers must differ first: were they the same object, the comparison would prove
    // nothing about recognising an element read twice.
    check(workspaceAgain && workspaceAgain.get() != workspace.get() &&
              automation->CompareElements(workspace.get(), workspaceAgain.get(), &same) == S_OK && same == TRUE &&
              automation->CompareElements(workspace.get(), console.get(), &other) == S_OK && other == FALSE,
          "menu: CompareElements tells the same element from another");
    Variant notCached;
    // The element was found without a cache request, so there is no cached value to give. The
    // variant must also stay VT_EMPTY: a caller that looks at the value finds nothing it could
    // take for an identifier.
    check(FAILED(workspace->GetCachedPropertyValue(UIA_RuntimeIdPropertyId, notCached.get())) &&
              V_VT(notCached.get()) == VT_EMPTY,
          "menu: a runtime identifier that was not cached is a failure");
    check(!windows_model::simulation().desktop().nodes.at("console").hidden, "menu: the Console's window shown");
    // The state and the children are asked separately, since they are two answers that must agree:
    // an item that says Expanded while its menu is gone would mislead a client.
    check(state() == ExpandCollapseState_Expanded && childrenOf(workspace.get()).size() == 1,
          "menu: after the Invoke, \"Workspace\" is still expanded and its menu still listed");
    check(expandCollapse->Collapse() == S_OK && state() == ExpandCollapseState_Collapsed &&
              childrenOf(workspace.get()).empty(),
          "menu: Collapse hides the menu");
    check(expandCollapse->Collapse() == S_OK, "menu: Collapse of a collapsed item answers S_OK");
  }
  const windows_model::Outcome outcome = windows_model::finish();
  // Three lines for four actions: the second Collapse answered S_OK but left no line, because it
  // changed nothing. Expand and Invoke are both written as AXPress.
  check(linesOf(outcome.journal, simulated::Call::Perform) ==
            std::vector<std::string>{"perform main-window/Workspace AXPress -> 0",
                                     "perform main-window/Workspace/Console AXPress -> 0",
                                     "perform main-window/Workspace Collapse -> 0"},
        "menu: Expand, Invoke and one Collapse, nothing else performed");
  // One read each at the start, after Expand, after Invoke and after the first Collapse. A check
  // that calls state() once more must raise this number.
  check(outcome.expandCollapseStateReads == 4, "menu: the state reads counted");
  check(outcome.objectsAlive.empty(), "menu: nothing left alive");
}

// An application-modal QDialog of Resolve's ("Save Project", a QDialog shown
// with exec(), as Resolve's saving and autosave dialogs are), owned by the
// main window, hidden until a reaction shows it; its default button.
void addModalDialog(simulated::Desktop& desktop) {
  namespace facts = windows_model::uia_facts;
  // Creates the node and the attribute when they do not exist yet, and stores the value as a read
  // that succeeds.
  const auto set = [&desktop](const std::string& node, std::string_view attribute, simulated::Value value) {
    desktop.nodes[node].attributes[std::string(attribute)] = {platform::kSuccess, std::move(value)};
  };
  set("save-dialog", "AXRole", {std::string("Window")});
  set("save-dialog", "AXTitle", {std::string("Save Project")});
  set("save-dialog", facts::kClassName, {std::string("QDialog")});
  set("save-dialog", facts::kModal, {true});
  set("save-dialog", facts::kInvoke, {true});
  set("save-dialog", facts::kValue, {true});
  set("save-dialog/save", "AXRole", {std::string("Button")});
  set("save-dialog/save", "AXTitle", {std::string("Save")});
  set("save-dialog/save", facts::kClassName, {std::string("QPushButton")});
  set("save-dialog/save", facts::kInvoke, {true});
  set("save-dialog/save", facts::kValue, {true});
  desktop.nodes["save-dialog"].children = {"save-dialog/save"};
  // Hidden at first, so that merely adding the dialog changes nothing: the case without reactions
  // runs with it present and must still launch.
  desktop.nodes["save-dialog"].hidden = true;
  // Entered in two places, as an owned window is in the projection: in the process's list of
  // windows and under the main window that owns it.
  desktop.nodes["resolve"].windows.push_back("save-dialog");
  desktop.nodes["main-window"].children.push_back("save-dialog");
}

// Right before Return the adapter tells whether the command line still holds
// Resolve's keyboard focus. Each case changes Resolve when the command's text
// is written into the command line (after the focus was given, before
// Return); whatever would take the Return ends the launch with the sentence
// and no key pressed at all. The check asks Resolve one thing, its focused
// element; the rest is Win32's (no more state reads than the one after
// "Console").
void returnReachesOnlyTheCommandLine(const std::filesystem::path& folder) {
  using simulated::Reaction;
  // Fires when the value of "command-line" is written, so the change falls between the adapter's
  // giving the focus and its last look before Return. The source is the command line's identifier
  // in direct.json, the layout these cases all use.
  const auto atWrite = [](std::string target, Reaction::Effect effect) {
    return Reaction{.source = "command-line", .target = std::move(target), .trigger = Reaction::Trigger::Write,
                    .attribute = "AXValue", .effect = effect};
  };
  // One change of Resolve and what must come of it. An empty `shownAfter` means that the case has
  // no node to look at afterwards.
  struct Case {
    std::string name;
    std::vector<Reaction> reactions;  // at the write of the command's text
    bool launches;
    std::string shownAfter;  // a node the case must leave shown (it happened)
  };
  // The first case is the control: with no reaction the same desktop launches, so the sentence in
  // the others comes from their reactions and not from the added dialog.
  const std::vector<Case> cases{
      {"the menu Qt held open, closed by the adapter", {}, true, ""},
      {"the Workspace menu open again", {atWrite("main-window/Workspace/menu", Reaction::Effect::Show)}, false,
       "main-window/Workspace/menu"},
      {"the File menu opened (not by the launcher)", {atWrite("main-window/File/menu", Reaction::Effect::Show)}, false,
       "main-window/File/menu"},
      {"a modal dialog in front, focused",
       {atWrite("save-dialog", Reaction::Effect::Show), atWrite("save-dialog/save", Reaction::Effect::Focus)}, false,
       "save-dialog"},
      {"a modal dialog shown without the focus (the Console blocked)", {atWrite("save-dialog", Reaction::Effect::Show)},
       false, "save-dialog"},
      {"the focus in Resolve's main window", {atWrite("timeline", Reaction::Effect::Focus)}, false, ""},
  };
  for (const Case& test : cases) {
    // A new desktop for each case, because the launch takes it over and changes it; nothing of one
    // case may reach the next.
    simulated::Desktop desktop = qt_interface::windowsDesktop(qt_interface::loadInterface(folder / "layouts" / "direct.json"));
    addModalDialog(desktop);
    // Added behind the reactions that the projection made, not put in their place, since the
    // launch still needs the layout's own behaviour to get as far as the write.
    desktop.reactions.insert(desktop.reactions.end(), test.reactions.begin(), test.reactions.end());
    const windows_model::AdapterLaunch launch = windows_model::launchOnWindowsDesktop(std::move(desktop), kArguments);
    const std::string& name = test.name;
    const int failuresBefore = failures;
    const std::vector<std::string> keys = linesOf(launch.journal, simulated::Call::PostKeyEvent);
    const auto focusReads = std::count_if(launch.journal.begin(), launch.journal.end(), [](const simulated::JournalEntry& entry) {
      return entry.text.starts_with("read resolve AXFocusedUIElement");
    });
    // The reactions hang on this write. Without it a case could end with status 1 for an earlier
    // reason and never try the check before Return.
    check(storedText(launch.desktopAfter, "command-line", "AXValue").starts_with("dofile(\""),
          name + ": the command was written before the check");
    // Asked of every case, the refused ones too: exactly one read means that the check took place
    // and that it was not repeated in the hope of a better answer.
    check(focusReads == 1 && launch.expandCollapseStateReads == 1,
          name + ": one focus read, one state read (" + std::to_string(focusReads) + ", " +
              std::to_string(launch.expandCollapseStateReads) + ")");
    // Shows that the reaction took effect and that the launcher did not undo it, for example by
    // closing a menu it had not opened.
    if (!test.shownAfter.empty()) {
      check(!launch.desktopAfter.nodes.at(test.shownAfter).hidden, name + ": " + test.shownAfter + " shown");
    }
    if (test.launches) {
      check(launch.status == 0 && keys.size() == 2, name + ": status 0, Return pressed");
      check(launch.returnReceivers == std::vector<std::string>{"command-line"},
            name + ": Return reached the command line (it reached: " + joined(launch.returnReceivers) + ")");
    } else {
      check(launch.status == 1, name + ": status " + std::to_string(launch.status));
      check(linesOf(launch.journal, simulated::Call::Alert) ==
                std::vector<std::string>{"alert \"Telmon Captions\" \"" +
                                         std::string(automation::sentences::kConsoleLostFocus) + "\" [OK]"},
            name + ": the sentence that the Console lost the focus");
      // Two views of the same thing: no key event was posted, and no element of Resolve took a
      // Return.
      check(keys.empty() && launch.returnReceivers.empty(), name + ": no key pressed, nothing received one");
    }
    check(launch.objectsAlive.empty() && launch.adapterObjectsAlive == 0, name + ": nothing left alive");
    if (failures != failuresBefore) std::cout << name << " on Windows:\n" << journalOf(launch);
  }
}

// What Qt's bridge shows of the containers and windows, where the layouts'
// outcomes alone would not tell which rule made them.
void projectionShowsWhatQtShows(const std::filesystem::path& folder) {
  // Projects a layout without launching anything, so the checks below look at the tree itself and
  // a broken one points at the projection, not at the adapter.
  const auto desktopOf = [&folder](const char* layout) {
    return qt_interface::windowsDesktop(qt_interface::loadInterface(folder / "layouts" / layout));
  };
  const simulated::Desktop scroll = desktopOf("scroll-area.json");
  check(storedText(scroll, "scroll", "AXRole") == "Group" && scroll.nodes.at("scroll").children ==
                                                                  std::vector<std::string>{"scroll/viewport"},
        "a QScrollArea is a Group (role Client) over its viewport");
  // The editors sit two levels below the scroll area, which a search of its direct children would
  // miss.
  check(scroll.nodes.at("scroll/viewport").children == std::vector<std::string>{"scroll/content"} &&
            scroll.nodes.at("scroll/content").children == std::vector<std::string>{"console-output", "command-line"},
        "the viewport holds the content widget, which holds the editors");
  const simulated::Desktop splitter = desktopOf("splitter.json");
  check(storedText(splitter, "splitter", "AXRole") == "Custom" &&
            storedText(splitter, "splitter", std::string(windows_model::uia_facts::kClassName)) == "QSplitter",
        "a QSplitter is a Custom of class QSplitter");
  // Qt keeps a splitter's handle 0 hidden, so two editors leave one visible handle, number 1, and
  // it stands between them in the order of the children.
  check(splitter.nodes.at("splitter").children ==
            std::vector<std::string>{"console-output", "splitter/handle1", "command-line"},
        "its visible handle between the editors");
  const simulated::Desktop group = desktopOf("group-box.json");
  check(storedText(group, "group", "AXRole") == "Group" && storedText(group, "group", "AXTitle") == "Lua",
        "a QGroupBox is a Group named by its title");
  const simulated::Desktop owned = desktopOf("plugin-window-owned.json");
  const std::vector<std::string>& mainChildren = owned.nodes.at("main-window").children;
  // Looks at the last two children, since the main window's own widgets come before the windows it
  // owns. The size is tested first because size() - 2 is unsigned and would wrap round to a huge
  // index for fewer than two.
  check(mainChildren.size() >= 2 && mainChildren[mainChildren.size() - 2] == "console" &&
            mainChildren.back() == "plugin-window",
        "owned windows under their owner");
  // The owned windows appear here as well as under their owner, so a client that walks both the
  // list and the tree meets them twice.
  check(owned.nodes.at("resolve").windows == std::vector<std::string>{"main-window", "console", "plugin-window"},
        "every top-level window in the process's list");
  check(storedText(owned, "command-line", "AXRole") == "Edit" &&
            storedText(owned, "command-line", std::string(windows_model::uia_facts::kClassName)) == "QPlainTextEdit",
        "a QPlainTextEdit is an Edit of its class");
}

}  // namespace

// Ends with 2 for a wrong command line, 1 when a check broke and 0 when all hold, so a caller can
// tell a wrong call from a failed test.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: telmon_windows_qt_layouts_test QT_INTERFACE_FOLDER\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::vector<std::filesystem::path> layouts;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "layouts")) {
    if (entry.path().extension() == ".json") layouts.push_back(entry.path());
  }
  // A directory is listed in no particular order; sorting makes two runs report the layouts in the
  // same one.
  std::sort(layouts.begin(), layouts.end());
  // Without this an empty folder would pass the loop below with no check made at all.
  check(!layouts.empty(), "the layout table is there");
  for (const std::filesystem::path& layout : layouts) layoutEndsAsExpected(layout);
  // The remaining tests open their layouts by name from the same folder, so direct.json,
  // scroll-area.json, splitter.json, group-box.json and plugin-window-owned.json have to keep
  // their names.
  olderQtEndsWithTheMenuSentence(folder);
  menuStaysOpenUntilCollapsed(folder);
  returnReachesOnlyTheCommandLine(folder);
  projectionShowsWhatQtShows(folder);
  std::cout << layouts.size() << " layouts on Windows: " << (failures == 0 ? "every check holds\n" : "checks broken\n");
  return failures == 0 ? 0 : 1;
}
