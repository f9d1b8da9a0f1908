// What the loader's reason says about a private library that did not load:
// glibc's own texts, as dlerror gives them.

#include "platform/linux/alert/module_load_failure.hpp"

#include <gtest/gtest.h>

#include <string>

namespace telmon::platform::linux_desktop {
namespace {

// Each case pairs one loader text with the ModuleLoadFailure expected for it, and a single
// parameterised test passes the text with kModule to moduleLoadFailure. Reasons that blame the
// module's own file give Incomplete, a library file that cannot be opened gives LibraryMissing,
// and an absent symbol or version gives SystemTooOld. The function gets the bare file name while
// most texts hold the full path in kInstalled, so the folder in front must not hide the module.
constexpr const char* kModule = "libtelmon-linux-desktop.so";
constexpr const char* kInstalled = "/usr/lib/x86_64-linux-gnu/telmon-captions/libtelmon-linux-desktop.so";

struct ReasonCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* name;
  // Owns its text, because several reasons are joined from kInstalled at run time.
  std::string reason;
  ModuleLoadFailure failure;
};

class ModuleLoadFailureTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ModuleLoadFailureTest, TellsWhatTheUserCanDo) {
  EXPECT_EQ(moduleLoadFailure(kModule, GetParam().reason), GetParam().failure) << GetParam().reason;
}

// The module's name alone cannot decide: FunctionMissing starts with the same path as
// ModuleMissing, yet is SystemTooOld, and CLibraryTooOld names the module only at its end.
INSTANTIATE_TEST_SUITE_P(
    Reasons, ModuleLoadFailureTest,
    ::testing::Values(
        ReasonCase{"ModuleMissing", std::string(kInstalled) + ": cannot open shared object file: No such file or directory",
                   ModuleLoadFailure::Incomplete},
        ReasonCase{"ModuleNotALibrary", std::string(kInstalled) + ": invalid ELF header", ModuleLoadFailure::Incomplete},
        ReasonCase{"ModuleOfAnotherArchitecture", std::string(kInstalled) + ": wrong ELF class: ELFCLASS32",
                   ModuleLoadFailure::Incomplete},
        ReasonCase{"ModuleWithoutItsEntry", "libtelmon-linux-desktop.so lacks telmon_run_on_linux_desktop",
                   ModuleLoadFailure::Incomplete},
        ReasonCase{"EmptyReason", "", ModuleLoadFailure::Incomplete},
        ReasonCase{"DependencyMissing", "libXtst.so.6: cannot open shared object file: No such file or directory",
                   ModuleLoadFailure::LibraryMissing},
        // A library of that name elsewhere is still another library.
        ReasonCase{"DependencyNamedLikeAFolder",
                   "/opt/libtelmon-linux-desktop.so/libX11.so.6: cannot open shared object file: No such file",
                   ModuleLoadFailure::LibraryMissing},
        ReasonCase{"CLibraryTooOld",
                   "/lib64/libc.so.6: version `GLIBC_2.34' not found (required by " + std::string(kInstalled) + ")",
                   ModuleLoadFailure::SystemTooOld},
        ReasonCase{"FunctionMissing", std::string(kInstalled) + ": undefined symbol: XSetIOErrorExitHandler",
                   ModuleLoadFailure::SystemTooOld},
        ReasonCase{"SymbolVersionMissing",
                   std::string(kInstalled) +
                       ": symbol dbus_message_iter_get_element_count version LIBDBUS_1_3 not defined in file "
                       "libdbus-1.so.3 with link time reference",
                   ModuleLoadFailure::SystemTooOld}),
    [](const ::testing::TestParamInfo<ReasonCase>& reasonCase) { return std::string(reasonCase.param.name); });

}  // namespace
}  // namespace telmon::platform::linux_desktop
