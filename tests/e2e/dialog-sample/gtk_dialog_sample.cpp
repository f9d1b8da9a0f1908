// telmon-dialog-sample SENTENCE: a GTK 3 message dialog of the kind the
// launcher's alert is (title and message "Telmon Captions", the sentence, one
// "OK" button), so that the tests' dialog reading and pressing is proven on a
// real one. Exits 0 when OK was pressed, 3 when the dialog was closed otherwise.

#include <gtk/gtk.h>

#include <iostream>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::cerr << "usage: telmon-dialog-sample SENTENCE\n";
    return 2;
  }
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s",
                                             "Telmon Captions");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", argv[1]);
  gtk_window_set_title(GTK_WINDOW(dialog), "Telmon Captions");
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_OK ? 0 : 3;
}
