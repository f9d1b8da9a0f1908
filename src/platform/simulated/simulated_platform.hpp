#pragma once
// The simulated desktop: an in-memory, deterministic adapter of the platform
// interface over a DesktopSimulation (the desktop, its virtual clock that only
// `runEventLoopFor` advances, and the journal of every call). Every platform
// object it hands out is counted so that a test can prove that none was left
// behind.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.hpp"
#include "platform/simulated/desktop.hpp"
#include "platform/simulated/desktop_simulation.hpp"
#include "platform/simulated/journal.hpp"

namespace telmon::simulated {

class SimulatedPlatform : public platform::Platform {
 public:
  explicit SimulatedPlatform(Desktop desktop);
  ~SimulatedPlatform() override;
  SimulatedPlatform(const SimulatedPlatform&) = delete;
  SimulatedPlatform& operator=(const SimulatedPlatform&) = delete;

  // ---- What a test looks at afterwards
  [[nodiscard]] const Journal& journal() const { return simulation_.journal(); }
  [[nodiscard]] std::int64_t liveObjects() const { return liveObjects_; }
  [[nodiscard]] std::int64_t objectsCreated() const { return objectsCreated_; }
  [[nodiscard]] std::int64_t attributeReads() const { return simulation_.attributeReads(); }
  // Virtual time passed, in microseconds, so that sums of pauses compare exactly.
  [[nodiscard]] std::int64_t elapsedMicroseconds() const { return simulation_.elapsedMicroseconds(); }
  [[nodiscard]] const Desktop& desktop() const { return simulation_.desktop(); }
  // The process's exit status belongs in the journal too; the shell reports it.
  void recordExit(int status);

  // ---- platform::Platform
  // The simulated desktop is the product's own: Resolve on macOS.
  const platform::SystemFacts& systemFacts() override;
  void retain(platform::RawRef object) override;
  void release(platform::RawRef object) override;
  void setAccessoryActivationPolicy() override;
  void activateIgnoringOtherApps() override;
  void runAlert(std::string_view messageText, std::string_view informativeText,
                std::string_view buttonTitle) override;
  bool isProcessTrusted() override;
  platform::RawRef createApplicationElement(ProcessId pid) override;
  platform::RawAttributeRead copyAttributeValue(platform::RawRef element, std::string_view name) override;
  bool isSameElement(platform::RawRef element, platform::RawRef other) override;
  ResultCode performAction(platform::RawRef element, std::string_view action) override;
  ResultCode setAttributeTrue(platform::RawRef element, std::string_view name) override;
  ResultCode setAttributeText(platform::RawRef element, std::string_view name, std::string_view text) override;
  platform::ValueKind kindOf(platform::RawRef value) override;
  std::string text(platform::RawRef value) override;
  std::size_t listCount(platform::RawRef list) override;
  platform::RawRef listItem(platform::RawRef list, std::size_t index) override;
  void readSize(platform::RawRef value, platform::Size& size) override;
  platform::RawRef runningApplications() override;
  std::optional<std::string> bundleIdentifier(platform::RawRef app) override;
  platform::RawRef bundleUrl(platform::RawRef app) override;
  ProcessId processIdentifier(platform::RawRef app) override;
  void openUrl(platform::RawRef url) override;
  platform::RawRef createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) override;
  ResultCode postToProcess(ProcessId pid, platform::RawRef event) override;
  std::string homeDirectory() override;
  bool fileExists(const std::string& path) override;
  void runEventLoopFor(double seconds) override;

 private:
  struct Object;

  platform::RawRef make(Object object);
  platform::RawRef makeValue(const Value& value);
  platform::RawRef makeElement(const std::string& node);
  Object& object(platform::RawRef raw);
  const std::string& nodeOf(platform::RawRef element);

  DesktopSimulation simulation_;
  std::int64_t liveObjects_ = 0;
  std::int64_t objectsCreated_ = 0;
};

}  // namespace telmon::simulated
