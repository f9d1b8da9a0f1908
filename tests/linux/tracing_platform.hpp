/*
 * Wraps a LinuxPlatform behind the Platform interface and reports what its calls cost. Calls that
 * go through traced() are measured by reading counters and clocks before and after them; the
 * others, such as text() or listCount(), are forwarded without leaving a line. Results are handed
 * back unchanged. While peers are named, their CPU time per call is also added to a total for each
 * peer that leaves pauses out, and writePeersSummary() prints the totals reached so far. The inner
 * platform and the stream are held by reference and must outlive the object.
 */
#pragma once
// A platform that forwards every call to another and writes one line per
// call: what was asked, what came back, how long it took, how many bus
// round trips it cost, and the CPU time it took this process and, when their
// processes are named, the peers that answered it. For looking at a live
// launch, not for tests.

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "cpu_clocks.hpp"
#include "platform/linux/linux_platform.hpp"

namespace telmon::testing {

// Nothing here locks the stream or the totals, so calls have to come from one thread at a time.
class TracingPlatform final : public platform::Platform {
 private:
  using ProcessId = platform::ProcessId;
  using ResultCode = platform::ResultCode;
  // The call must return a value, because it is stored, described and then returned; callers that
  // wrap a void function return 0 from their lambda. If the call throws, no line is written and no
  // total changes.
  template <class Call, class Describe>
  auto traced(const std::string& what, Call&& call, Describe&& describeResult) {
    const auto calls = inner_.busCalls();
    const auto messages = inner_.busMessages();
    // The readings are nested: the peers are read before this process's CPU time, and the wall
    // clock starts last, so the cost of reading the peers falls into neither of the other two
    // figures.
    const std::vector<double> peersBefore = peers_.milliseconds();
    const double cpuBefore = ownCpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    auto result = call();
    // Wall time and CPU time are fixed before any output, so describing the result and writing the
    // line are not part of them.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ownCpuMilliseconds() - cpuBefore;
    out_ << "  " << what << " -> " << describeResult(result) << "  [" << ms << " ms, "
         << inner_.busCalls() - calls << " bus calls, " << inner_.busMessages() - messages << " messages, cpu " << cpu
         << " ms";
    if (peers_.any()) {
      const std::vector<double> peersAfter = peers_.milliseconds();
      double peersCpu = 0;
      // The two readings and the totals are matched by index, so peers_ has to report its peers in
      // the same number and order each time.
      for (std::size_t peer = 0; peer < peersAfter.size(); ++peer) {
        const double used = peersAfter[peer] - peersBefore[peer];
        peersCpu += used;
        // The label decides: only runEventLoopFor() uses one that begins with "pause". A new label
        // with that beginning would drop out of the summary, though its own line would still show
        // the peers' time.
        if (!what.starts_with("pause")) peersOutsidePauses_[peer] += used;
      }
      out_ << ", peers cpu " << peersCpu << " ms";
    }
    out_ << "]\n";
    return result;
  }
  // For results whose value is not shown. It ignores its argument, so a null element from
  // createApplicationElement() reads "done" as well.
  static constexpr auto none = [](const auto&) { return std::string("done"); };
  static std::string code(platform::ResultCode result) { return std::to_string(result); }
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "..." + std::string at -O2.
  static std::string joined(std::string_view first, std::string_view second) {
    return std::string(first).append(second);
  }
  // Quotes inside the text are not escaped: a"b is printed as "a"b".
  static std::string quoted(std::string_view text) { return std::string(1, '"').append(text).append(1, '"'); }
  // Asks inner_ directly, so looking at a value adds no lines of its own to the trace. The value
  // is looked at only after a successful read; otherwise the error code is all that is printed.
  std::string describe(const platform::RawAttributeRead& read) {
    if (read.code != platform::kSuccess) return joined("error ", std::to_string(read.code));
    switch (inner_.kindOf(read.value)) {
      case platform::ValueKind::Text: return quoted(inner_.text(read.value));
      case platform::ValueKind::List: return std::to_string(inner_.listCount(read.value)) + " items";
      case platform::ValueKind::Element: return "an element";
      case platform::ValueKind::AccessibilityValue: {
        platform::Size size;
        inner_.readSize(read.value, size);
        return joined(joined(joined("size ", std::to_string(size.width)), " x "), std::to_string(size.height));
      }
      default: return "a value";
    }
  }

 public:
  // peersOutsidePauses_ takes its size from the member peers_, not from the parameter, which has
  // been moved from by then. Members are initialized in the order of their declaration, so peers_
  // must stay declared before it.
  TracingPlatform(platform::linux_desktop::LinuxPlatform& inner, std::ostream& out, PeerCpu peers = PeerCpu({}))
      : inner_(inner), out_(out), peers_(std::move(peers)), peersOutsidePauses_(peers_.peers().size()) {}

  // Each peer's CPU time during the calls, the pauses left out.
  void writePeersSummary() const {
    // Without named peers not even the heading is written.
    if (!peers_.any()) return;
    out_ << "peers cpu outside pauses:";
    // Totals of 12.5 and 3 for peers a and b give "peers cpu outside pauses: a 12.5 ms, b 3 ms".
    for (std::size_t peer = 0; peer < peersOutsidePauses_.size(); ++peer) {
      out_ << (peer == 0 ? " " : ", ") << PeerCpu::name(peers_.peers()[peer]) << ' ' << peersOutsidePauses_[peer] << " ms";
    }
    out_ << '\n';
  }

  const platform::SystemFacts& systemFacts() override { return inner_.systemFacts(); }
  void retain(platform::RawRef object) override { inner_.retain(object); }
  void release(platform::RawRef object) override { inner_.release(object); }
  void setAccessoryActivationPolicy() override { inner_.setAccessoryActivationPolicy(); }
  void activateIgnoringOtherApps() override { inner_.activateIgnoringOtherApps(); }
  void runAlert(std::string_view message, std::string_view informative, std::string_view button) override {
    inner_.runAlert(message, informative, button);
  }
  bool isProcessTrusted() override {
    return traced("trusted?", [&] { return inner_.isProcessTrusted(); }, [](bool answer) { return answer ? "yes" : "no"; });
  }
  platform::RawRef createApplicationElement(ProcessId pid) override {
    return traced(joined("application ", std::to_string(pid)), [&] { return inner_.createApplicationElement(pid); }, none);
  }
  platform::RawAttributeRead copyAttributeValue(platform::RawRef element, std::string_view name) override {
    return traced(joined("read ", name), [&] { return inner_.copyAttributeValue(element, name); },
                  [this](const platform::RawAttributeRead& read) { return describe(read); });
  }
  bool isSameElement(platform::RawRef element, platform::RawRef other) override {
    return inner_.isSameElement(element, other);  // no call of the desktop's
  }
  ResultCode performAction(platform::RawRef element, std::string_view action) override {
    return traced(joined("perform ", action), [&] { return inner_.performAction(element, action); }, code);
  }
  ResultCode setAttributeTrue(platform::RawRef element, std::string_view name) override {
    return traced(joined(joined("set ", name), " true"), [&] { return inner_.setAttributeTrue(element, name); }, code);
  }
  // The quotes keep this apart from setAttributeTrue(): writing the text true shows as set name
  // "true", while the flag shows as set name true.
  ResultCode setAttributeText(platform::RawRef element, std::string_view name, std::string_view text) override {
    return traced(joined(joined(joined("set ", name), " "), quoted(text)),
                  [&] { return inner_.setAttributeText(element, name, text); }, code);
  }
  platform::ValueKind kindOf(platform::RawRef value) override { return inner_.kindOf(value); }
  std::string text(platform::RawRef value) override { return inner_.text(value); }
  std::size_t listCount(platform::RawRef list) override { return inner_.listCount(list); }
  platform::RawRef listItem(platform::RawRef list, std::size_t index) override { return inner_.listItem(list, index); }
  void readSize(platform::RawRef value, platform::Size& size) override { inner_.readSize(value, size); }
  platform::RawRef runningApplications() override {
    return traced("running applications", [&] { return inner_.runningApplications(); },
                  [this](platform::RawRef list) { return std::to_string(inner_.listCount(list)) + " records"; });
  }
  std::optional<std::string> bundleIdentifier(platform::RawRef app) override { return inner_.bundleIdentifier(app); }
  platform::RawRef bundleUrl(platform::RawRef app) override { return inner_.bundleUrl(app); }
  ProcessId processIdentifier(platform::RawRef app) override { return inner_.processIdentifier(app); }
  void openUrl(platform::RawRef url) override {
    // openUrl() returns nothing, so the 0 only gives traced() a result to hold; "done" means that
    // the call came back, not that anything opened.
    traced("open bundle url", [&] { inner_.openUrl(url); return 0; }, none);
  }
  platform::RawRef createKeyboardEvent(std::uint16_t key, bool down) override {
    return inner_.createKeyboardEvent(key, down);
  }
  // The label holds the process id but neither the key nor its direction, so a press and its
  // release leave lines with the same label.
  ResultCode postToProcess(ProcessId pid, platform::RawRef event) override {
    return traced(joined("post key to ", std::to_string(pid)), [&] { return inner_.postToProcess(pid, event); }, code);
  }
  std::string homeDirectory() override { return inner_.homeDirectory(); }
  bool fileExists(const std::string& path) override { return inner_.fileExists(path); }
  void runEventLoopFor(double seconds) override {
    // std::to_string prints six decimals, so half a second is labelled "pause 0.500000". The first
    // word must stay as it is, since traced() looks for it.
    traced(joined("pause ", std::to_string(seconds)), [&] { inner_.runEventLoopFor(seconds); return 0; }, none);
  }

 private:
  platform::linux_desktop::LinuxPlatform& inner_;
  std::ostream& out_;
  PeerCpu peers_;
  // In milliseconds, one entry for each of peers_ in the same order, starting at 0.
  std::vector<double> peersOutsidePauses_;
};

}  // namespace telmon::testing
