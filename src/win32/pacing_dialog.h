// 拨号设置, the pacing dialog, built from its design table.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "core/program/front_end.h"

namespace dialer::win32 {

// The first field's edit box; the others follow in the design's order.
inline constexpr int kFirstPacingFieldId = 101;

// Modal over `owner`; the fields as 确定 handed them once `accept` took them,
// nothing when cancelled.
std::optional<std::vector<FieldText>> RunPacingDialog(HWND owner, HINSTANCE instance,
                                                      const std::vector<FieldText>& fields,
                                                      const FrontEnd::AcceptFields& accept);

}  // namespace dialer::win32
