// The model's COM contracts, as Microsoft documents them, and what the
// Windows adapter does where Windows differs from the scenario files (the
// sentences of its own, executables compared without regard to case, values
// as UTF-16 BSTRs), each ending with no COM object of the model alive.
//
//   telmon_windows_model_contract_test     (exit status 0 when every check holds)

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "automation/sentences.hpp"
#include "facts_translation.hpp"
#include "platform/macos/macos_facts.hpp"
#include "platform/simulated/scenario_file.hpp"
#include "platform/windows/uia/com_handles.hpp"
#include "platform/windows/windows_facts.hpp"
#include "platform/windows/uia/role_mapping.hpp"
#include "platform/windows/windows_platform.hpp"
#include "shell/run_launcher.hpp"
#include "windows_launch.hpp"
#include "windows_model.hpp"

namespace {

using namespace telmon;
using platform::windows_desktop::Bstr;
using platform::windows_desktop::ComPtr;

// Broken checks are counted, not fatal, so one run reports all that fail; main turns the count
// into the exit status. comContracts alone stops early, where going on would use a null element.
int failures = 0;

void check(bool holds, const std::string& what) {
  if (!holds) {
    ++failures;
    std::cout << "FAILED: " << what << '\n';
  }
}

// Gives the text of the last alert in the journal, or an empty string when none was shown, which
// then differs from any line alertOf builds.
std::string lastAlert(const simulated::Journal& journal) {
  std::string alert;
  for (const auto& entry : journal) {
    if (entry.call == simulated::Call::Alert) alert = entry.text;
  }
  return alert;
}

// Builds the whole journal line of an alert, so a comparison with lastAlert covers the title and
// the single OK button as well as the sentence.
std::string alertOf(std::string_view sentence) {
  return "alert \"Telmon Captions\" \"" + std::string(sentence) + "\" [OK]";
}

simulated::Desktop example(const std::string& examples, const char* name) {
  return simulated::loadScenarioFile(examples + "/" + name);
}

// ---- COM contracts of the model (called directly, as a client would)

void comContracts(const simulated::Desktop& consoleOpen) {
  // begin sets up the model before the factory is called. The handles below live in an inner block
  // so that they release their objects before finish takes stock; at function scope they would
  // still be held then and be reported as alive.
  windows_model::begin(windows_model::windowsDesktop(consoleOpen));
  {
    IUIAutomation* raw = nullptr;
    check(windows_model::createAutomation(nullptr) == E_POINTER, "the factory: E_POINTER for a null out parameter");
    check(windows_model::createAutomation(&raw) == S_OK && raw != nullptr, "the factory gives an IUIAutomation");
    // adopt takes over the one reference the factory handed out. raw is not released separately:
    // that would be a second release of the same reference.
    const auto automation = ComPtr<IUIAutomation>::adopt(raw);

    // Starts as a non-null junk value, so that finding null afterwards proves the failing call
    // cleared it. notThere and past below start the same way.
    void* unknown = reinterpret_cast<void*>(1);
    check(automation->QueryInterface(IID_IUIAutomationElement, &unknown) == E_NOINTERFACE && unknown == nullptr,
          "QueryInterface of another interface: E_NOINTERFACE and null");
    check(automation->QueryInterface(IID_IUnknown, nullptr) == E_POINTER, "QueryInterface: E_POINTER");
    check(automation->GetRootElement(nullptr) == E_POINTER, "GetRootElement: E_POINTER");

    ComPtr<IUIAutomationElement> root;
    check(automation->GetRootElement(root.put()) == S_OK && root, "GetRootElement");
    ComPtr<IUIAutomationCondition> controlView;
    check(automation->get_ControlViewCondition(controlView.put()) == S_OK, "get_ControlViewCondition");
    ComPtr<IUIAutomationPropertyCondition> asProperty;
    // The condition comes typed as a plain IUIAutomationCondition; only QueryInterface shows that
    // it is a property condition whose property can be read.
    check(controlView->QueryInterface(IID_IUIAutomationPropertyCondition, reinterpret_cast<void**>(asProperty.put())) == S_OK,
          "the control view condition is a property condition");
    PROPERTYID property = 0;
    check(asProperty->get_PropertyId(&property) == S_OK && property == UIA_IsControlElementPropertyId,
          "the control view selects control elements");

    // The process's windows: Win32's list, each window's element from its handle.
    const auto win32 = windows_model::makeWin32Desktop();
    // The order of the list counts: index 0 is the main window and index 1 the Console, and the
    // code below takes handles[1] on that footing.
    const std::vector<platform::windows_desktop::WindowHandle> handles = win32->topLevelWindowsOf(4242);
    check(handles.size() == 2, "two windows (the main window and the Console)");
    // Both arguments are null here: the missing out parameter decides the answer, whatever the
    // window handle is.
    check(automation->ElementFromHandle(nullptr, nullptr) == E_POINTER, "ElementFromHandle: E_POINTER");
    ComPtr<IUIAutomationElement> console;
    // The size is tested first, so a list that is too short breaks this check instead of reading
    // past its end.
    check(handles.size() == 2 &&
              automation->ElementFromHandle(reinterpret_cast<UIA_HWND>(handles[1]), console.put()) == S_OK && console,
          "ElementFromHandle");
    // Everything after this point calls through console, so a null one ends the program here with
    // status 1 instead of crashing in the next call.
    if (!console) {
      std::cout << "FAILED: no element for the Console's window\n";
      std::exit(1);
    }
    Bstr name;
    check(console->get_CurrentName(nullptr) == E_POINTER, "get_CurrentName: E_POINTER");
    check(console->get_CurrentName(name.put()) == S_OK && name.view() == L"Console", "the Console's name as a BSTR");
    // The handle travels in a circle: Win32 listed it, ElementFromHandle turned it into an
    // element, and the element must give back the same value.
    UIA_HWND handle = nullptr;
    check(console->get_CurrentNativeWindowHandle(&handle) == S_OK &&
              reinterpret_cast<platform::windows_desktop::WindowHandle>(handle) == handles[1],
          "a top-level window's handle is the one Win32 listed");

    ComPtr<IUIAutomationCacheRequest> cache;
    check(automation->CreateCacheRequest(cache.put()) == S_OK && cache, "CreateCacheRequest");
    // A cached getter can answer only for a property put in the request beforehand:
    // get_CachedClassName and get_CachedName below depend on this loop.
    for (PROPERTYID cached : {UIA_ControlTypePropertyId, UIA_NamePropertyId, UIA_ClassNamePropertyId}) {
      check(cache->AddProperty(cached) == S_OK, "AddProperty");
    }
    IUIAutomationElementArray* notThere = reinterpret_cast<IUIAutomationElementArray*>(1);
    check(console->FindAllBuildCache(TreeScope_Children, controlView.get(), cache.get(), nullptr) == E_POINTER,
          "FindAllBuildCache: E_POINTER");
    // With a valid out parameter but no condition the error is E_INVALIDARG, and the out parameter
    // must still be cleared, so that a client that ignores the result finds null and not a stale
    // pointer.
    check(console->FindAllBuildCache(TreeScope_Children, nullptr, cache.get(), &notThere) == E_INVALIDARG &&
              notThere == nullptr,
          "FindAllBuildCache without a condition: E_INVALIDARG, and null");
    ComPtr<IUIAutomationElementArray> children;
    check(console->FindAllBuildCache(TreeScope_Children, controlView.get(), cache.get(), children.put()) == S_OK,
          "the Console's children, with their properties cached");
    int length = 0;
    check(children->get_Length(&length) == S_OK && length == 3, "three children");
    IUIAutomationElement* past = reinterpret_cast<IUIAutomationElement*>(1);
    // Indexes run from 0 to length - 1: with three children 2 is the last, and length itself, 3,
    // is the first one refused.
    check(children->GetElement(length, &past) == E_INVALIDARG && past == nullptr,
          "GetElement past the end: E_INVALIDARG, null");
    ComPtr<IUIAutomationElement> commandLine;
    check(children->GetElement(2, commandLine.put()) == S_OK, "the command line");
    // handle still holds the Console's window handle from the check above, so null here shows that
    // the call wrote its answer and did not merely leave the variable alone.
    check(commandLine->get_CurrentNativeWindowHandle(&handle) == S_OK && handle == nullptr,
          "a Qt control has no window handle of its own");
    CONTROLTYPEID type = 0;
    check(commandLine->get_CurrentControlType(&type) == S_OK && type == UIA_EditControlTypeId,
          "a scenario's text area is an Edit, as Qt reports its editors");
    Bstr className;
    check(commandLine->get_CachedClassName(className.put()) == S_OK && className.view() == L"QPlainTextEdit",
          "of class QPlainTextEdit");
    // Only unnamed containers are looked through (see roles), so a name on each scenario element
    // keeps the adapter from skipping it and listing its children in its place.
    Bstr cachedName;
    check(commandLine->get_CachedName(cachedName.put()) == S_OK && !cachedName.view().empty(),
          "a scenario's element has a name: nothing in a scenario in macOS's shape is looked through");

    platform::windows_desktop::Variant rectangle;
    check(commandLine->GetCurrentPropertyValue(UIA_BoundingRectanglePropertyId, rectangle.get()) == S_OK &&
              V_VT(rectangle.get()) == (VT_R8 | VT_ARRAY),
          "the bounding rectangle is a SAFEARRAY of doubles");
    // The type is tested again because V_ARRAY reads a union: with another type in the variant it
    // would take unrelated bits for an array pointer.
    if (V_VT(rectangle.get()) == (VT_R8 | VT_ARRAY)) {
      double height = 0;
      // The array holds left, top, width and height in that order, so index 3 is the height.
      LONG index = 3;
      check(SafeArrayGetElement(V_ARRAY(rectangle.get()), &index, &height) == S_OK && height == 22, "its height");
    }

    // Success alone does not mean that the pattern is there: a client has to test the pointer as
    // well as the result.
    ComPtr<IUIAutomationInvokePattern> noInvoke;
    check(console->GetCurrentPatternAs(UIA_InvokePatternId, __uuidof(IUIAutomationInvokePattern),
                                       reinterpret_cast<void**>(noInvoke.put())) == S_OK && !noInvoke,
          "a pattern the element does not support: S_OK and null");
    ComPtr<IUIAutomationValuePattern> value;
    check(commandLine->GetCurrentPatternAs(UIA_ValuePatternId, IID_IUIAutomationValuePattern,
                                           reinterpret_cast<void**>(value.put())) == S_OK && value,
          "the Value pattern");
    // A value with an embedded NUL and a character outside the BMP, written
    // and read back whole (BSTRs carry their length).
    const std::wstring text{L'a', L'\0', L'b', 0xD83C, 0xDFAC};
    // Five UTF-16 units: a, NUL, b and the surrogate pair D83C DFAC, which is the one character
    // U+1F3AC. Code that stopped at the first NUL would keep only the a, and the comparison after
    // the read would fail.
    const Bstr written = Bstr::of(text);
    check(value->SetValue(written.get()) == S_OK, "SetValue");
    Bstr read;
    check(value->get_CurrentValue(read.put()) == S_OK && read.view() == text, "the value read back whole");
    check(commandLine->SetFocus() == S_OK, "SetFocus");
    // Starts as FALSE, so TRUE can only come from the call.
    BOOL focused = FALSE;
    check(commandLine->get_CurrentHasKeyboardFocus(&focused) == S_OK && focused == TRUE, "the focus arrived");
  }
  // Ends the run that begin started and names what is still held; each begin in this program is
  // paired with a finish, save in misuse, which is meant to abort.
  const windows_model::Outcome outcome = windows_model::finish();
  check(outcome.objectsAlive.empty(), "no COM object alive after the calls above");
}

// The counterpart of the empty lists checked elsewhere: it proves that finish can see a leak,
// without which those checks would mean nothing. Raw pointers are used because a ComPtr would
// release the root by itself.
void leakIsReported(const simulated::Desktop& consoleOpen) {
  windows_model::begin(windows_model::windowsDesktop(consoleOpen));
  IUIAutomation* automation = nullptr;
  check(windows_model::createAutomation(&automation) == S_OK, "the factory");
  IUIAutomationElement* root = nullptr;
  check(automation->GetRootElement(&root) == S_OK, "GetRootElement");
  automation->Release();  // the root is not released
  const windows_model::Outcome outcome = windows_model::finish();
  // Compares the whole list, so the automation object, which was released, must not appear, and
  // the root must appear once under its registered name.
  check(outcome.objectsAlive == std::vector<std::string>{"IUIAutomationElement (the desktop)"},
        "an element never released is named at the end");
}

// ---- The adapter where Windows differs

void roles() {
  using platform::windows_desktop::launcherRole;
  using platform::windows_desktop::Place;
  using platform::windows_desktop::isLookedThrough;
  // One row of the mapping: the three things launcherRole decides from, and the role it must give.
  struct Case {
    int controlType;
    Place place;
    const wchar_t* className;
    const char* expected;
  };
  // The place decides where the control type cannot: the same MenuItem is an AXMenuBarItem
  // directly in a menu bar and an AXMenuItem elsewhere. For Edit, an unknown or empty class counts
  // as a text area and only QLineEdit as a field; for Text, QLabel stays static text.
  const Case cases[] = {
      {UIA_WindowControlTypeId, Place::TopLevel, L"QWidget", "AXWindow"},
      {UIA_MenuBarControlTypeId, Place::Inner, L"QMenuBar", "AXMenuBar"},
      {UIA_MenuItemControlTypeId, Place::MenuBarItem, L"", "AXMenuBarItem"},
      {UIA_MenuItemControlTypeId, Place::Inner, L"", "AXMenuItem"},
      {UIA_MenuControlTypeId, Place::Inner, L"QMenu", "AXMenu"},
      {UIA_DocumentControlTypeId, Place::Inner, L"", "AXTextArea"},
      // Qt reports all its editors as Edit: the class decides.
      {UIA_EditControlTypeId, Place::Inner, L"QPlainTextEdit", "AXTextArea"},
      {UIA_EditControlTypeId, Place::Inner, L"QTextEdit", "AXTextArea"},
      {UIA_EditControlTypeId, Place::Inner, L"QLineEdit", "AXTextField"},
      {UIA_EditControlTypeId, Place::Inner, L"ConsoleCommandLine", "AXTextArea"},  // a program's own subclass
      {UIA_EditControlTypeId, Place::Inner, L"", "AXTextArea"},
      // ... or Text, while an input method is configured.
      {UIA_TextControlTypeId, Place::Inner, L"QPlainTextEdit", "AXTextArea"},
      {UIA_TextControlTypeId, Place::Inner, L"QLineEdit", "AXTextField"},
      {UIA_TextControlTypeId, Place::Inner, L"QLabel", "AXStaticText"},
      {UIA_CustomControlTypeId, Place::Inner, L"QSplitter", "uia:50025"},  // any other control type by its number
  };
  for (const Case& c : cases) {
    const std::string role = launcherRole(c.controlType, c.place, c.className);
    check(role == c.expected, "control type " + std::to_string(c.controlType) + " of class " +
                                   platform::windows_desktop::toUtf8(c.className) + ": " + role);
  }
  // Looked through: the unnamed containers Qt's macOS bridge hides.
  check(isLookedThrough(UIA_GroupControlTypeId, L""), "an unnamed Group (a plain QWidget, a QScrollArea)");
  check(isLookedThrough(UIA_CustomControlTypeId, L""), "an unnamed Custom (a QFrame, a QSplitter)");
  check(isLookedThrough(UIA_PaneControlTypeId, L"") && isLookedThrough(UIA_ToolBarControlTypeId, L""),
        "an unnamed Pane or ToolBar");
  // The same control type as the first case, now with a name: a name alone is enough to keep a
  // container in the tree.
  check(!isLookedThrough(UIA_GroupControlTypeId, L"Lua"), "not a named Group (a QGroupBox's title)");
  // These are unnamed too, yet stay: being unnamed is not enough, the control type has to be one
  // of the containers.
  check(!isLookedThrough(UIA_WindowControlTypeId, L"") && !isLookedThrough(UIA_EditControlTypeId, L"") &&
            !isLookedThrough(UIA_MenuBarControlTypeId, L""),
        "not a window, an editor or a menu bar");
}

std::vector<std::string> kArguments{"C:\\Program Files\\Telmon Captions\\telmon-captions-launcher.exe"};

// Checks one finished launch: its status, its last alert and that neither the model's COM objects
// nor the adapter's own remain. An empty sentence leaves the alert unchecked. A broken alert check
// prints the alert that was shown, or nothing after the colon when there was none.
void endsWith(const windows_model::AdapterLaunch& launch, int status, std::string_view sentence, const char* what) {
  check(launch.status == status, std::string(what) + ": status " + std::to_string(launch.status));
  if (!sentence.empty()) check(lastAlert(launch.journal) == alertOf(sentence), std::string(what) + ": " + lastAlert(launch.journal));
  check(launch.objectsAlive.empty() && launch.adapterObjectsAlive == 0, std::string(what) + ": nothing left alive");
}

void adapterDifferences(const std::string& examples) {
  using namespace platform::windows_desktop;
  // The common starting point: each case below changes one condition, in a copy of this desktop or
  // in the model's options, so a different ending can be put down to that condition.
  const simulated::Desktop closed = example(examples, "console-closed.json");

  simulated::Desktop untrusted = closed;
  untrusted.trusted = false;
  endsWith(windows_model::launchThroughAdapter(untrusted, kArguments), 1, kUiAutomationUnavailable,
           "UI Automation that cannot be created");

  windows_model::ModelOptions withheld;
  withheld.focusWithheld = true;
  endsWith(windows_model::launchThroughAdapter(closed, kArguments, withheld), 1, kForegroundRefused,
           "the focus kept from Resolve");

  // Another program in front when Return is due: as UI Automation's focus
  // and Windows' foreground window, or only as the latter (it came forward
  // between the two reads). No key, the sentence.
  windows_model::ModelOptions otherFocused;
  otherFocused.otherProgramFocused = true;
  otherFocused.otherProgramInFront = true;
  windows_model::ModelOptions otherInFront;
  otherInFront.otherProgramInFront = true;
  for (const auto& [options, what] : {std::pair{otherFocused, "another program focused and in front"},
                                      std::pair{otherInFront, "another program in front after the focus read"}}) {
    // The launch is kept, not passed straight to endsWith, because its journal and the receivers
    // of Return are examined afterwards.
    const windows_model::AdapterLaunch launch = windows_model::launchThroughAdapter(closed, kArguments, options);
    endsWith(launch, 1, automation::sentences::kConsoleLostFocus, what);
    bool keyPosted = false;
    for (const auto& entry : launch.journal) keyPosted = keyPosted || entry.call == simulated::Call::PostKeyEvent;
    // Two separate witnesses: the journal shows no key being posted, and the model saw Return
    // arrive nowhere.
    check(!keyPosted && launch.returnReceivers.empty(), std::string(what) + ": no key posted");
  }

  windows_model::ModelOptions readOnly;
  readOnly.readOnlyValues = true;
  const windows_model::AdapterLaunch refused = windows_model::launchThroughAdapter(closed, kArguments, readOnly);
  endsWith(refused, 1, automation::sentences::kCouldNotFocus, "a read-only command line");
  bool wrote = false;
  // Looks for AXValue followed directly by a quoted text, the form of a write with its new value;
  // a journal line that merely names AXValue does not count.
  for (const auto& entry : refused.journal) wrote = wrote || entry.text.find(" AXValue \"") != std::string::npos;
  check(!wrote, "a read-only command line is never written");

  windows_model::ModelOptions noFolder;
  noFolder.noRoamingFolder = true;
  endsWith(windows_model::launchThroughAdapter(closed, kArguments, noFolder), 1, kNoRoamingFolder,
           "no roaming folder");

  windows_model::ModelOptions hung;
  hung.namesTimeOut = true;
  endsWith(windows_model::launchThroughAdapter(closed, kArguments, hung), 1, kResolveNotAnswering,
           "Resolve not answering");

  // Executables compare without regard to case.
  simulated::Desktop upperCase = windows_model::windowsDesktop(closed);
  // Changed after windowsDesktop has put the executable's name in place of the scenario's
  // identifier, so the adapter meets a name that differs from Resolve.exe in case only. Index 1 is
  // Resolve's record in this example.
  upperCase.runningApplications[1].bundleIdentifier = "RESOLVE.EXE";
  windows_model::begin(upperCase);
  {
    // Built by hand over the model in a block of its own: the adapter must be destroyed, and its
    // COM objects released with it, before finish counts them.
    platform::windows_desktop::WindowsPlatform adapter(windows_model::makeWin32Desktop(), &windows_model::createAutomation);
    std::ostringstream output;
    check(shell::runLauncher(adapter, kArguments, output) == 0, "RESOLVE.EXE is Resolve");
  }
  check(windows_model::finish().objectsAlive.empty(), "RESOLVE.EXE: nothing left alive");
}

}  // namespace

// A client's mistakes the model must catch, each in a run of its own (it
// aborts, naming the class): a second Release, a call after the last Release.
int misuse(const std::string& examples, const std::string& kind) {
  // No finish follows: the run is meant to end in the abort of mustBeAlive.
  windows_model::begin(windows_model::windowsDesktop(example(examples, "console-open.json")));
  IUIAutomation* automation = nullptr;
  static_cast<void>(windows_model::createAutomation(&automation));
  // Gives back the only reference. The model keeps the released object until the launch ends, so
  // the pointer still leads to an object that can recognise the next call as a mistake.
  automation->Release();
  // Any other word selects the call after release, not just the one named in the usage line.
  if (kind == "--over-release") {
    automation->Release();
  } else {
    IUIAutomationElement* root = nullptr;
    static_cast<void>(automation->GetRootElement(&root));
  }
  // Reached only when the model let the mistake pass; the message tells this ending from the
  // abort.
  std::cout << "Windows model: the misuse was not caught\n";
  return 1;
}

int main(int argc, char** argv) {
  // A misuse run goes before everything else and runs alone, since the abort it provokes would cut
  // off any checks after it.
  if (argc == 3) return misuse(argv[1], argv[2]);
  if (argc != 2) {
    std::cerr << "usage: telmon_windows_model_contract_test EXAMPLES_FOLDER [--over-release | --call-after-release]\n";
    return 2;
  }
  const std::string examples = argv[1];
  // The runs follow one another, each finishing its model before the next begins; roles needs no
  // model, as it only calls the mapping functions.
  comContracts(example(examples, "console-open.json"));
  leakIsReported(example(examples, "console-open.json"));
  roles();
  adapterDifferences(examples);
  std::cout << (failures == 0 ? "Windows model: every contract holds\n" : "Windows model: contracts broken\n");
  return failures == 0 ? 0 : 1;
}
