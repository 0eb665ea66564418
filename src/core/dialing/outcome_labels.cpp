/*
 * Builds the nine labels a call's outcome can be marked with. The constructor fills them from the
 * fixed default texts. FromLines lays a file's trimmed, width-cut lines over those defaults. Of
 * maps a key from 1 to 9 onto the array.
 */
#include "core/dialing/outcome_labels.h"

#include "core/text/fixed_texts.h"

namespace dialer {
namespace {

constexpr std::string_view kDefaults[OutcomeLabels::kCount] = {
    texts::kLabel1, texts::kLabel2, texts::kLabel3, texts::kLabel4, texts::kLabel5,
    texts::kLabel6, texts::kLabel7, texts::kLabel8, texts::kLabel9,
};

// Strips spaces and tabs from both ends, so " \tabc " gives "abc". A line of only blanks gives an
// empty view, which FromLines treats as no label.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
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
    const std::string_view label = CutToWidth(line, kMaxBytes);
    if (label.size() < line.size() && problem.empty())
      problem = "line " + std::to_string(i + 1) + " is longer than the column shows; cut";
    if (label.empty()) continue;
    labels.labels_[i] = label;
    any = true;
  }
  // An empty or all-blank file resets to the defaults and overwrites any cut message, as nothing
  // from the file was used.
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
