// telmon-dialog-sample SENTENCE: the launcher's own alert (title and message
// "Telmon Captions", the sentence, one "OK" button) in a process of its own,
// so that the tests' dialog reading and pressing is proven on the real thing.
// Exits 0 once the alert was dismissed, 1 when no display could be opened.

#include <iostream>

#include "platform/linux/alert/gtk_alert.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: telmon-dialog-sample SENTENCE\n";
    return 2;
  }
  return telmon_run_gtk_alert("Telmon Captions", argv[1], "OK") ? 0 : 1;
}
