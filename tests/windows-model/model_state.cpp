// The launch in progress, the model's objects and window handles, and what
// the model checks when a launch ends.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "model_com.hpp"
#include "windows_model.hpp"

namespace telmon::windows_model {
namespace {

// Everything a launch gathers lives in this one object, so resetting it in finish() clears all of
// it, and the next begin() starts with empty lists and zero counters.
struct Launch {
  Launch(simulated::Desktop desktop, ModelOptions given) : simulation(std::move(desktop)), options(given) {}
  simulated::DesktopSimulation simulation;
  ModelOptions options;
  std::vector<ModelObject*> objects;  // every object made, released ones too, until finish()
  std::vector<WindowTarget> windows;  // handle = kFirstHandle + 4 * index
  std::string focused;
  std::string foregroundApplication;
  platform::ProcessId foregroundPid = 0;
  std::vector<std::string> runtimeNodes;  // runtime number = index + 1
  std::vector<std::string> returnReceivers;
  int expandCollapseStateReads = 0;
};

// The optional is made on first use and never destroyed, so nothing that runs at exit can meet it
// dead. It is empty between launches.
std::optional<Launch>& current() {
  static auto* const launch = new std::optional<Launch>;
  return *launch;
}

// The accessors below go through here, so a call before begin() or after finish() aborts with a
// message instead of reading an empty optional.
Launch& launch() {
  if (!current()) contractBroken("UI Automation or Win32 was called outside a launch");
  return *current();
}

// Above zero, so that a null handle falls below the range and windowTarget() finds nothing for it.
constexpr platform::windows_desktop::WindowHandle kFirstHandle = 0x10010;

}  // namespace

// Does not return. The length is passed to fprintf because a string_view need not end in a null
// character, and the flush comes before abort(), which need not write out buffered text.
void contractBroken(std::string_view what) {
  std::fprintf(stderr, "Windows model: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

void unmodelledCall(const char* interfaceAndMethod) {
  contractBroken(std::string(interfaceAndMethod) + " was called, which the model does not answer");
}

void begin(simulated::Desktop windowsDesktop, ModelOptions options) {
  if (current()) contractBroken("a launch began while another was in progress");
  current().emplace(std::move(windowsDesktop), options);
}

const ModelOptions& modelOptions() { return launch().options; }

simulated::DesktopSimulation& simulation() { return launch().simulation; }

// The outcome is filled before reset(), which destroys the launch that `ended` refers to. Objects
// still referenced are listed by name, then deleted like the others, so no pointer to a model
// object may be used after this call.
Outcome finish() {
  Launch& ended = launch();
  Outcome outcome{ended.simulation.journal(), ended.simulation.desktop(), {}, std::move(ended.returnReceivers),
                  ended.expandCollapseStateReads};
  for (ModelObject* object : ended.objects) {
    if (object->references() > 0) outcome.objectsAlive.push_back(object->name());
    delete object;
  }
  current().reset();
  return outcome;
}

// The list owns the object from here on: finish() deletes it, so it must come from new and nobody
// else may delete it.
ModelObject::ModelObject(std::string name) : name_(std::move(name)) { launch().objects.push_back(this); }

ULONG ModelObject::addReference() {
  mustBeAlive("AddRef");
  return static_cast<ULONG>(++references_);
}

// Reaching zero runs lastReleased() but frees nothing. The object stays in memory until finish(),
// so a late call through an old pointer still finds a count of 0 and aborts with the object's
// name.
ULONG ModelObject::releaseReference() {
  if (references_ <= 0) contractBroken(name_ + " was released more often than it was referenced");
  if (--references_ == 0) lastReleased();
  return static_cast<ULONG>(references_);
}

void ModelObject::mustBeAlive(const char* method) const {
  if (references_ <= 0) contractBroken(name_ + "::" + method + " was called after its last Release");
}

// One code can give two answers: kCannotComplete is a timeout when an action was asked for, and an
// unavailable element when something was read.
HRESULT hresultOf(platform::ResultCode code, bool action) {
  switch (code) {
    case platform::kSuccess: return S_OK;
    case platform::kCannotComplete:
      return action ? platform::windows_desktop::kUiaTimeout : platform::windows_desktop::kUiaElementNotAvailable;
    case -25202: return platform::windows_desktop::kUiaElementNotAvailable;  // an invalid element
    case -25205:                                                             // attribute unsupported
    case -25206: return platform::windows_desktop::kUiaNotSupported;        // action unsupported
    default: return E_FAIL;
  }
}

// The same main window, node and record give the same handle for the whole launch; application and
// pid are not compared. Entries are only appended, so handles stay valid: the third new window
// gets 0x10010 + 4 * 2 = 0x10018.
platform::windows_desktop::WindowHandle handleFor(WindowTarget target) {
  std::vector<WindowTarget>& windows = launch().windows;
  for (std::size_t index = 0; index < windows.size(); ++index) {
    WindowTarget& known = windows[index];
    if (known.mainWindow == target.mainWindow && known.node == target.node && known.record == target.record) {
      // A window first met by its handle, listed later as a process's.
      if (!target.application.empty()) {
        known.application = std::move(target.application);
        known.pid = target.pid;
      }
      return kFirstHandle + 4 * index;
    }
  }
  windows.push_back(std::move(target));
  return kFirstHandle + 4 * (windows.size() - 1);
}

// The reverse of handleFor(): 0x10014 is index 1, while 0x10012 leaves a remainder of 2 and gives
// null, as does an index past the end. The pointer goes into the vector, so a later handleFor()
// that adds a window can invalidate it.
const WindowTarget* windowTarget(platform::windows_desktop::WindowHandle handle) {
  const std::vector<WindowTarget>& windows = launch().windows;
  if (handle < kFirstHandle || (handle - kFirstHandle) % 4 != 0) return nullptr;
  const std::size_t index = (handle - kFirstHandle) / 4;
  return index < windows.size() ? &windows[index] : nullptr;
}

// A reference into the launch, as with the two accessors that follow: a write through it changes
// the launch's state, and it must not be kept past finish().
std::string& focusedNode() { return launch().focused; }

std::string& foregroundApplication() { return launch().foregroundApplication; }

platform::ProcessId& foregroundPid() { return launch().foregroundPid; }

std::string focusedNodeOf(const std::string& application) { return simulation().focusedElementOf(application); }

// Numbers follow the order of first asking and hold for one launch: asking for a, b, a gives 1, 2,
// 1.
int runtimeNumberOf(const std::string& node) {
  std::vector<std::string>& nodes = launch().runtimeNodes;
  const auto found = std::find(nodes.begin(), nodes.end(), node);
  if (found != nodes.end()) return static_cast<int>(found - nodes.begin()) + 1;
  nodes.push_back(node);
  return static_cast<int>(nodes.size());
}

std::vector<std::string>& returnReceivers() { return launch().returnReceivers; }

int& expandCollapseStateReads() { return launch().expandCollapseStateReads; }

// Whether `node` is `wanted` or has it among its descendants (the scenario's
// children; a node met twice is looked at once).
bool holds(const std::string& node, const std::string& wanted) {
  // Without this, an empty name would match an empty `node`.
  if (wanted.empty()) return false;
  const auto& nodes = simulation().desktop().nodes;
  std::vector<std::string> pending{node};
  std::set<std::string> seen;
  while (!pending.empty()) {
    const std::string current = std::move(pending.back());
    pending.pop_back();
    if (current == wanted) return true;
    // This also ends the walk when children form a cycle.
    if (!seen.insert(current).second) continue;
    const auto found = nodes.find(current);
    if (found != nodes.end()) pending.insert(pending.end(), found->second.children.begin(), found->second.children.end());
  }
  return false;
}

// A process that is not listed, or is listed without an element, gets a made-up name from its
// number: 77 becomes "pid:77".
std::string applicationNodeOf(platform::ProcessId pid) {
  for (const simulated::RunningApplication& app : simulation().desktop().runningApplications) {
    if (app.pid == pid && app.element) return *app.element;
  }
  return "pid:" + std::to_string(pid);
}

}  // namespace telmon::windows_model
