// The file dialogs' edge: paths as the system gives them, and the save
// dialog the program asks for.
#pragma once

#include <QString>
#include <filesystem>

#include "core/program/front_end.h"

class QWidget;

namespace dialer {

// The same bytes the system gave a dialog or a drop, not a re-encoding.
std::filesystem::path NativePath(const QString& path);
QString QtPath(const std::filesystem::path& path);

// The platform's own save dialog where it has one; an empty path when
// cancelled. A name typed without an extension gets the chosen filter's.
std::filesystem::path RunSaveFileDialog(QWidget* parent, const SaveFileRequest& request);

// "caption (pattern)", as Qt's dialogs take a filter.
QString NameFilter(const FileFilter& filter);

}  // namespace dialer
