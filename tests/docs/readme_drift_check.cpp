// Every item of the list's popup menu, as the window design has it, is named
// in both read-mes: the one beside the sources and the one in the Windows
// zip, which most users read first. A new item without a word for the users
// fails here.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/program/window_design.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: readme_drift_check README...\n";
    return 2;
  }
  int missing = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << argv[i] << ": cannot be read\n";
      return 2;
    }
    const std::string text(std::istreambuf_iterator<char>(in), {});
    // The design names are the captions in UTF-8, which both read-mes are.
    for (const dialer::MenuItemDesign& item : dialer::MainWindowDesign().menuItems) {
      if (text.find(item.name) != std::string::npos) continue;
      std::cerr << argv[i] << ": the popup item " << item.name << " is not named\n";
      ++missing;
    }
  }
  return missing == 0 ? 0 : 1;
}
