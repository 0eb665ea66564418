// The UTF-8 form of every fixed text, for the round-trip test.
#pragma once

// clang-format off

#include <string_view>

#include "core/text/fixed_texts.h"

// One fixed text as the round-trip test takes it: toDisplay of the GBK bytes must give the UTF-8
// text, turned into UTF-16 by Utf16, and fromTyped of that must give the same bytes back.
struct FixedTextCase {
  // The constant's identifier, printed with a failing expectation so the text at fault can be
  // found.
  const char* name;
  // The constant itself. The test compares against these exact bytes, so a conversion that drops,
  // adds or swaps a byte fails here.
  std::string_view gbk;
  // How a widget must show the text, written in UTF-8 like the rest of the source. Two constants
  // may share a form: kHeaderMark and kRowMark are both "标注", and each must round-trip on its own.
  const char* utf8;
};

inline const FixedTextCase kFixedTextCases[] = {
    {"kWindowCaption", dialer::texts::kWindowCaption, "批量打电话工具(使用前确保手机和电脑在同一WIFI下)"},
    {"kLabel1Caption", dialer::texts::kLabel1Caption, "在手机端输入此IP:"},
    {"kButton1Caption", dialer::texts::kButton1Caption, "单个拨号_测试用"},
    {"kButton2Caption", dialer::texts::kButton2Caption, "无法连接点这里"},
    {"kLabel2Caption", dialer::texts::kLabel2Caption, "手机号:"},
    {"kButton3Caption", dialer::texts::kButton3Caption, "导入号码文本(以换行符分割)_也可直接拖进来"},
    {"kStatusUnknown", dialer::texts::kStatusUnknown, "当前手机状态_未知"},
    {"kButton4Caption", dialer::texts::kButton4Caption, "开\r\n\r\n始\r\n\r\n自\r\n\r\n动\r\n\r\n批\r\n\r\n量\r\n\r\n拨\r\n\r\n号"},
    {"kButton5Caption", dialer::texts::kButton5Caption, "停止"},
    {"kLabel4Caption", dialer::texts::kLabel4Caption, "批量拨号助手 v1.0"},
    {"kNumberListName", dialer::texts::kNumberListName, "号码列表"},
    {"kMenuCaption", dialer::texts::kMenuCaption, "菜单"},
    {"kMenuMarkCaption", dialer::texts::kMenuMarkCaption, "标记"},
    {"kMenuCopyCaption", dialer::texts::kMenuCopyCaption, "复制"},
    {"kMenuStartHereCaption", dialer::texts::kMenuStartHereCaption, "从此号码开始拨号"},
    {"kMenuExportCaption", dialer::texts::kMenuExportCaption, "导出结果..."},
    {"kHeaderSerial", dialer::texts::kHeaderSerial, "序号"},
    {"kHeaderNumber", dialer::texts::kHeaderNumber, "电话号码"},
    {"kHeaderStatus", dialer::texts::kHeaderStatus, "状态"},
    {"kHeaderMark", dialer::texts::kHeaderMark, "标注"},
    {"kRowDone", dialer::texts::kRowDone, "OK"},
    {"kRowMark", dialer::texts::kRowMark, "标注"},
    {"kFileFilterName", dialer::texts::kFileFilterName, "文本文件"},
    {"kExportFileNamePrefix", dialer::texts::kExportFileNamePrefix, "拨号结果_"},
    {"kXlsxFilterName", dialer::texts::kXlsxFilterName, "Excel 工作簿"},
    {"kCsvFilterName", dialer::texts::kCsvFilterName, "CSV (逗号分隔)"},
    {"kHeaderDialled", dialer::texts::kHeaderDialled, "拨出时间"},
    {"kHeaderInCall", dialer::texts::kHeaderInCall, "接通时间"},
    {"kHeaderEnded", dialer::texts::kHeaderEnded, "挂断时间"},
    {"kHeaderSeconds", dialer::texts::kHeaderSeconds, "通话秒数"},
    {"kExportFailed", dialer::texts::kExportFailed, "导出失败："},
    {"kExportNoPermission", dialer::texts::kExportNoPermission, "没有写入这个文件夹的权限"},
    {"kExportDiskFull", dialer::texts::kExportDiskFull, "磁盘空间不足"},
    {"kExportFileInUse", dialer::texts::kExportFileInUse, "文件正被其他程序打开（例如 Excel），请关闭后再试"},
    {"kExportNoFolder", dialer::texts::kExportNoFolder, "文件夹不存在"},
    {"kExportOther", dialer::texts::kExportOther, "无法写入文件"},
    {"kDefaultMessageTitle", dialer::texts::kDefaultMessageTitle, "信息："},
    {"kPhoneConnected", dialer::texts::kPhoneConnected, "手机端已连接"},
    {"kPhoneDisconnected", dialer::texts::kPhoneDisconnected, "手机端已断开"},
    {"kAddressListTitle", dialer::texts::kAddressListTitle, "在手机上分别输入以下三个IP地址试试看"},
    {"kUnfinishedListHead", dialer::texts::kUnfinishedListHead, "上次的号码列表没有拨完。\r\n共 "},
    {"kUnfinishedListDone", dialer::texts::kUnfinishedListDone, " 行，已拨完 "},
    {"kUnfinishedListNext", dialer::texts::kUnfinishedListNext, " 行，下一个：第 "},
    {"kUnfinishedListRow", dialer::texts::kUnfinishedListRow, " 行 "},
    {"kUnfinishedListTail", dialer::texts::kUnfinishedListTail, "。\r\n按“确定”继续上次的列表，按“取消”删除它。"},
    {"kFatalTitle", dialer::texts::kFatalTitle, "错误"},
    {"kFatalHeading", dialer::texts::kFatalHeading, "运行时出错!"},
    {"kFatalCodeLabel", dialer::texts::kFatalCodeLabel, "错误代码："},
    {"kFatalMessageLabel", dialer::texts::kFatalMessageLabel, "错误信息："},
    {"kErrorIndexPastEnd", dialer::texts::kErrorIndexPastEnd, "数组成员引用下标超出定义范围"},
    {"kErrorAllocation", dialer::texts::kErrorAllocation, "分配 %d 字节内存失败!"},
    {"kErrorWindowLoad", dialer::texts::kErrorWindowLoad, "载入启动窗口失败"},
    {"kDialPrefix", dialer::texts::kDialPrefix, "拨号;"},
    {"kCodeOutgoing", dialer::texts::kCodeOutgoing, "BCDH"},
    {"kCodeIncoming", dialer::texts::kCodeIncoming, "DHDJ"},
    {"kCodeInCall", dialer::texts::kCodeInCall, "ZZTH"},
    {"kCodeHungUp", dialer::texts::kCodeHungUp, "DHGD"},
    {"kStatusOutgoing", dialer::texts::kStatusOutgoing, "当前手机状态_拨出电话"},
    {"kStatusIncoming", dialer::texts::kStatusIncoming, "当前手机状态_电话打进"},
    {"kStatusInCall", dialer::texts::kStatusInCall, "当前手机状态_正在通话"},
    {"kStatusHungUp", dialer::texts::kStatusHungUp, "当前手机状态_电话挂断"},
};
// clang-format on
