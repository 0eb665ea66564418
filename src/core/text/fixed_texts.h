// Every fixed text of the program, as the GBK bytes it shows, sends and compares.
// Written by hand, as escapes, so that the source stays the same bytes
// whatever editor or compiler reads it. To add one: put the Chinese in a
// comment, its bytes from
//   printf '文字' | iconv -f UTF-8 -t GBK | xxd -p -u | sed 's/../\\x&/g'
// below it, and a case to tests/contract/fixed_text_cases.h: the GBK codec
// contract test decodes each text back on both platforms and compares it with
// that Chinese.
#pragma once

// clang-format off

#include <string_view>

namespace dialer::texts {

// Window and controls
// "批量打电话工具(使用前确保手机和电脑在同一WIFI下)"
inline constexpr std::string_view kWindowCaption = "\xC5\xFA\xC1\xBF\xB4\xF2\xB5\xE7\xBB\xB0\xB9\xA4\xBE\xDF\x28\xCA\xB9\xD3\xC3\xC7\xB0\xC8\xB7\xB1\xA3\xCA\xD6\xBB\xFA\xBA\xCD\xB5\xE7\xC4\xD4\xD4\xDA\xCD\xAC\xD2\xBB\x57\x49\x46\x49\xCF\xC2\x29";
// "在手机端输入此IP:"
inline constexpr std::string_view kLabel1Caption = "\xD4\xDA\xCA\xD6\xBB\xFA\xB6\xCB\xCA\xE4\xC8\xEB\xB4\xCB\x49\x50\x3A";
// "单个拨号_测试用"
inline constexpr std::string_view kButton1Caption = "\xB5\xA5\xB8\xF6\xB2\xA6\xBA\xC5\x5F\xB2\xE2\xCA\xD4\xD3\xC3";
// "无法连接点这里"
inline constexpr std::string_view kButton2Caption = "\xCE\xDE\xB7\xA8\xC1\xAC\xBD\xD3\xB5\xE3\xD5\xE2\xC0\xEF";
// "手机号:"
inline constexpr std::string_view kLabel2Caption = "\xCA\xD6\xBB\xFA\xBA\xC5\x3A";
// "导入号码文本(以换行符分割)_也可直接拖进来"
inline constexpr std::string_view kButton3Caption = "\xB5\xBC\xC8\xEB\xBA\xC5\xC2\xEB\xCE\xC4\xB1\xBE\x28\xD2\xD4\xBB\xBB\xD0\xD0\xB7\xFB\xB7\xD6\xB8\xEE\x29\x5F\xD2\xB2\xBF\xC9\xD6\xB1\xBD\xD3\xCD\xCF\xBD\xF8\xC0\xB4";
// "当前手机状态_未知"
inline constexpr std::string_view kStatusUnknown = "\xB5\xB1\xC7\xB0\xCA\xD6\xBB\xFA\xD7\xB4\xCC\xAC\x5F\xCE\xB4\xD6\xAA";
// "开\r\n\r\n始\r\n\r\n自\r\n\r\n动\r\n\r\n批\r\n\r\n量\r\n\r\n拨\r\n\r\n号" (开始自动批量拨号, one character per line)
inline constexpr std::string_view kButton4Caption = "\xBF\xAA\x0D\x0A\x0D\x0A\xCA\xBC\x0D\x0A\x0D\x0A\xD7\xD4\x0D\x0A\x0D\x0A\xB6\xAF\x0D\x0A\x0D\x0A\xC5\xFA\x0D\x0A\x0D\x0A\xC1\xBF\x0D\x0A\x0D\x0A\xB2\xA6\x0D\x0A\x0D\x0A\xBA\xC5";
// "停止"
inline constexpr std::string_view kButton5Caption = "\xCD\xA3\xD6\xB9";
// "批量拨号助手 v1.0"
inline constexpr std::string_view kLabel4Caption = "\xC5\xFA\xC1\xBF\xB2\xA6\xBA\xC5\xD6\xFA\xCA\xD6\x20\x76\x31\x2E\x30";
// "号码列表" (the number list's name for a screen reader)
inline constexpr std::string_view kNumberListName = "\xBA\xC5\xC2\xEB\xC1\xD0\xB1\xED";
// "菜单"
inline constexpr std::string_view kMenuCaption = "\xB2\xCB\xB5\xA5";
// "标记"
inline constexpr std::string_view kMenuMarkCaption = "\xB1\xEA\xBC\xC7";
// "复制"
inline constexpr std::string_view kMenuCopyCaption = "\xB8\xB4\xD6\xC6";
// "从此号码开始拨号"
inline constexpr std::string_view kMenuStartHereCaption = "\xB4\xD3\xB4\xCB\xBA\xC5\xC2\xEB\xBF\xAA\xCA\xBC\xB2\xA6\xBA\xC5";
// "导出结果..."
inline constexpr std::string_view kMenuExportCaption = "\xB5\xBC\xB3\xF6\xBD\xE1\xB9\xFB\x2E\x2E\x2E";

// Number list
// "序号"
inline constexpr std::string_view kHeaderSerial = "\xD0\xF2\xBA\xC5";
// "电话号码"
inline constexpr std::string_view kHeaderNumber = "\xB5\xE7\xBB\xB0\xBA\xC5\xC2\xEB";
// "状态"
inline constexpr std::string_view kHeaderStatus = "\xD7\xB4\xCC\xAC";
// "标注"
inline constexpr std::string_view kHeaderMark = "\xB1\xEA\xD7\xA2";
// "姓名"
inline constexpr std::string_view kHeaderName = "\xD0\xD5\xC3\xFB";
// "备注"
inline constexpr std::string_view kHeaderRemark = "\xB1\xB8\xD7\xA2";
// "号码有误"
inline constexpr std::string_view kRowBadNumber = "\xBA\xC5\xC2\xEB\xD3\xD0\xCE\xF3";
// "未拨出"
inline constexpr std::string_view kRowNotPlaced = "\xCE\xB4\xB2\xA6\xB3\xF6";
// "正在拨打："
inline constexpr std::string_view kDialingNow = "\xD5\xFD\xD4\xDA\xB2\xA6\xB4\xF2\xA3\xBA";
// "正在导入 "
inline constexpr std::string_view kImporting = "\xD5\xFD\xD4\xDA\xB5\xBC\xC8\xEB ";
// "OK"
inline constexpr std::string_view kRowDone = "\x4F\x4B";
// "中断": the phone dropped during the row's call
inline constexpr std::string_view kRowInterrupted = "\xD6\xD0\xB6\xCF";
// "手机"
inline constexpr std::string_view kHeaderPhone = "\xCA\xD6\xBB\xFA";
// "标注"
inline constexpr std::string_view kRowMark = "\xB1\xEA\xD7\xA2";
// "文本文件"
inline constexpr std::string_view kFileFilterName = "\xCE\xC4\xB1\xBE\xCE\xC4\xBC\xFE";

// Outcome labels, repeats and the do-not-call list
// 状态 of a later copy of a number already in the list
// "重复"
inline constexpr std::string_view kRowRepeated = "\xD6\xD8\xB8\xB4";
// 状态 of a number on the do-not-call list
// "免打扰"
inline constexpr std::string_view kRowDoNotCall = "\xC3\xE2\xB4\xF2\xC8\xC5";
// "重拨此标注的号码"
inline constexpr std::string_view kMenuRedialLabelCaption = "\xD6\xD8\xB2\xA6\xB4\xCB\xB1\xEA\xD7\xA2\xB5\xC4\xBA\xC5\xC2\xEB";
// "加入免打扰"
inline constexpr std::string_view kMenuDoNotCallCaption = "\xBC\xD3\xC8\xEB\xC3\xE2\xB4\xF2\xC8\xC5";
// The outcome labels keys 1 to 9 write into 标注 unless 标注.txt names others
// "1 有意向"
inline constexpr std::string_view kLabel1 = "\x31\x20\xD3\xD0\xD2\xE2\xCF\xF2";
// "2 无意向"
inline constexpr std::string_view kLabel2 = "\x32\x20\xCE\xDE\xD2\xE2\xCF\xF2";
// "3 未接通"
inline constexpr std::string_view kLabel3 = "\x33\x20\xCE\xB4\xBD\xD3\xCD\xA8";
// "4 空号"
inline constexpr std::string_view kLabel4 = "\x34\x20\xBF\xD5\xBA\xC5";
// "5 关机"
inline constexpr std::string_view kLabel5 = "\x35\x20\xB9\xD8\xBB\xFA";
// "6 占线"
inline constexpr std::string_view kLabel6 = "\x36\x20\xD5\xBC\xCF\xDF";
// "7 稍后回拨"
inline constexpr std::string_view kLabel7 = "\x37\x20\xC9\xD4\xBA\xF3\xBB\xD8\xB2\xA6";
// "8 拒接"
inline constexpr std::string_view kLabel8 = "\x38\x20\xBE\xDC\xBD\xD3";
// "9 其他"
inline constexpr std::string_view kLabel9 = "\x39\x20\xC6\xE4\xCB\xFB";
// "拨打次数"
inline constexpr std::string_view kHeaderDials = "\xB2\xA6\xB4\xF2\xB4\xCE\xCA\xFD";
// The box after an import that brought numbers already in the list or on the do-not-call list: head N repeats [also M dnd] ask; or head M dnd
// "有 "
inline constexpr std::string_view kRepeatsHead = "\xD3\xD0\x20";
// " 个号码与列表中已有的号码重复。"
inline constexpr std::string_view kRepeatsCount = "\x20\xB8\xF6\xBA\xC5\xC2\xEB\xD3\xEB\xC1\xD0\xB1\xED\xD6\xD0\xD2\xD1\xD3\xD0\xB5\xC4\xBA\xC5\xC2\xEB\xD6\xD8\xB8\xB4\xA1\xA3";
// "\r\n另有 "
inline constexpr std::string_view kRepeatsAlso = "\x0D\x0A\xC1\xED\xD3\xD0\x20";
// " 个号码在免打扰名单中"
inline constexpr std::string_view kDoNotCallCount = "\x20\xB8\xF6\xBA\xC5\xC2\xEB\xD4\xDA\xC3\xE2\xB4\xF2\xC8\xC5\xC3\xFB\xB5\xA5\xD6\xD0";
// "，已标为“免打扰”，不会拨打。"
inline constexpr std::string_view kDoNotCallDone = "\xA3\xAC\xD2\xD1\xB1\xEA\xCE\xAA\xA1\xB0\xC3\xE2\xB4\xF2\xC8\xC5\xA1\xB1\xA3\xAC\xB2\xBB\xBB\xE1\xB2\xA6\xB4\xF2\xA1\xA3";
// "\r\n按“确定”把后来的重复号码标为“重复”，不再拨打；按“取消”全部保留。"
inline constexpr std::string_view kRepeatsAsk = "\x0D\x0A\xB0\xB4\xA1\xB0\xC8\xB7\xB6\xA8\xA1\xB1\xB0\xD1\xBA\xF3\xC0\xB4\xB5\xC4\xD6\xD8\xB8\xB4\xBA\xC5\xC2\xEB\xB1\xEA\xCE\xAA\xA1\xB0\xD6\xD8\xB8\xB4\xA1\xB1\xA3\xAC\xB2\xBB\xD4\xD9\xB2\xA6\xB4\xF2\xA3\xBB\xB0\xB4\xA1\xB0\xC8\xA1\xCF\xFB\xA1\xB1\xC8\xAB\xB2\xBF\xB1\xA3\xC1\xF4\xA1\xA3";

// Results export: the file's name, the save dialog's types, the extra
// header captions and the failure box.
// "拨号结果_"
inline constexpr std::string_view kExportFileNamePrefix = "\xB2\xA6\xBA\xC5\xBD\xE1\xB9\xFB\x5F";
// "Excel 工作簿"
inline constexpr std::string_view kXlsxFilterName = "\x45\x78\x63\x65\x6C\x20\xB9\xA4\xD7\xF7\xB2\xBE";
// "CSV (逗号分隔)"
inline constexpr std::string_view kCsvFilterName = "\x43\x53\x56\x20\x28\xB6\xBA\xBA\xC5\xB7\xD6\xB8\xF4\x29";
// "号码列表"
inline constexpr std::string_view kListFilesFilterName = "\xBA\xC5\xC2\xEB\xC1\xD0\xB1\xED";
// "所有文件"
inline constexpr std::string_view kAllFilesFilterName = "\xCB\xF9\xD3\xD0\xCE\xC4\xBC\xFE";
// "拨出时间"
inline constexpr std::string_view kHeaderDialled = "\xB2\xA6\xB3\xF6\xCA\xB1\xBC\xE4";
// "接通时间"
inline constexpr std::string_view kHeaderInCall = "\xBD\xD3\xCD\xA8\xCA\xB1\xBC\xE4";
// "挂断时间"
inline constexpr std::string_view kHeaderEnded = "\xB9\xD2\xB6\xCF\xCA\xB1\xBC\xE4";
// "通话秒数"
inline constexpr std::string_view kHeaderSeconds = "\xCD\xA8\xBB\xB0\xC3\xEB\xCA\xFD";
// "导出失败：" (full-width colon), then the reason
inline constexpr std::string_view kExportFailed = "\xB5\xBC\xB3\xF6\xCA\xA7\xB0\xDC\xA3\xBA";
// "没有写入这个文件夹的权限"
inline constexpr std::string_view kExportNoPermission = "\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB\xD5\xE2\xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0\xB5\xC4\xC8\xA8\xCF\xDE";
// "磁盘空间不足"
inline constexpr std::string_view kExportDiskFull = "\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xD7\xE3";
// "文件正被其他程序打开（例如 Excel），请关闭后再试"
inline constexpr std::string_view kExportFileInUse = "\xCE\xC4\xBC\xFE\xD5\xFD\xB1\xBB\xC6\xE4\xCB\xFB\xB3\xCC\xD0\xF2\xB4\xF2\xBF\xAA\xA3\xA8\xC0\xFD\xC8\xE7\x20\x45\x78\x63\x65\x6C\xA3\xA9\xA3\xAC\xC7\xEB\xB9\xD8\xB1\xD5\xBA\xF3\xD4\xD9\xCA\xD4";
// "文件夹不存在"
inline constexpr std::string_view kExportNoFolder = "\xCE\xC4\xBC\xFE\xBC\xD0\xB2\xBB\xB4\xE6\xD4\xDA";
// "无法写入文件"
inline constexpr std::string_view kExportOther = "\xCE\xDE\xB7\xA8\xD0\xB4\xC8\xEB\xCE\xC4\xBC\xFE";

// Message boxes
// "信息：" (full-width colon)
inline constexpr std::string_view kDefaultMessageTitle = "\xD0\xC5\xCF\xA2\xA3\xBA";
// The buttons of a box that asks, as a Windows box shows them on a Chinese
// system: "确定", "取消" (Windows draws its own).
inline constexpr std::string_view kOkButtonCaption = "\xC8\xB7\xB6\xA8";
inline constexpr std::string_view kCancelButtonCaption = "\xC8\xA1\xCF\xFB";
// "手机端已连接"
inline constexpr std::string_view kPhoneConnected = "\xCA\xD6\xBB\xFA\xB6\xCB\xD2\xD1\xC1\xAC\xBD\xD3";
// "手机端已断开"
inline constexpr std::string_view kPhoneDisconnected = "\xCA\xD6\xBB\xFA\xB6\xCB\xD2\xD1\xB6\xCF\xBF\xAA";
// "手机未允许USB调试：请在手机上点“允许”此电脑的USB调试（可勾选“始终允许”）"
inline constexpr std::string_view kAllowUsbDebugging = "\xca\xd6\xbb\xfa\xce\xb4\xd4\xca\xd0\xed\x55\x53\x42\xb5\xf7\xca\xd4\xa3\xba\xc7\xeb\xd4\xda\xca\xd6\xbb\xfa\xc9\xcf\xb5\xe3\xa1\xb0\xd4\xca\xd0\xed\xa1\xb1\xb4\xcb\xb5\xe7\xc4\xd4\xb5\xc4\x55\x53\x42\xb5\xf7\xca\xd4\xa3\xa8\xbf\xc9\xb9\xb4\xd1\xa1\xa1\xb0\xca\xbc\xd6\xd5\xd4\xca\xd0\xed\xa1\xb1\xa3\xa9";
// "在手机上分别输入以下三个IP地址试试看"
inline constexpr std::string_view kAddressListTitle = "\xD4\xDA\xCA\xD6\xBB\xFA\xC9\xCF\xB7\xD6\xB1\xF0\xCA\xE4\xC8\xEB\xD2\xD4\xCF\xC2\xC8\xFD\xB8\xF6\x49\x50\xB5\xD8\xD6\xB7\xCA\xD4\xCA\xD4\xBF\xB4";

// The box offering an earlier session's unfinished list, in pieces around its
// figures: head N done M next S row NUMBER tail.
// "上次的号码列表没有拨完。\r\n共 "
inline constexpr std::string_view kUnfinishedListHead = "\xC9\xCF\xB4\xCE\xB5\xC4\xBA\xC5\xC2\xEB\xC1\xD0\xB1\xED\xC3\xBB\xD3\xD0\xB2\xA6\xCD\xEA\xA1\xA3\x0D\x0A\xB9\xB2\x20";
// " 行，已拨完 "
inline constexpr std::string_view kUnfinishedListDone = "\x20\xD0\xD0\xA3\xAC\xD2\xD1\xB2\xA6\xCD\xEA\x20";
// " 行，下一个：第 "
inline constexpr std::string_view kUnfinishedListNext = "\x20\xD0\xD0\xA3\xAC\xCF\xC2\xD2\xBB\xB8\xF6\xA3\xBA\xB5\xDA\x20";
// " 行 "
inline constexpr std::string_view kUnfinishedListRow = "\x20\xD0\xD0\x20";
// "。\r\n按“确定”继续上次的列表，按“取消”删除它。"
inline constexpr std::string_view kUnfinishedListTail = "\xA1\xA3\x0D\x0A\xB0\xB4\xA1\xB0\xC8\xB7\xB6\xA8\xA1\xB1\xBC\xCC\xD0\xF8\xC9\xCF\xB4\xCE\xB5\xC4\xC1\xD0\xB1\xED\xA3\xAC\xB0\xB4\xA1\xB0\xC8\xA1\xCF\xFB\xA1\xB1\xC9\xBE\xB3\xFD\xCB\xFC\xA1\xA3";

// Fatal error box
// "错误"
inline constexpr std::string_view kFatalTitle = "\xB4\xED\xCE\xF3";
// "运行时出错!"
inline constexpr std::string_view kFatalHeading = "\xD4\xCB\xD0\xD0\xCA\xB1\xB3\xF6\xB4\xED\x21";
// "错误代码："
inline constexpr std::string_view kFatalCodeLabel = "\xB4\xED\xCE\xF3\xB4\xFA\xC2\xEB\xA3\xBA";
// "错误信息："
inline constexpr std::string_view kFatalMessageLabel = "\xB4\xED\xCE\xF3\xD0\xC5\xCF\xA2\xA3\xBA";
// "数组成员引用下标超出定义范围"
inline constexpr std::string_view kErrorIndexPastEnd = "\xCA\xFD\xD7\xE9\xB3\xC9\xD4\xB1\xD2\xFD\xD3\xC3\xCF\xC2\xB1\xEA\xB3\xAC\xB3\xF6\xB6\xA8\xD2\xE5\xB7\xB6\xCE\xA7";
// "分配 %d 字节内存失败!" (%d is replaced by the byte count)
inline constexpr std::string_view kErrorAllocation = "\xB7\xD6\xC5\xE4\x20\x25\x64\x20\xD7\xD6\xBD\xDA\xC4\xDA\xB4\xE6\xCA\xA7\xB0\xDC\x21";
// "载入启动窗口失败"
inline constexpr std::string_view kErrorWindowLoad = "\xD4\xD8\xC8\xEB\xC6\xF4\xB6\xAF\xB4\xB0\xBF\xDA\xCA\xA7\xB0\xDC";

// Phone link
// "拨号;" (B2 A6 BA C5 3B)
inline constexpr std::string_view kDialPrefix = "\xB2\xA6\xBA\xC5\x3B";
// "BCDH"
inline constexpr std::string_view kCodeOutgoing = "\x42\x43\x44\x48";
// "DHDJ"
inline constexpr std::string_view kCodeIncoming = "\x44\x48\x44\x4A";
// "ZZTH"
inline constexpr std::string_view kCodeInCall = "\x5A\x5A\x54\x48";
// "DHGD"
inline constexpr std::string_view kCodeHungUp = "\x44\x48\x47\x44";
// "当前手机状态_": the head of every status label, which 手机列表's 状态
// column leaves out
inline constexpr std::string_view kStatusHead = "\xB5\xB1\xC7\xB0\xCA\xD6\xBB\xFA\xD7\xB4\xCC\xAC\x5F";
// "当前手机状态_拨出电话"
inline constexpr std::string_view kStatusOutgoing = "\xB5\xB1\xC7\xB0\xCA\xD6\xBB\xFA\xD7\xB4\xCC\xAC\x5F\xB2\xA6\xB3\xF6\xB5\xE7\xBB\xB0";
// "当前手机状态_电话打进"
inline constexpr std::string_view kStatusIncoming = "\xB5\xB1\xC7\xB0\xCA\xD6\xBB\xFA\xD7\xB4\xCC\xAC\x5F\xB5\xE7\xBB\xB0\xB4\xF2\xBD\xF8";
// "当前手机状态_正在通话"
inline constexpr std::string_view kStatusInCall = "\xB5\xB1\xC7\xB0\xCA\xD6\xBB\xFA\xD7\xB4\xCC\xAC\x5F\xD5\xFD\xD4\xDA\xCD\xA8\xBB\xB0";
// "当前手机状态_电话挂断"
inline constexpr std::string_view kStatusHungUp = "\xB5\xB1\xC7\xB0\xCA\xD6\xBB\xFA\xD7\xB4\xCC\xAC\x5F\xB5\xE7\xBB\xB0\xB9\xD2\xB6\xCF";

// Pacing: the settings dialog, the label below the list while the batch
// waits, and the daily cap's box.
// "拨号设置..."
inline constexpr std::string_view kMenuPacingCaption = "\xB2\xA6\xBA\xC5\xC9\xE8\xD6\xC3\x2E\x2E\x2E";
// "拨号设置"
inline constexpr std::string_view kPacingDialogCaption = "\xB2\xA6\xBA\xC5\xC9\xE8\xD6\xC3";
// "最短等待秒数"
inline constexpr std::string_view kSettingShortestPause = "\xD7\xEE\xB6\xCC\xB5\xC8\xB4\xFD\xC3\xEB\xCA\xFD";
// "最长等待秒数"
inline constexpr std::string_view kSettingLongestPause = "\xD7\xEE\xB3\xA4\xB5\xC8\xB4\xFD\xC3\xEB\xCA\xFD";
// "工作时段"
inline constexpr std::string_view kSettingWorkingHours = "\xB9\xA4\xD7\xF7\xCA\xB1\xB6\xCE";
// "每天最多拨打"
inline constexpr std::string_view kSettingDailyCap = "\xC3\xBF\xCC\xEC\xD7\xEE\xB6\xE0\xB2\xA6\xB4\xF2";
// "无人接听挂断秒数"
inline constexpr std::string_view kSettingHangUpAfter = "\xCE\xDE\xC8\xCB\xBD\xD3\xCC\xFD\xB9\xD2\xB6\xCF\xC3\xEB\xCA\xFD";
// "例如 09:00-12:00,13:30-18:00，留空为全天"
inline constexpr std::string_view kWorkingHoursHint = "\xC0\xFD\xC8\xE7\x20\x30\x39\x3A\x30\x30\x2D\x31\x32\x3A\x30\x30\x2C\x31\x33\x3A\x33\x30\x2D\x31\x38\x3A\x30\x30\xA3\xAC\xC1\xF4\xBF\xD5\xCE\xAA\xC8\xAB\xCC\xEC";
// "0 为不限"
inline constexpr std::string_view kDailyCapHint = "\x30\x20\xCE\xAA\xB2\xBB\xCF\xDE";
// The box naming a bad field: open NAME close HINT
// "“"
inline constexpr std::string_view kBadFieldOpen = "\xA1\xB0";
// "”填写有误："
inline constexpr std::string_view kBadFieldClose = "\xA1\xB1\xCC\xEE\xD0\xB4\xD3\xD0\xCE\xF3\xA3\xBA";
// "手机列表..."
inline constexpr std::string_view kMenuPhoneListCaption = "\xCA\xD6\xBB\xFA\xC1\xD0\xB1\xED...";
// "手机列表"
inline constexpr std::string_view kPhoneListCaption = "\xCA\xD6\xBB\xFA\xC1\xD0\xB1\xED";
// "手机"
inline constexpr std::string_view kPhoneListPhone = "\xCA\xD6\xBB\xFA";
// "状态"
inline constexpr std::string_view kPhoneListState = "\xD7\xB4\xCC\xAC";
// "正在拨打"
inline constexpr std::string_view kPhoneListRow = "\xD5\xFD\xD4\xDA\xB2\xA6\xB4\xF2";
// "今天已拨"
inline constexpr std::string_view kPhoneListDials = "\xBD\xF1\xCC\xEC\xD2\xD1\xB2\xA6";
// "等待"
inline constexpr std::string_view kPhoneListWaiting = "\xB5\xC8\xB4\xFD";
// "未连接"
inline constexpr std::string_view kPhoneNotConnected = "\xCE\xB4\xC1\xAC\xBD\xD3";
// "无回应"
inline constexpr std::string_view kPhoneSilent = "\xCE\xDE\xBB\xD8\xD3\xA6";
// "多部手机同时拨号"
inline constexpr std::string_view kSettingSeveralPhones = "\xB6\xE0\xB2\xBF\xCA\xD6\xBB\xFA\xCD\xAC\xCA\xB1\xB2\xA6\xBA\xC5";
// "请填 是 或 否。"
inline constexpr std::string_view kBadYesNoHint = "\xC7\xEB\xCC\xEE \xCA\xC7 \xBB\xF2 \xB7\xF1\xA1\xA3";
// "请填 0 到 3600 之间的整数。"
inline constexpr std::string_view kBadSecondsHint = "\xC7\xEB\xCC\xEE\x20\x30\x20\xB5\xBD\x20\x33\x36\x30\x30\x20\xD6\xAE\xBC\xE4\xB5\xC4\xD5\xFB\xCA\xFD\xA1\xA3";
// "请填写时段，例如 09:00-12:00,13:30-18:00；留空为全天。"
inline constexpr std::string_view kBadPeriodsHint = "\xC7\xEB\xCC\xEE\xD0\xB4\xCA\xB1\xB6\xCE\xA3\xAC\xC0\xFD\xC8\xE7\x20\x30\x39\x3A\x30\x30\x2D\x31\x32\x3A\x30\x30\x2C\x31\x33\x3A\x33\x30\x2D\x31\x38\x3A\x30\x30\xA3\xBB\xC1\xF4\xBF\xD5\xCE\xAA\xC8\xAB\xCC\xEC\xA1\xA3";
// "请填 0 到 100000 之间的整数，0 为不限。"
inline constexpr std::string_view kBadCapHint = "\xC7\xEB\xCC\xEE\x20\x30\x20\xB5\xBD\x20\x31\x30\x30\x30\x30\x30\x20\xD6\xAE\xBC\xE4\xB5\xC4\xD5\xFB\xCA\xFD\xA3\xAC\x30\x20\xCE\xAA\xB2\xBB\xCF\xDE\xA1\xA3";
// The label while the batch waits, in pieces around its figures:
// head N tail (a pause), head HH:MM tail (working hours), head N tail (the cap)
// "等待 "
inline constexpr std::string_view kWaitHead = "\xB5\xC8\xB4\xFD\x20";
// " 秒"
inline constexpr std::string_view kWaitTail = "\x20\xC3\xEB";
// "非工作时段，"
inline constexpr std::string_view kOutsideHoursHead = "\xB7\xC7\xB9\xA4\xD7\xF7\xCA\xB1\xB6\xCE\xA3\xAC";
// " 开始拨号"
inline constexpr std::string_view kOutsideHoursTail = "\x20\xBF\xAA\xCA\xBC\xB2\xA6\xBA\xC5";
// "今天已拨打 "
inline constexpr std::string_view kDialledTodayHead = "\xBD\xF1\xCC\xEC\xD2\xD1\xB2\xA6\xB4\xF2\x20";
// " 个号码，已达上限"
inline constexpr std::string_view kCapReachedTail = "\x20\xB8\xF6\xBA\xC5\xC2\xEB\xA3\xAC\xD2\xD1\xB4\xEF\xC9\xCF\xCF\xDE";
// " 个号码，已达到每天最多拨打的数量。明天再继续拨号。" (the box's, after the head)
inline constexpr std::string_view kCapReachedBoxTail = "\x20\xB8\xF6\xBA\xC5\xC2\xEB\xA3\xAC\xD2\xD1\xB4\xEF\xB5\xBD\xC3\xBF\xCC\xEC\xD7\xEE\xB6\xE0\xB2\xA6\xB4\xF2\xB5\xC4\xCA\xFD\xC1\xBF\xA1\xA3\xC3\xF7\xCC\xEC\xD4\xD9\xBC\xCC\xD0\xF8\xB2\xA6\xBA\xC5\xA1\xA3";

}  // namespace dialer::texts
// clang-format on
