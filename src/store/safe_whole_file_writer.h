// The program's small files written safely, as the export writes its files.
#pragma once

#include "core/pacing/whole_file_writer.h"

namespace dialer::store {

class SafeWholeFileWriter final : public WholeFileWriter {
 public:
  bool Replace(const std::filesystem::path& path, std::string_view bytes,
               std::string& why) override;
};

}  // namespace dialer::store
