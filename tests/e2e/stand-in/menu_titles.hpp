#pragma once
// The titles Resolve shows in English and in German. Ampersands mark Qt's
// keyboard mnemonics, as in Resolve; Qt leaves them out of accessible names.

namespace telmon::stand_in {

struct MenuTitles {
  const char* file;
  const char* edit;
  const char* workspace;
  const char* scripts;
  const char* console;
  const char* help;
  const char* consoleWindow;  // the Console window's title
};

inline constexpr MenuTitles kEnglishTitles{"&File", "&Edit", "&Workspace", "&Scripts", "&Console", "&Help", "Console"};
inline constexpr MenuTitles kGermanTitles{"&Datei", "&Bearbeiten", "&Arbeitsbereich", "&Skripte", "&Konsole", "&Hilfe",
                                          "Konsole"};

inline constexpr const char* kMainWindowTitle = "DaVinci Resolve";

}  // namespace telmon::stand_in
