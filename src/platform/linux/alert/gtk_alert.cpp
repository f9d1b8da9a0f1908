#include "platform/linux/alert/gtk_alert.hpp"

#include <gtk/gtk.h>

bool telmon_run_gtk_alert(const char* messageText, const char* informativeText, const char* buttonTitle) {
  // The desktop's own display only, in GTK's own order: a GTK with the
  // broadway backend (Debian 11's) would try a broadway server where there is
  // no display, and print its failure beside the launcher's sentence.
  gdk_set_allowed_backends("wayland,x11");
  if (gtk_init_check(nullptr, nullptr) == FALSE) return false;

  // Plain text, not markup: a sentence holding "<" or "&" is shown as it is.
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", messageText);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", informativeText);
  // Dismissing is all the dialog asks for: the button, Escape or the window
  // manager's close button all end it.
  gtk_dialog_add_button(GTK_DIALOG(dialog), buttonTitle, GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_window_set_title(GTK_WINDOW(dialog), messageText);
  // Assistive technologies name a message dialog after its kind ("Warning")
  // unless told otherwise: they should read the title the user sees.
  atk_object_set_name(gtk_widget_get_accessible(dialog), messageText);
  // In front of Resolve, which the launch may have just brought forward.
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_present(GTK_WINDOW(dialog));

  static_cast<void>(gtk_dialog_run(GTK_DIALOG(dialog)));
  gtk_widget_destroy(dialog);
  // Let the destruction reach the display before the process ends.
  while (gtk_events_pending() != FALSE) gtk_main_iteration();
  return true;
}
