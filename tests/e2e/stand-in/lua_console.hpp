#pragma once
// The Console's interpreter: LuaJIT, as in Resolve. A submitted chunk is run
// as statements, or else as an expression (so that `6*7` shows 42); what it
// prints or returns goes to the Console's output, and the plug-in scripts get
// `telmon_open_window(title)` to open their window.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct lua_State;

namespace telmon::stand_in {

class LuaConsole {
 public:
  struct Hooks {
    std::function<void(std::string_view text)> print;
    std::function<void(std::string_view title)> openWindow;
  };

  explicit LuaConsole(Hooks hooks);
  LuaConsole(const LuaConsole&) = delete;  // the interpreter's functions point at this object
  LuaConsole& operator=(const LuaConsole&) = delete;

  // The error message when the chunk did not compile or failed while running.
  std::optional<std::string> run(const std::string& chunk);

 private:
  static int print(lua_State* state);
  static int openWindow(lua_State* state);
  static LuaConsole& self(lua_State* state);

  struct Close {
    void operator()(lua_State* state) const;
  };
  std::unique_ptr<lua_State, Close> state_;
  Hooks hooks_;
};

}  // namespace telmon::stand_in
