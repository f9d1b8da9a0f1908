/*
 * Looks titles up in a fixed English-to-German table and builds menu texts on that lookup.
 */
#include "titles.hpp"

#include <array>
#include <utility>

namespace telmon::stand_in {
namespace {

constexpr std::array<std::pair<const char*, const char*>, 6> kGerman{{{"File", "Datei"},
                                                                      {"Edit", "Bearbeiten"},
                                                                      {"Workspace", "Arbeitsbereich"},
                                                                      {"Scripts", "Skripte"},
                                                                      {"Console", "Konsole"},
                                                                      {"Help", "Hilfe"}}};

}  // namespace

QString Titles::shown(const QString& english) const {
  if (!german_) return english;
  for (const auto& [from, to] : kGerman) {
    if (english == QLatin1String(from)) return QString::fromUtf8(to);
  }
  // A title the table lacks is shown in English, even in German mode.
  return english;
}

// Translation comes before the ampersand, since the table's keys have none: in German, "Workspace"
// gives "&Arbeitsbereich". An empty title stays empty.
QString Titles::menuText(const QString& english) const {
  const QString title = shown(english);
  return title.isEmpty() ? title : QLatin1Char('&') + title;
}

}  // namespace telmon::stand_in
