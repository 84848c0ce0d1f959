/*
 * Exercises the file functions on real files in a scratch folder: writing and truncating, refusing
 * symbolic links, listing by extension, making folders and moving. Results are checked by reading
 * the files back, so a refused operation must also leave the contents as they were.
 */
#include <unistd.h>

#include "SettingsTestSupport.h"
#include "platform/Files.h"

namespace corvantix {

namespace {

class PlatformFiles : public ScratchFolderTest {};

}  // namespace

TEST_F(PlatformFiles, WritingCreatesAndTruncatingCutsTheRest) {
  const std::string name = path("data.bin");
  FileHandle file;
  ASSERT_TRUE(openFileForWriting(name.c_str(), LinkPolicy::follow, file));
  ASSERT_TRUE(writeToFile(file, "abcdef", 6));
  closeFile(file);
  // The reset descriptor marks the handle as closed; the same handle is then opened again below.
  EXPECT_EQ(file.descriptor, -1);

  // Opening keeps the old contents, so two new bytes over six leave the last four in place.
  ASSERT_TRUE(openFileForWriting(name.c_str(), LinkPolicy::follow, file));
  ASSERT_TRUE(writeToFile(file, "XY", 2));
  closeFile(file);
  EXPECT_EQ(fileBytes(name), (std::vector<uint8_t>{'X', 'Y', 'c', 'd', 'e', 'f'}));  // written from the start

  ASSERT_TRUE(openFileForWriting(name.c_str(), LinkPolicy::follow, file));
  ASSERT_TRUE(writeToFile(file, "Z", 1));
  // Cuts at the current position, so it must come after the write and before the close. Here one
  // byte remains.
  ASSERT_TRUE(truncateFileAtPosition(file));
  closeFile(file);
  EXPECT_EQ(fileBytes(name), (std::vector<uint8_t>{'Z'}));

  char buffer[8] = {};
  ASSERT_TRUE(openFileForReading(name.c_str(), LinkPolicy::follow, file));
  // Asking for more than the file holds returns the bytes available, not an error.
  EXPECT_EQ(readFromFile(file, buffer, sizeof buffer), 1u);
  closeFile(file);
  EXPECT_FALSE(openFileForReading(path("missing").c_str(), LinkPolicy::follow, file));
  EXPECT_FALSE(openFileForReading(folder.c_str(), LinkPolicy::follow, file));  // a folder is no file
}

TEST_F(PlatformFiles, RefusingLinksRefusesThemOnly) {
  writeFileBytes(path("target"), {'t'});
  ASSERT_EQ(symlink(path("target").c_str(), path("link").c_str()), 0);
  FileHandle file;
  EXPECT_FALSE(openFileForWriting(path("link").c_str(), LinkPolicy::refuse, file));
  EXPECT_FALSE(openFileForReading(path("link").c_str(), LinkPolicy::refuse, file));
  ASSERT_TRUE(openFileForReading(path("link").c_str(), LinkPolicy::follow, file));
  closeFile(file);
  ASSERT_TRUE(openFileForReading(path("target").c_str(), LinkPolicy::refuse, file));
  closeFile(file);
}

TEST_F(PlatformFiles, FindsFilesByExtension) {
  for (const char* name : {"b.r4u", "a.R4U", "c.txt", "r4u", "d.r4u.bak"}) writeFileBytes(path(name), {1});
  ASSERT_TRUE(makeFolder(path("e.r4u").c_str(), 0700));
  // Letter case is ignored and the result is sorted, although b.r4u was made first. The bare r4u
  // has no dot, and e.r4u is a folder, so both are left out.
  EXPECT_EQ(findFilesWithExtension(folder.c_str(), ".r4u"), (std::vector<std::string>{"a.R4U", "b.r4u"}));
  EXPECT_TRUE(findFilesWithExtension(path("missing").c_str(), ".r4u").empty());
}

TEST_F(PlatformFiles, MakesFoldersAndMovesWithoutReplacing) {
  EXPECT_TRUE(makeFolder(path("pages").c_str(), 0755));
  // An existing folder counts as success, but an ordinary file of that name does not.
  EXPECT_TRUE(makeFolder(path("pages").c_str(), 0755));
  writeFileBytes(path("plain"), {1});
  EXPECT_FALSE(makeFolder(path("plain").c_str(), 0755));

  writeFileBytes(path("from"), {'f'});
  writeFileBytes(path("to"), {'t'});
  EXPECT_FALSE(moveFileWithoutReplacing(path("from").c_str(), path("to").c_str()));
  // A refused move must leave both files intact.
  EXPECT_EQ(fileBytes(path("to")), (std::vector<uint8_t>{'t'}));
  EXPECT_EQ(fileBytes(path("from")), (std::vector<uint8_t>{'f'}));
  EXPECT_TRUE(moveFileWithoutReplacing(path("from").c_str(), path("pages/moved").c_str()));
  EXPECT_EQ(fileBytes(path("pages/moved")), (std::vector<uint8_t>{'f'}));
  EXPECT_FALSE(std::filesystem::exists(path("from")));
}

}  // namespace corvantix
