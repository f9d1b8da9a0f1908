#pragma once
// The titles Resolve shows, in English (as the descriptions give them) or in
// German. Menu titles get an ampersand, Qt's keyboard mnemonic, as in
// Resolve; Qt leaves it out of accessible names.

#include <QString>

namespace telmon::stand_in {

class Titles {
 public:
  explicit Titles(bool german) : german_(german) {}
  // A window's or menu's title as shown: translated when German and known.
  QString shown(const QString& english) const;
  // A menu's or item's text: the title shown, its first letter the mnemonic.
  QString menuText(const QString& english) const;

 private:
  bool german_;
};

}  // namespace telmon::stand_in
