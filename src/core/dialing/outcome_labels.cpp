#include "core/dialing/outcome_labels.h"

#include "core/text/fixed_texts.h"
#include "core/text/gbk.h"

namespace dialer {
namespace {

constexpr std::string_view kDefaults[OutcomeLabels::kCount] = {
    texts::kLabel1, texts::kLabel2, texts::kLabel3, texts::kLabel4, texts::kLabel5,
    texts::kLabel6, texts::kLabel7, texts::kLabel8, texts::kLabel9,
};

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The longest start of the text within maxBytes that ends on a character
// boundary.
std::string_view CutToFit(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next =
        StartsTwoByteCharacter(static_cast<unsigned char>(text[end])) ? end + 2 : end + 1;
    if (next > maxBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace

OutcomeLabels::OutcomeLabels() {
  for (int i = 0; i < kCount; ++i) labels_[static_cast<std::size_t>(i)] = kDefaults[i];
}

OutcomeLabels OutcomeLabels::FromLines(const TextList& lines, std::string& problem) {
  OutcomeLabels labels;
  problem.clear();
  bool any = false;
  for (std::size_t i = 0; i < lines.size() && i < kCount; ++i) {
    const std::string_view line = Trimmed(lines[i]);
    if (line.empty()) continue;
    const std::string_view label = CutToFit(line, kMaxBytes);
    if (label.size() < line.size() && problem.empty())
      problem = "line " + std::to_string(i + 1) + " is longer than the column shows; cut";
    if (label.empty()) continue;
    labels.labels_[i] = label;
    any = true;
  }
  if (!any) {
    labels = OutcomeLabels();
    problem = "no label in it; the defaults are used";
  }
  return labels;
}

std::string_view OutcomeLabels::Of(int key) const {
  if (key < 1 || key > kCount) return {};
  return labels_[static_cast<std::size_t>(key - 1)];
}

}  // namespace dialer
