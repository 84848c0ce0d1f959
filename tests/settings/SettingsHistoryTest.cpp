/*
 * Exercises what the settings code keeps between dialogs: the undo ring, the cached settings, the
 * memory dots and their map, the cache folder and presets chosen by name. The tests write through
 * one call, often look at the raw bytes on disk, and read back into a second record that starts
 * from other values, so that a match can only come from the file. The scratch folder takes the
 * place of the user's cache folder, and the cache files lie in its corvantix subfolder. Several
 * tests change that subfolder's mode or replace it to see when it is refused.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "SettingsTestSupport.h"
#include "platform/TempFolder.h"
#include "settings/ExactCentre.h"
#include "settings/SettingsDialogFiles.h"
#include "settings/SettingsHistory.h"

namespace corvantix {

namespace {

class SettingsHistory : public ScratchFolderTest {
 protected:
  // The target only points at the fixture's members, so every load in a test writes to the same
  // picture and the same two sizes.
  ThumbnailTarget target() { return {thumbnail.buffer, &loadedWidth, &loadedHeight}; }

  OwnedBuffer thumbnail{128, 128};
  int32_t loadedWidth = 0, loadedHeight = 0;
  SettingsRecord settings = defaultSettings();
};

}  // namespace

// With two states pushed, the first undo goes from radius 20 back to 10 and the second returns to
// 20, so a second undo works as a redo.
TEST_F(SettingsHistory, TwoUndosGoBackAndForth) {
  UndoRing ring;
  resetUndoRing(ring);
  settings.sunRadius = 10, settings.xCenter = 0.25f;
  pushUndo(ring, settings, true);  // as Start does before the dialog opens

  settings.sunRadius = 20, settings.xCenter = 0.75f;
  pushUndo(ring, settings, true);  // an undoable change in the dialog

  undo(ring, settings, target());
  EXPECT_EQ(settings.sunRadius, 10);
  EXPECT_EQ(settings.xCenter, 0.25f);  // from the undo file
  undo(ring, settings, target());
  EXPECT_EQ(settings.sunRadius, 20);
  EXPECT_EQ(settings.xCenter, 0.75f);
}

// There is no earlier state to go back to, so the unpushed radius 30 must survive instead of being
// replaced by the pushed 10.
TEST_F(SettingsHistory, AnUndoWithOnlyTheNewestSlotReturnsNothingNew) {
  UndoRing ring;
  resetUndoRing(ring);
  settings.sunRadius = 10;
  pushUndo(ring, settings, true);
  settings.sunRadius = 30;  // not pushed
  undo(ring, settings, target());
  EXPECT_EQ(settings.sunRadius, 30);
  EXPECT_EQ(ring.undoIndex, 1);
}

// With false as the last argument no undo file backs the states. The radius still returns to 10
// from the ring in memory, but the centre is restored from the file alone and stays at 0.75.
TEST_F(SettingsHistory, AnUndoWithoutItsFileLeavesTheSunWhereItIs) {
  UndoRing ring;
  resetUndoRing(ring);
  settings.sunRadius = 10, settings.xCenter = 0.25f;
  pushUndo(ring, settings, false);
  settings.sunRadius = 20, settings.xCenter = 0.75f;
  pushUndo(ring, settings, false);
  undo(ring, settings, target());
  EXPECT_EQ(settings.sunRadius, 10);
  EXPECT_EQ(settings.xCenter, 0.75f);
}

TEST_F(SettingsHistory, CachedSettingsComeBackAndAMissingCacheChangesNothing) {
  const SettingsRecord before = settings;
  loadCachedSettings(settings, target());
  EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);

  settings.flareCount = 12, settings.yCenter = 0.125f;
  saveCachedSettings(settings);
  // 244 bytes are 61 integers of four bytes, so the cache holds no thumbnail, only the values and
  // the exact centre block.
  EXPECT_EQ(fileBytes(cachePath("Corvantix cached settings D")).size(), 244u + kExactCentreBytes);
  SettingsRecord next = defaultSettings();
  loadCachedSettings(next, target());
  EXPECT_EQ(next.flareCount, 12);
  EXPECT_EQ(next.yCenter, 0.125f);
}

TEST_F(SettingsHistory, RecallingAMemoryDotBringsItsCentreAndThumbnail) {
  EXPECT_EQ(memoryDotFileName(3), "Corvantix A memory dot 3.r4u");
  paintGradient(*thumbnail);
  settings.bowWidth = 5, settings.xCenter = 0.125f, settings.yCenter = 0.875f;
  saveMemoryDot(3, settings, *thumbnail);

  SettingsRecord other = defaultSettings();
  loadMemoryDot(3, other, target());
  EXPECT_EQ(other.bowWidth, 5);
  EXPECT_EQ(other.xCenter, 0.125f);
  EXPECT_EQ(other.yCenter, 0.875f);
  EXPECT_EQ(loadedWidth, 128);

  OwnedBuffer dotPreview(100, 100);
  ASSERT_TRUE(loadMemoryDotThumbnail(3, target(), *dotPreview));
  // The preview was allocated at 100 x 100. Loading a dot lowers its stated size to 88 x 88, and
  // the pixel read below is the middle of that smaller picture.
  EXPECT_EQ(dotPreview.buffer->width[0], 88);
  EXPECT_EQ(dotPreview.buffer->height[0], 88);
  EXPECT_NEAR(blueOf(readRaw8(*dotPreview, 0, 44, 44)), 90, 6);
}

// Dot 7 was never saved. The call reports false and leaves the preview's size alone, but the main
// thumbnail is painted over with a gray ramp of 255 - y, so row 0 is 255 and row 127 is 128. The
// gradient painted first shows that the ramp really replaced something.
TEST_F(SettingsHistory, AnEmptyMemoryDotShowsThePlaceholder) {
  paintGradient(*thumbnail);
  OwnedBuffer dotPreview(100, 100);
  EXPECT_FALSE(loadMemoryDotThumbnail(7, target(), *dotPreview));
  EXPECT_EQ(dotPreview.buffer->width[0], 100);
  const uint32_t top = readRaw8(*thumbnail, 0, 5, 0), bottom = readRaw8(*thumbnail, 0, 5, 127);
  EXPECT_NEAR(redOf(top), 255, 1);
  EXPECT_EQ(redOf(top), blueOf(top));
  EXPECT_NEAR(redOf(bottom), 128, 1);
}

TEST_F(SettingsHistory, MemoryDotMapRoundTripsAndStartsClearedWithoutAFile) {
  MemoryDotMap map;
  // Set to 1 first, so the zeros below prove that loading clears the map even when there is no
  // file.
  for (int32_t& kept : map.kept) kept = 1;
  loadMemoryDotMap(map);
  for (int32_t kept : map.kept) EXPECT_EQ(kept, 0);

  map.kept[0] = 1, map.kept[24] = 1;
  saveMemoryDotMap(map);
  const std::vector<uint8_t> bytes = fileBytes(cachePath("Corvantix memdot map 2"));
  // One version integer and 25 dots. Dot i is integer i + 1, so kept[0] is at 1 and kept[24] at
  // 25.
  ASSERT_EQ(bytes.size(), 26u * 4);
  EXPECT_EQ(intAt(bytes, 0), 40);
  EXPECT_EQ(intAt(bytes, 1), 1);
  EXPECT_EQ(intAt(bytes, 25), 1);

  MemoryDotMap back;
  loadMemoryDotMap(back);
  EXPECT_EQ(std::memcmp(&back, &map, sizeof map), 0);

  // A short file: the dots it lacks stay cleared.
  writeFileBytes(cachePath("Corvantix memdot map 2"), bigEndian({40, 1, 1}));
  // The map still holds kept[24] = 1 from the load before, so a 0 there shows that old marks are
  // cleared before the file is read. The file's two marks are kept[0] and kept[1].
  loadMemoryDotMap(back);
  EXPECT_EQ(back.kept[1], 1);
  EXPECT_EQ(back.kept[2], 0);
  EXPECT_EQ(back.kept[24], 0);
}

TEST_F(SettingsHistory, APlantedLinkIsNotFollowed) {
  const std::string victim = path("victim");
  writeFileBytes(victim, {'k', 'e', 'e', 'p'});
  // This call creates the folder, which must exist before a link can be placed in it.
  ASSERT_FALSE(temporaryFolder().empty());
  ASSERT_EQ(symlink(victim.c_str(), cachePath("Corvantix cached settings D").c_str()), 0);
  saveCachedSettings(settings);
  // The link has the cache file's own name, so a save that followed it would have overwritten
  // these four bytes.
  EXPECT_EQ(fileBytes(victim), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST_F(SettingsHistory, TheTemporaryFolderIsPrivate) {
  const std::string folder = temporaryFolder();
  // The local variable hides the fixture's folder, hence this->.
  EXPECT_EQ(folder, this->folder + "/corvantix/");
  struct stat info;
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Others could read it: it is made private and used.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(temporaryFolder(), folder);
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Others could have written to it: what it holds is not ours, so it is not used, and it is
  // left as it was found.
  for (const mode_t open : {0777, 0720, 0702}) {
    chmod(folder.c_str(), open);
    std::string problem;
    EXPECT_EQ(temporaryFolder(&problem), "") << std::oct << open;
    EXPECT_EQ(problem, this->folder + "/corvantix: other users can write to the folder");
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, open);
  }
}

TEST_F(SettingsHistory, ALinkOrFileInPlaceOfTheFolderIsRefused) {
  // The link leads to a folder that is itself private with mode 0700, so it is refused for being a
  // link and not for its permissions. An empty folder path makes tempFilePath empty too, and the
  // save writes nothing behind the link.
  ASSERT_EQ(mkdir(path("elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(symlink(path("elsewhere").c_str(), path("corvantix").c_str()), 0);
  EXPECT_EQ(temporaryFolder(), "");
  EXPECT_EQ(tempFilePath("Corvantix undo 0"), "");
  saveCachedSettings(settings);
  EXPECT_FALSE(std::filesystem::exists(path("elsewhere/Corvantix cached settings D")));

  ASSERT_EQ(unlink(path("corvantix").c_str()), 0);
  writeFileBytes(path("corvantix"), {1});
  EXPECT_EQ(temporaryFolder(), "");
}

TEST_F(SettingsHistory, TheFolderFallsBackToHomeAndCreatesWhatIsMissing) {
  // A relative XDG_CACHE_HOME is ignored, as the XDG rules ask, and .cache under HOME is used. The
  // levels of that path are created as needed.
  setenv("XDG_CACHE_HOME", "relative/cache", 1);
  setenv("HOME", (folder + "/home").c_str(), 1);
  EXPECT_EQ(temporaryFolder(), folder + "/home/.cache/corvantix/");
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/home/.cache/corvantix"));
}

TEST_F(SettingsHistory, SavingAndOpeningAPresetFollowTheChosenFile) {
  setSettingsText(settings.settingsName, "");
  normaliseSettingsName(settings);
  EXPECT_STREQ(settings.settingsName, "Corvantix settings.r4u");
  // Only the last extension is replaced, so dawn.v2.txt becomes dawn.v2.r4u. The proposed path
  // then drops the extension and puts a slash after the folder.
  setSettingsText(settings.settingsName, "dawn.v2.txt");
  normaliseSettingsName(settings);
  EXPECT_STREQ(settings.settingsName, "dawn.v2.r4u");
  setSettingsText(settings.settingsFolder, folder.c_str());
  EXPECT_EQ(proposedSettingsPath(settings), folder + "/dawn.v2");

  paintGradient(*thumbnail);
  settings.haloRadius = 3;
  const std::string chosen = path("sunset.r4u");
  ASSERT_EQ(saveSettingsToChosenFile(chosen.c_str(), settings, *thumbnail), 0);
  // Saving writes the chosen folder, now with its closing slash, and the chosen name back into the
  // record, so the next proposal starts from there.
  EXPECT_EQ(std::string(settings.settingsFolder), folder + "/");
  EXPECT_STREQ(settings.settingsName, "sunset.r4u");

  SettingsRecord opened = defaultSettings();
  opened.sunSmear = 99;  // the defaults come first
  setSettingsText(opened.settingsName, "other");
  ASSERT_EQ(openChosenSettingsFile(chosen.c_str(), opened, target()), 0);
  EXPECT_EQ(opened.haloRadius, 3);
  EXPECT_EQ(opened.sunSmear, defaultSettings().sunSmear);
  EXPECT_STREQ(opened.settingsName, "sunset.r4u");
  EXPECT_EQ(loadedWidth, 128);

  // The defaults may be applied only once the file is open. If they came before, a failed open
  // would wipe the user's settings, and this comparison of the whole record would show it.
  const SettingsRecord before = opened;
  EXPECT_EQ(openChosenSettingsFile(path("missing.r4u").c_str(), opened, target()), kSettingsFileNotOpened);
  EXPECT_EQ(std::memcmp(&opened, &before, sizeof opened), 0);
}

}  // namespace corvantix
