#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "start/qt/program.h"

namespace {

// A list of millions of numbers lives in a few large blocks: the file's text,
// the line ends, the list view's rows. In huge pages they take a fraction of
// the page faults; on a virtual machine, where each fault is dear, a drop of
// 10M numbers went from about 1.4 s to 0.4 s. glibc takes this setting only
// as a program starts, so the program starts itself once more with it. Where
// that fails it simply goes on as it is.
void StartAgainWithHugePages(char** argv) {
  constexpr const char* kVariable = "GLIBC_TUNABLES";
  constexpr const char* kSetting = "glibc.malloc.hugetlb=1";
  const char* found = std::getenv(kVariable);
  std::optional<std::string> before;
  if (found != nullptr) before = found;
  if (before && before->find("glibc.malloc.hugetlb") != std::string::npos) return;
  const std::string value = before && !before->empty() ? *before + ":" + kSetting : kSetting;
  if (setenv(kVariable, value.c_str(), 1) != 0) return;
  execv("/proc/self/exe", argv);
  if (before)
    setenv(kVariable, before->c_str(), 1);
  else
    unsetenv(kVariable);
}

}  // namespace

int main(int argc, char** argv) {
  StartAgainWithHugePages(argv);
  return dialer::RunProgram(argc, argv);
}
