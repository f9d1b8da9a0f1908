#pragma once
// The simulated desktop: an in-memory, deterministic adapter of the platform
// interface. Time is a virtual clock that only `runEventLoopFor` advances, every
// call lands in a journal, and every platform object it hands out is counted
// so that a test can prove that none was left behind.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.hpp"
#include "platform/simulated/desktop.hpp"
#include "platform/simulated/journal.hpp"

namespace telmon::simulated {

class SimulatedPlatform : public platform::Platform {
 public:
  explicit SimulatedPlatform(Desktop desktop);
  ~SimulatedPlatform() override;
  SimulatedPlatform(const SimulatedPlatform&) = delete;
  SimulatedPlatform& operator=(const SimulatedPlatform&) = delete;

  // ---- What a test looks at afterwards
  [[nodiscard]] const Journal& journal() const { return journal_; }
  [[nodiscard]] std::int64_t liveObjects() const { return liveObjects_; }
  [[nodiscard]] std::int64_t objectsCreated() const { return objectsCreated_; }
  [[nodiscard]] std::int64_t attributeReads() const { return attributeReads_; }
  // Virtual time passed, in microseconds, so that sums of pauses compare exactly.
  [[nodiscard]] std::int64_t elapsedMicroseconds() const { return clockMicros_; }
  [[nodiscard]] const Desktop& desktop() const { return desktop_; }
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
  struct PendingReaction {
    Reaction reaction;
    std::optional<std::int64_t> delayMicros;  // none: never happens
    int readsSeen = 0;
    bool started = false;
    bool happened = false;
    int looksSinceStart = 0;
    std::int64_t startedAtMicros = 0;
  };

  platform::RawRef make(Object object);
  platform::RawRef makeValue(const Value& value);
  platform::RawRef makeElement(const std::string& node);
  Object& object(platform::RawRef raw);
  const std::string& nodeOf(platform::RawRef element);
  Node* findNode(const std::string& id);
  platform::RawRef visibleList(const std::vector<std::string>& ids);
  ResultCode write(platform::RawRef element, std::string_view name, const std::string& shown, Value stored);
  void note(Call call, std::string text);
  void start(PendingReaction& pending);
  void settleReactions();

  Desktop desktop_;
  std::vector<PendingReaction> reactions_;
  Journal journal_;
  std::int64_t liveObjects_ = 0;
  std::int64_t objectsCreated_ = 0;
  std::int64_t attributeReads_ = 0;
  std::int64_t clockMicros_ = 0;
};

}  // namespace telmon::simulated
