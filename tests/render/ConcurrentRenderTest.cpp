#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "RenderFixture.h"

namespace corvantix {

// Render tasks share the tables and the settings record read-only and write only their own
// grid, so blocks rendered at once on worker threads equal blocks rendered one by one.
TEST(ConcurrentRender, BlocksOnWorkerThreadsMatchSequentialBlocks) {
  const SettingsRecord settings = defaultSettings();
  TablesPtr tables = preparedTables(settings, imageInput(256, 128));
  std::vector<Rect> blocks;
  for (int32_t left = 0; left < 256; left += 32) blocks.push_back(Rect{32, left, 96, left + 32});
  std::vector<std::vector<ScratchCell>> parallel(blocks.size());
  std::vector<std::thread> workers;
  for (size_t k = 0; k < blocks.size(); ++k) {
    workers.emplace_back([&, k] { parallel[k] = renderCells(*tables, settings, blocks[k]); });
  }
  for (std::thread& worker : workers) worker.join();
  for (size_t k = 0; k < blocks.size(); ++k) {
    const std::vector<ScratchCell> sequential = renderCells(*tables, settings, blocks[k]);
    ASSERT_EQ(parallel[k].size(), sequential.size());
    for (size_t i = 0; i < sequential.size(); ++i) {
      EXPECT_EQ(parallel[k][i].renderLight.red, sequential[i].renderLight.red);
      EXPECT_EQ(parallel[k][i].renderLight.green, sequential[i].renderLight.green);
      EXPECT_EQ(parallel[k][i].rim.rimWeight, sequential[i].rim.rimWeight);
    }
  }
}

}  // namespace corvantix
