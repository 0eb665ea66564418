// 手机列表: the phones of a team and what each does, in a window of its own
// that stays open beside the main one.
#pragma once

#include <QPointer>
#include <vector>

#include "core/text/text.h"

class QTableWidget;
class QWidget;

namespace dialer {

class PhoneListWindow {
 public:
  // Opens the window over `parent` (which owns it), or brings it to the front.
  void Open(QWidget* parent);
  // Its rows (GBK cells); nothing while it is closed.
  void Show(const std::vector<TextList>& rows);

 private:
  QPointer<QWidget> window_;
  QPointer<QTableWidget> table_;
};

}  // namespace dialer
