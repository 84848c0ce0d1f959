// A JPEG holds at most 65,500 pixels a side: apply and a batch refuse a wider one before the
// filter runs (--time would report the filter's run).
#include <sys/wait.h>

#include <cstdlib>

#include "ImageFileTestSupport.h"

namespace corvantix::hosts {

namespace {

class JpegWidth : public ImageFileTest {};

// The program's standard error and exit code.
int runProgram(const std::string& arguments, std::string& errors, const std::string& errorFile) {
  const int status = std::system((corvantixProgram() + " " + arguments + " 2>'" + errorFile + "' >/dev/null").c_str());
  const std::vector<uint8_t> bytes = fileBytes(errorFile);
  errors.assign(bytes.begin(), bytes.end());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(JpegWidth, AWiderPictureIsRefusedBeforeTheFilterRuns) {
  EngineDocument wide = makeDocument(65501, 1, kPiModeRgb);
  std::string error;
  ASSERT_TRUE(writeImageFile(path("wide.png"), wide, error)) << error;
  std::filesystem::create_directory(path("out"));
  std::string errors;
  EXPECT_EQ(runProgram("apply '" + path("wide.png") + "' '" + path("out/wide.jpg") + "' --time", errors, path("err")),
            2);
  EXPECT_NE(errors.find("out/wide.jpg: JPEG holds at most 65500 pixels a side, not 65501 x 1 pixels"),
            std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("filter time"), std::string::npos) << errors;
  EXPECT_EQ(runProgram("apply '" + path("wide.png") + "' --out-dir '" + path("out") + "' --format jpg --time", errors,
                       path("err")),
            1);
  EXPECT_NE(errors.find("out/wide.jpg: JPEG holds at most 65500 pixels a side"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("filter time"), std::string::npos) << errors;
  EXPECT_TRUE(std::filesystem::is_empty(path("out")));
}

}  // namespace

}  // namespace corvantix::hosts
