/*
 * Runs chunks of Lua in one interpreter that lives as long as the object, so globals set by one
 * chunk are there for the next. The C functions given to Lua carry a pointer to the object as
 * their upvalue, through which self() finds the hooks. run() returns errors as text and puts the
 * Lua stack back to its starting height on each way out.
 */
#include "lua_console.hpp"

#include <lua.hpp>

#include <stdexcept>

namespace telmon::stand_in {

void LuaConsole::Close::operator()(lua_State* state) const { lua_close(state); }

LuaConsole::LuaConsole(Hooks hooks) : state_(luaL_newstate()), hooks_(std::move(hooks)) {
  if (!state_) throw std::runtime_error("LuaJIT could not start");
  lua_State* state = state_.get();
  luaL_openlibs(state);
  lua_pushlightuserdata(state, this);
  lua_pushcclosure(state, &LuaConsole::print, 1);
  // Comes after luaL_openlibs, which sets a `print` of its own that this one replaces.
  lua_setglobal(state, "print");
  lua_pushlightuserdata(state, this);
  lua_pushcclosure(state, &LuaConsole::openWindow, 1);
  lua_setglobal(state, "telmon_open_window");
}

// Works only in functions pushed as closures with the object as their first upvalue.
LuaConsole& LuaConsole::self(lua_State* state) {
  return *static_cast<LuaConsole*>(lua_touserdata(state, lua_upvalueindex(1)));
}

// The arguments as Lua's own print shows them: tostring of each, tab-separated.
int LuaConsole::print(lua_State* state) {
  const int count = lua_gettop(state);
  std::string line;
  lua_getglobal(state, "tostring");
  for (int index = 1; index <= count; ++index) {
    lua_pushvalue(state, -1);
    lua_pushvalue(state, index);
    lua_call(state, 1, 1);
    std::size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    if (text == nullptr) return luaL_error(state, "'tostring' must return a string to 'print'");
    if (index > 1) line += '\t';
    line.append(text, length);
    lua_pop(state, 1);
  }
  self(state).hooks_.print(line);
  return 0;
}

int LuaConsole::openWindow(lua_State* state) {
  std::size_t length = 0;
  // Raises a Lua error when the argument is neither a string nor a number; lua_pcall in run()
  // turns it into a message.
  const char* title = luaL_checklstring(state, 1, &length);
  self(state).hooks_.openWindow(std::string_view(title, length));
  return 0;
}

std::optional<std::string> LuaConsole::run(const std::string& chunk) {
  lua_State* state = state_.get();
  const int base = lua_gettop(state);
  // Statements first: as `return f()` a call would be a tail call and its
  // errors would lose their position ("console:1:").
  if (luaL_loadbuffer(state, chunk.data(), chunk.size(), "=console") != 0) {
    // Copied before lua_settop drops the Lua string it comes from.
    std::string message = lua_tostring(state, -1);
    lua_settop(state, base);
    const std::string expression = "return " + chunk;
    if (luaL_loadbuffer(state, expression.data(), expression.size(), "=console") != 0) {
      lua_settop(state, base);
      return message;  // the statements' message: the expression's would name the added `return`
    }
  }
  if (lua_pcall(state, 0, LUA_MULTRET, 0) != 0) {
    const char* text = lua_tostring(state, -1);
    // A script can raise any value, as in `error({})`, for which lua_tostring gives null.
    std::string message = text != nullptr ? text : "(error object is not a string)";
    lua_settop(state, base);
    return message;
  }
  const int results = lua_gettop(state) - base;
  if (results > 0) {
    lua_pushlightuserdata(state, this);
    lua_pushcclosure(state, &LuaConsole::print, 1);
    // A function has to lie below its arguments. For `6*7`, 42 is at base + 1 and the closure
    // lands at base + 2; the insert swaps them, and the call prints 42.
    lua_insert(state, base + 1);
    if (lua_pcall(state, results, 0, 0) != 0) {
      std::string message = lua_tostring(state, -1);
      lua_settop(state, base);
      return message;
    }
  }
  lua_settop(state, base);
  return std::nullopt;
}

}  // namespace telmon::stand_in
