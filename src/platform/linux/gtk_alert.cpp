#include "platform/linux/gtk_alert.hpp"

#include <gtk/gtk.h>

#include <iostream>
#include <string>

namespace telmon::platform::linux_desktop {

namespace {

// The response that ends the dialog; any close (Escape, the window manager's
// close button) ends it too, as dismissing is all the dialog asks for.
constexpr int kOkResponse = GTK_RESPONSE_OK;

void writeToStandardError(std::string_view messageText, std::string_view informativeText) {
  std::cerr << messageText << ": " << informativeText << '\n';
}

}  // namespace

void runGtkAlert(std::string_view messageText, std::string_view informativeText, std::string_view buttonTitle) {
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    writeToStandardError(messageText, informativeText);
    return;
  }
  const std::string message(messageText);
  const std::string informative(informativeText);
  const std::string button(buttonTitle);

  // Plain text, not markup: a sentence holding "<" or "&" is shown as it is.
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", informative.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), button.c_str(), kOkResponse);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kOkResponse);
  gtk_window_set_title(GTK_WINDOW(dialog), message.c_str());
  // Assistive technologies name a message dialog after its kind ("Warning")
  // unless told otherwise: they should read the title the user sees.
  atk_object_set_name(gtk_widget_get_accessible(dialog), message.c_str());
  // In front of Resolve, which the launch may have just brought forward.
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_present(GTK_WINDOW(dialog));

  static_cast<void>(gtk_dialog_run(GTK_DIALOG(dialog)));
  gtk_widget_destroy(dialog);
  // Let the destruction reach the display before the process ends.
  while (gtk_events_pending() != FALSE) gtk_main_iteration();
}

}  // namespace telmon::platform::linux_desktop
