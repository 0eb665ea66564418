// What both front ends' platform services must do with files and time: open
// a file by any name (GBK has no Hangul, so a narrow name cannot hold this
// one) and give the PC's local time. Each front end's test calls it on its
// own services.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "common/temp_dir.h"
#include "core/program/front_end.h"

namespace dialer::contract {

inline void ExpectFilesOpenByAnyNameAndLocalTime(PlatformServices& services) {
  test::TempDir dir;
  const std::filesystem::path named =
      dir.Path() / std::filesystem::path(u8"\u53F7\u7801 \uD55C.txt");
  std::ofstream(named, std::ios::binary) << "13800138000";
  const FileHandle file = services.OpenForReading(named);
  ASSERT_TRUE(file);
  char bytes[16] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file.get()), 11u);
  EXPECT_EQ(std::string(bytes), "13800138000");
  EXPECT_FALSE(services.OpenForReading(dir.Path() / "missing.txt"));

  constexpr std::int64_t kMoment = 1700000000;
  std::optional<std::tm> local = services.LocalTime(kMoment);
  ASSERT_TRUE(local);
  EXPECT_EQ(std::mktime(&*local), kMoment);
}

}  // namespace dialer::contract
