// The AT-SPI answers the Linux desktop reads are outside input: Resolve, or
// anything else on the accessibility bus, writes them. libFuzzer makes
// messages from bytes; each that libdbus accepts off the wire (its own
// validation comes first, as for a real answer) is read by every reader, and
// a request is addressed to every child it names, as a launch would.
//   telmon_atspi_answers_fuzzer --write-seeds DIR   writes the seed answers

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "atspi_answers.hpp"
#include "platform/linux/atspi/atspi_messages.hpp"

namespace messages = telmon::platform::linux_desktop::atspi_messages;
using telmon::platform::linux_desktop::DBusErrorSlot;
using telmon::platform::linux_desktop::DBusMessagePtr;

namespace {

int writeSeeds(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  int index = 0;
  for (const DBusMessagePtr& answer : telmon::fuzz::typicalAnswers()) {
    char* bytes = nullptr;
    int length = 0;
    if (!dbus_message_marshal(answer.get(), &bytes, &length)) return 1;
    std::ofstream(folder / ("answer-" + std::to_string(index++) + ".bin"), std::ios::binary)
        .write(bytes, length);
    dbus_free(bytes);
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (*argc == 3 && std::strcmp((*argv)[1], "--write-seeds") == 0) std::exit(writeSeeds((*argv)[2]));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  DBusErrorSlot error;
  const DBusMessagePtr answer(
      dbus_message_demarshal(reinterpret_cast<const char*>(data), static_cast<int>(size), error.get()));
  if (!answer) return 0;
  DBusMessage* read = answer.get();
  static_cast<void>(messages::role(read));
  static_cast<void>(messages::name(read));
  static_cast<void>(messages::states(read));
  static_cast<void>(messages::actionNames(read));
  static_cast<void>(messages::processId(read));
  static_cast<void>(messages::yes(read));
  static_cast<void>(messages::text(read));
  static_cast<void>(messages::size(read));
  if (const auto children = messages::children(read)) {
    for (const auto& child : *children) {
      // libdbus aborts the process on a request addressed to no valid name.
      if (!messages::getRole(child).request || !messages::doAction(child, 0).request ||
          !messages::getProcessId(child).request) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
