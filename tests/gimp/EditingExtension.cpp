// A GIMP extension for the bridge test, started by GIMP with the session: it edits an image
// while another plug-in's dialog is open, as a user would from GIMP, when the test asks for it
// by creating a file. It inverts the newest image's active drawable, exports it and says so.
#include <glib/gstdio.h>
#include <libgimp/gimp.h>

#include <string>

namespace {

constexpr char kProcedure[] = "extension-corvantix-test-editor";

void query() {
  gimp_install_procedure(kProcedure, "Edits an image for the Corvantix bridge test",
                         "Inverts the newest image when the test asks, while another plug-in runs.", "Corvantix",
                         "Corvantix", "2027", nullptr, nullptr, GIMP_EXTENSION, 0, 0, nullptr, nullptr);
}

void editNewestImage(const std::string& exported) {
  gint count = 0;
  gint* images = gimp_image_list(&count);
  gint newest = -1;
  for (gint i = 0; i < count; ++i) newest = images[i] > newest ? images[i] : newest;
  g_free(images);
  if (newest == -1) return;
  const gint32 drawable = gimp_image_get_active_drawable(newest);
  gimp_drawable_invert(drawable, FALSE);
  // As the test's own exports: no interlacing, compression 1, no extra chunks, the colour of
  // transparent pixels kept.
  gint ignored = 0;
  GimpParam* outcome = gimp_run_procedure(
      "file-png-save2", &ignored, GIMP_PDB_INT32, GIMP_RUN_NONINTERACTIVE, GIMP_PDB_IMAGE, newest, GIMP_PDB_DRAWABLE,
      drawable, GIMP_PDB_STRING, exported.c_str(), GIMP_PDB_STRING, exported.c_str(), GIMP_PDB_INT32, 0, GIMP_PDB_INT32,
      1, GIMP_PDB_INT32, 0, GIMP_PDB_INT32, 0, GIMP_PDB_INT32, 0, GIMP_PDB_INT32, 0, GIMP_PDB_INT32, 0, GIMP_PDB_INT32,
      0, GIMP_PDB_INT32, 1, GIMP_PDB_END);
  gimp_destroy_params(outcome, ignored);
}

void run(const gchar*, gint, const GimpParam*, gint* returned, GimpParam** results) {
  static GimpParam values[1];
  values[0].type = GIMP_PDB_STATUS;
  values[0].data.d_status = GIMP_PDB_SUCCESS;
  *returned = 1;
  *results = values;
  gimp_extension_ack();
  const gchar* folder = g_getenv("CORVANTIX_TEST_SCRATCH");
  if (!folder) return;
  const std::string request = std::string(folder) + "/edit-request", done = std::string(folder) + "/edit-done";
  // GIMP ends the process when it quits.
  for (;;) {
    gimp_extension_process(100);
    if (!g_file_test(request.c_str(), G_FILE_TEST_EXISTS)) continue;
    editNewestImage(std::string(folder) + "/dialog-edited.png");
    g_remove(request.c_str());
    g_file_set_contents(done.c_str(), "", 0, nullptr);
  }
}

const GimpPlugInInfo kPlugInInfo = {nullptr, nullptr, query, run};

}  // namespace

int main(int argc, char* argv[]) { return gimp_main(&kPlugInInfo, argc, argv); }
