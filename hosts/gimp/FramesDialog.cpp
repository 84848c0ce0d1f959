/*
 * Builds a modal dialog of two spin buttons, runs it, and hands the numbers back through the
 * caller's settings. The settings fill the fields first and are written again only after OK, so
 * any other way of closing leaves them untouched.
 */
#include "hosts/gimp/FramesDialog.h"

#include <gegl.h>
#include <libgimp/gimp.h>
#include <libgimp/gimpui.h>

#include "hosts/gimp/BridgeNames.h"

namespace corvantix::hosts {

namespace {

// The range is set before the value because GTK clamps a value to it: a starting count of 1 would
// show as 2 here.
GtkWidget* addSpinButton(GtkTable* table, int row, const char* label, double value, double lowest, double highest,
                         double step, unsigned digits) {
  GtkWidget* button = gtk_spin_button_new_with_range(lowest, highest, step);
  // GTK derives the decimals from the step, and a step of 1 gives none; without this call a rate
  // of 12.5 could not be shown or typed.
  gtk_spin_button_set_digits(GTK_SPIN_BUTTON(button), digits);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(button), value);
  // Enter in a field presses OK, as in the filter's dialog.
  gtk_entry_set_activates_default(GTK_ENTRY(button), TRUE);
  gimp_table_attach_aligned(table, 0, row, label, 0.0, 0.5, button, 1, TRUE);
  return button;
}

}  // namespace

bool askFramesAndRate(AnimationSettings& settings) {
  // GTK must be initialised before the first widget is made.
  gimp_ui_init("corvantix-gimp", FALSE);
  GtkWidget* dialog =
      gimp_dialog_new("Corvantix Animation", "corvantix-animation", nullptr, GtkDialogFlags(0), gimp_standard_help_func,
                      kAnimationProcedure, "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_alternative_button_order(GTK_DIALOG(dialog), GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL, -1);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gimp_window_set_transient(GTK_WINDOW(dialog));

  GtkWidget* table = gtk_table_new(2, 2, FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(table), 12);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 6);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), table, TRUE, TRUE, 0);
  GtkWidget* frames =
      addSpinButton(GTK_TABLE(table), 0, "_Frames:", double(settings.frames), 2, double(kMostFrames), 1, 0);
  GtkWidget* rate =
      addSpinButton(GTK_TABLE(table), 1, "Frames a _second:", settings.framesPerSecond, 0.01, kFastestRate, 1, 2);
  gtk_widget_show_all(dialog);

  // Blocks until the user answers; Cancel, Escape and closing the window all count as a refusal.
  const bool accepted = gimp_dialog_run(GIMP_DIALOG(dialog)) == GTK_RESPONSE_OK;
  if (accepted) {
    settings.frames = gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(frames));
    settings.framesPerSecond = gtk_spin_button_get_value(GTK_SPIN_BUTTON(rate));
  }
  // Destroying the dialog destroys its spin buttons too, so their values are read before this.
  gtk_widget_destroy(dialog);
  return accepted;
}

}  // namespace corvantix::hosts
