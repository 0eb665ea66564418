// 拨号设置, the pacing dialog, built from its design table.
#pragma once

#include <optional>
#include <vector>

#include "core/program/front_end.h"

class QWidget;

namespace dialer {

// Modal over `parent`; the fields as 确定 handed them once `accept` took
// them, nothing when cancelled.
std::optional<std::vector<FieldText>> RunPacingDialog(QWidget* parent,
                                                      const std::vector<FieldText>& fields,
                                                      const FrontEnd::AcceptFields& accept);

}  // namespace dialer
